#include "ui/windows/GQUIWindow.h"

#include "core/base/GException.h"
#include "core/signals/GSimpleBoolState.h"

#include <QtCore/QEvent>
#include <QtCore/QEventLoop>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtCore/QSettings>
#include <QtGui/QCursor>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>

#include <typeinfo>

#include "plugin/qtstrings/GQStringSupport.h"
#include "ui/layer/GQUILayer.h"
#include "ui/support/GQUIPathNameSupport.h"
#include "ui/support/GQUISupport.h"

QString const GQUIWindow::cGroupID = QStringLiteral("Geometry/");

namespace {

// Only a regular file (or none yet) is handed to QSettings: a folder or a device in its place
// is treated as a file without the key.
bool IsUsableSettingsFile(QString const& path) {
    QFileInfo const info(path);
    return !path.isEmpty() && (!info.exists() || info.isFile());
}

}  // namespace

GQUIWindow::GQUIWindow(GString const& title, bool modal, QWidget* parent)
    : QDialog(parent != nullptr ? parent : GQUILayer::GetWidgetWrapper()),
      mModal(modal) {
    if (modal) {
        setWindowModality(Qt::ApplicationModal);
        setModal(true);
    } else {
        setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Tool);
        if (parent != nullptr)
            setAttribute(Qt::WA_MacAlwaysShowToolWindow);
    }
    setWindowTitle(GQStringSupport::ToQString(title));
    setSizeGripEnabled(true);
    connect(qApp, &QGuiApplication::screenAdded, this, &GQUIWindow::DesktopScreenCountChanged);
    connect(qApp, &QGuiApplication::screenRemoved, this, &GQUIWindow::DesktopScreenCountChanged);
}

GQUIWindow::~GQUIWindow() {
    // Deleted inside its own exec: the loop ends with it, as it does for a hidden window.
    if (mEventLoop != nullptr)
        mEventLoop->exit();
    if (mSaveLoadGeometry)
        SaveGeometryAndState();
    CleanupEventLoop();
}

void* GQUIWindow::WindowID() { return reinterpret_cast<void*>(winId()); }

void GQUIWindow::EnsureEventLoop() {
    if (mLoopRunning)
        return;
    if (mModal)
        GQUILayer::HandleStartModalLoop(WindowID());
    mLoopRunning = true;
}

void GQUIWindow::CleanupEventLoop() {
    if (!mLoopRunning)
        return;
    mLoopRunning = false;
    if (mModal)
        GQUILayer::HandleStopModalLoop(WindowID());
}

// QDialog::exec, with the loop in our hands: Qt's exec keeps a pointer to its loop after an
// exception has taken the loop away, and the dialog's next hide or exec then uses the loop that is
// gone. An exception that leaves the loop here hides the window and clears the loop before it goes
// on; the stop hook follows in every case, also when the window was deleted inside its loop.
int GQUIWindow::exec() {
    if (mEventLoop != nullptr) {
        qWarning("GQUIWindow::exec: the window's loop is running already");
        return -1;
    }
    QPointer<GQUIWindow> const alive(this);
    EnsureEventLoop();
    // A window deleted inside its loop has stopped the loop in its destructor.
    auto const cleanup = qScopeGuard([&alive] {
        if (alive)
            alive->CleanupEventLoop();
    });
    bool const deleteOnClose = testAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_DeleteOnClose, false);
    bool const wasShowModal = testAttribute(Qt::WA_ShowModal);
    setAttribute(Qt::WA_ShowModal, true);
    setResult(0);
    QWidget::show();
    QEventLoop loop;
    mEventLoop = &loop;
    try {
        loop.exec(QEventLoop::DialogExec);
    } catch (...) {
        if (alive) {
            mEventLoop = nullptr;
            setAttribute(Qt::WA_ShowModal, wasShowModal);
            hide();
        }
        throw;
    }
    if (!alive)
        return QDialog::Rejected;
    mEventLoop = nullptr;
    setAttribute(Qt::WA_ShowModal, wasShowModal);
    int const code = result();
    if (deleteOnClose)
        delete this;
    return code;
}

void GQUIWindow::setVisible(bool visible) {
    QDialog::setVisible(visible);
    if (!visible && mEventLoop != nullptr)
        mEventLoop->exit();
}

// Keeps a window and a boolean state in step: the state's observer, attached while it lives.
class GQUIWindow::VisibleStateLink : private GObserverT<> {
public:
    VisibleStateLink(GQUIWindow& window, GSimpleBoolState& state) : mWindow(window), mState(&state) {
        state.Attach(this);
    }
    ~VisibleStateLink() override {
        if (mState && HasSubject(mState))
            mState->Detach(this);
    }
    GSimpleBoolState* GetState() const { return HasSubject(mState) ? mState : nullptr; }

private:
    void Update(GSubjectT<>*) override {
        if (!mState->GetValue() && mWindow.isVisible())
            mWindow.hide();
        else if (mState->GetValue() && !mWindow.isVisible())
            mWindow.show();
    }

    GQUIWindow& mWindow;
    GSimpleBoolState* mState;
};

void GQUIWindow::SetVisibleState(GSimpleBoolState* state) {
    mVisibleStateLink = GAutoPtr<VisibleStateLink>(state ? new VisibleStateLink(*this, *state) : nullptr);
}

void GQUIWindow::UpdateVisibleState() {
    if (GSimpleBoolState* state = mVisibleStateLink.Get() ? mVisibleStateLink->GetState() : nullptr)
        state->SetValue(isVisible());
}

void GQUIWindow::show() {
    EnsureEventLoop();
    QWidget::show();
    raise();
    activateWindow();
    setFocus(Qt::OtherFocusReason);
}

void GQUIWindow::SetWindowIdentifier(GString const& identifier) {
    mWindowIdentifier = GQStringSupport::ToQString(identifier);
}

QString const& GQUIWindow::SettingsFile() {
    // Also asked from the destructor, possibly after the framework has gone: no file then.
    if (mSettingsFile.isEmpty()) {
        try {
            mSettingsFile = GQUIPathNameSupport::ConvertToUIQString(GQUILayer::GetPrefFileName());
        } catch (GException const&) {
            mSettingsFile.clear();
        }
    }
    return mSettingsFile;
}

QString GQUIWindow::GetSettingsKey() const { return cGroupID + mClassName + mWindowIdentifier; }

void GQUIWindow::SaveGeometryAndState() {
    QString const key = GetSettingsKey();
    if (key == cGroupID || !IsUsableSettingsFile(SettingsFile()))
        return;
    QSettings settings(SettingsFile(), QSettings::IniFormat);
    settings.setValue(key, saveGeometry());
}

void GQUIWindow::LoadGeometryAndState() {
    QString const key = GetSettingsKey();
    if (key == cGroupID)
        return;
    if (!IsUsableSettingsFile(SettingsFile())) {
        CenterOnScreenUnderCursor();
        return;
    }
    QSettings settings(SettingsFile(), QSettings::IniFormat);
    if (!settings.contains(key) || !restoreGeometry(settings.value(key).toByteArray()))
        CenterOnScreenUnderCursor();
}

void GQUIWindow::CenterOnScreenUnderCursor() {
    QScreen const* under = QGuiApplication::screenAt(QCursor::pos());
    if (under == nullptr)
        under = QGuiApplication::primaryScreen();
    if (under == nullptr)
        return;
    QRect const screen = under->geometry();
    QRect const frame = frameGeometry();
    move(screen.left() + screen.width() / 2 - frame.width() / 2,
         screen.top() + screen.height() / 2 - frame.height() / 2);
}

void GQUIWindow::DesktopScreenCountChanged() {
    if (!mSaveLoadGeometry)
        return;
    SaveGeometryAndState();
    LoadGeometryAndState();
}

bool GQUIWindow::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Close:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->hide();
        break;
    default:
        break;
    }
    return QDialog::event(event);
}

void GQUIWindow::showEvent(QShowEvent* event) {
    mClassName = QString::fromLatin1(metaObject()->className());
    if (mClassName == QLatin1String("GQUIWindow"))
        mClassName = QString::fromLatin1(typeid(*this).name());
    if (mSaveLoadGeometry)
        LoadGeometryAndState();
    GQUISupport::RemoveDialogButtonIcons(*this);
    QDialog::showEvent(event);
    UpdateVisibleState();
}

void GQUIWindow::hideEvent(QHideEvent* event) {
    // Saved only with saving on: a window told not to keep its geometry must not overwrite what
    // another window of its class stored.
    if (mSaveLoadGeometry)
        SaveGeometryAndState();
    QDialog::hideEvent(event);
    UpdateVisibleState();
}
