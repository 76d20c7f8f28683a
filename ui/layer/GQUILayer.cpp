/*
 * Runs the Qt layer under a nesting count. The first Initialize starts the framework core layer,
 * finds or makes a QApplication whose share is counted through GBQCSharedObject, optionally
 * installs the layout debugger, and then sets the look, hover help and strings. The last Finalize
 * undoes this in a fixed order. sOpenModalLoops is the stack of started modal loops that
 * HandleStopModalLoop unwinds. The widget wrapper exists only while a main-window handler is set.
 */
#include "ui/layer/GQUILayer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLocale>
#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/signals/GBasicSignals.h"
#include "core/signals/GEmptyMessage.h"
#include "core/signals/GReceiver.h"
#include "mac/system/PSystem.h"
#include "plugin/qtstrings/GQStringSupport.h"
#include "services/filesystem/GFileSystem.h"
#include "services/framework/GBasicFrameworkCoreLayer.h"
#include "services/preferences/GPreferences.h"
#include "ui/help/GQUIHelpHandler.h"
#include "ui/layer/GBQCSharedObject.h"
#include "ui/layer/GBQLayoutDebugger.h"
#include "ui/layer/GQUILayerStrings.h"
#include "ui/layer/GQUINativeLookingApplication.h"
#include "ui/layer/GQUIWidgetWrapper.h"

GPathName GQUILayer::sPrefFileName;

namespace {

// Delivers Qt's posted events from the framework's repeater signal, for a host whose own loop
// does not run Qt's.
class GQEventsSenderHelper : public GReceiver<GEmptyMessage> {
public:
    void Receive(int, GEmptyMessage const&) override { QCoreApplication::sendPostedEvents(nullptr, 0); }
};

// The nesting depth: only the step from 0 to 1 and the step from 1 to 0 do any work.
int sInitialized = 0;
// Kept in static storage because a QApplication needs argc and argv to stay valid for its whole
// life; the argument list holds one empty program name.
int cDummyArgc = 1;
char sEmptyArgument[] = "";
char* cDummyArgv[] = {sEmptyArgument, nullptr};
// Non-null only while this layer holds a share in the application, so Finalize releases exactly
// one share.
QApplication* sApplicationObj = nullptr;
std::unique_ptr<GQEventsSenderHelper> sEventsSenderHelper;
std::unique_ptr<GBQLayoutDebugger> sLayoutDebugger;
std::unique_ptr<GQUIWidgetWrapper> sWidgetWrapper;
GQUILayer::LoopHandler sStartModalLoopHandler = nullptr;
GQUILayer::LoopHandler sStopModalLoopHandler = nullptr;
GQUILayer::MainWindowHandler sMainWindowHandler = nullptr;
// The window ids of the modal loops started and not yet stopped, oldest first.
std::vector<void*> sOpenModalLoops;

QApplication* MakeApplication(unsigned int count) {
    // The environment and the application attributes are set before the application is
    // constructed, since Qt reads them at construction.
    setenv("QT_MAC_WANTS_LAYER", "1", 1);
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    QCoreApplication::setAttribute(Qt::AA_PluginApplication);
    GPathName folder;
    GFileSystem::GetDllPath(folder);
    // Lets Qt look for plug-ins in the branch of this library's path.
    QCoreApplication::addLibraryPath(GQStringSupport::ToQString(folder.GetBranch()));
    auto* application = new GQUINativeLookingApplication<QApplication>(cDummyArgc, cDummyArgv);
    // The count is 1 for a fresh application, or the earlier holders' count plus one when this
    // application replaces a non-widget one.
    GBQCSharedObject::Acquire(application, count);
    sApplicationObj = application;
    // Posted events are pumped from the repeater signal only when this layer made the application.
    sEventsSenderHelper = std::make_unique<GQEventsSenderHelper>();
    sEventsSenderHelper->Subscribe(GBasicSignals::cRepeaterTime);
    return application;
}

// The application this layer works with, or null when the process has only a non-widget one.
QApplication* FindOrMakeApplication() {
    // Without any application, a new one is made that holds one share.
    QCoreApplication* existing = QCoreApplication::instance();
    if (existing == nullptr)
        return MakeApplication(1);
    if (auto* application = qobject_cast<QApplication*>(existing)) {
        // A widget application without a count belongs to the host: it is used without a share, so
        // Finalize releases nothing on it.
        if (GBQCSharedObject::IsShared(application)) {
            GBQCSharedObject::Acquire(application, 1);
            sApplicationObj = application;
        }
        return application;
    }
    // An unshared non-widget application is left alone and null is returned, so Initialize skips
    // the debugger and the look.
    if (!GBQCSharedObject::IsShared(existing))
        return nullptr;
    // The other holders keep their shares in the application that replaces theirs.
    unsigned int const count = GBQCSharedObject::GetRefCount(existing);
    delete existing;
    return MakeApplication(count + 1);
}

void SetLook() {
    QPalette palette = QGuiApplication::palette();
    // Inactive highlight colours copy the active ones, so list selections look the same when the
    // window loses focus; the palette applies only to QListWidget.
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setBrush(QPalette::Inactive, role, QBrush(palette.color(QPalette::Active, role)));
    QApplication::setPalette(palette, "QListWidget");
    QLocale locale(QLocale::English);
    // Numbers are formatted without group separators, so 1234 becomes "1234" and not "1,234".
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(locale);
    qApp->setStyleSheet(GQUILayer::GetPlatformStyleSheet());
}

void StopOpenModalLoops() {
    // Each call pops at least the last loop, so this while loop ends.
    while (!sOpenModalLoops.empty())
        GQUILayer::HandleStopModalLoop(sOpenModalLoops.back());
}

}  // namespace

void GQUILayer::Initialize() {
    // The post-increment lets only the call that finds the count at 0 go on.
    if (sInitialized++ != 0)
        return;
    GBasicFrameworkCoreLayer::Initialize();
    if (QApplication* application = FindOrMakeApplication()) {
        if (GPreferences::GetBool(GBuffer("General"), GBuffer("ShowQtLayoutDebugGuides"))) {
            sLayoutDebugger = std::make_unique<GBQLayoutDebugger>(nullptr);
            application->installEventFilter(sLayoutDebugger.get());
        }
        SetLook();
    }
    GQUIHelpHandler::Initialize();
    GQUILayerStrings::Register();
}

void GQUILayer::Finalize() {
    // An unbalanced Finalize only clamps the count to 0.
    if (sInitialized <= 0) {
        sInitialized = 0;
        return;
    }
    if (--sInitialized != 0)
        return;
    // Help stops first so nothing is shown during teardown; the open loops are stopped while the
    // hooks still exist, so the host receives each stop.
    GQUIHelpHandler::Finalize();
    StopOpenModalLoops();
    sStartModalLoopHandler = sStopModalLoopHandler = nullptr;
    sWidgetWrapper.reset();
    if (sEventsSenderHelper)
        sEventsSenderHelper->UnSubscribe(GBasicSignals::cRepeaterTime);
    GBasicFrameworkCoreLayer::Finalize();
    sEventsSenderHelper.reset();
    if (sApplicationObj != nullptr) {
        // Releases the current instance, which is deleted when this was its last share; the
        // instance is therefore looked up again below.
        GBQCSharedObject::Release(QCoreApplication::instance(), 1);
        sApplicationObj = nullptr;
    }
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        application->removeEventFilter(sLayoutDebugger.get());
    sLayoutDebugger.reset();
}

int GQUILayer::GetInitCount() { return sInitialized; }

void GQUILayer::SetStartModalLoopHandler(LoopHandler handler) { sStartModalLoopHandler = handler; }
void GQUILayer::SetStopModalLoopHandler(LoopHandler handler) { sStopModalLoopHandler = handler; }

void GQUILayer::SetMainWindowHandler(MainWindowHandler handler) {
    sMainWindowHandler = handler;
    // A null handler drops the hidden widget, so GetWidgetWrapper then gives null whenever no
    // window is active.
    if (handler == nullptr) {
        sWidgetWrapper.reset();
        return;
    }
    // The handler is called once and its result is not used; the wrapper is made after the call.
    handler();
    sWidgetWrapper = std::make_unique<GQUIWidgetWrapper>();
}

void GQUILayer::HandleStartModalLoop(void* windowID) {
    // The loop is recorded before the hook runs, so GetOpenModalLoopCount already includes it
    // during the hook.
    sOpenModalLoops.push_back(windowID);
    if (sStartModalLoopHandler != nullptr)
        sStartModalLoopHandler(windowID);
}

void GQUILayer::HandleStopModalLoop(void* windowID) {
    // The host keeps one modal state per start: a stop for an older loop first stops the newer
    // ones, so the host always releases in reverse; a stop without a start releases nothing.
    auto const found = std::find(sOpenModalLoops.rbegin(), sOpenModalLoops.rend(), windowID);
    if (found == sOpenModalLoops.rend())
        return;
    // With loops [A, B, C], a stop for A finds a reverse offset of 2 and index 0, then pops C, B
    // and A in that order with a hook call for each. A repeated id matches its newest start.
    size_t const index = sOpenModalLoops.size() - 1 - static_cast<size_t>(found - sOpenModalLoops.rbegin());
    while (sOpenModalLoops.size() > index) {
        void* const id = sOpenModalLoops.back();
        sOpenModalLoops.pop_back();
        if (sStopModalLoopHandler != nullptr)
            sStopModalLoopHandler(id);
    }
}

int GQUILayer::GetOpenModalLoopCount() { return static_cast<int>(sOpenModalLoops.size()); }

QWidget* GQUILayer::GetWidgetWrapper() {
    if (QApplication::activeWindow() != nullptr)
        return QApplication::activeWindow();
    return sWidgetWrapper.get();
}

void GQUILayer::SetPrefFileName(GPathName const& path) { sPrefFileName = path; }

void GQUILayer::GetPrefFileName(GPathName& out) {
    // An empty stored name means that the default name is used.
    if (!sPrefFileName.IsEmpty()) {
        out = sPrefFileName;
        return;
    }
    out = GFileSystem::GetSpecialPath(GFileSystem::cOwnFolderPath);
    out.Append(GString("UIGeometrySettingsQt5.ini"));
}

GPathName GQUILayer::GetPrefFileName() {
    GPathName out;
    GetPrefFileName(out);
    return out;
}

QString GQUILayer::GetStyleSheet(int osCode) {
    // Codes below 6016 get no bottom offset on the indicators.
    QString const indicatorBottom = osCode < 6016 ? QString() : QStringLiteral("bottom:1px; ");
    return QStringLiteral("QRadioButton { spacing:5px;} QRadioButton::indicator { ") + indicatorBottom +
           QStringLiteral(
                   "width: 15px; height: 24px; } QCheckBox { height: 20px; spacing:5px;}QCheckBox::indicator{ ") +
           indicatorBottom +
           QStringLiteral("width:15px; height: 20px; }QToolButton::menu-indicator { right:200 } QSpinBox, "
                          "QDoubleSpinBox { height:17px; padding-right: 4px; } ");
}

QString GQUILayer::GetPlatformStyleSheet() {
#ifdef Q_OS_MACOS
    return GetStyleSheet(PSystem::GetOSCode());
#else
    // An em is the font's line height here: 0.8 em is the styles' own 14 px box at the usual
    // 9 pt font, and grows with a larger font.
    return QStringLiteral(
            "QRadioButton { spacing:5px;} QRadioButton::indicator { width: 0.8em; height: 0.8em; } "
            "QCheckBox { spacing:5px;}QCheckBox::indicator{ width: 0.8em; height: 0.8em; }"
            "QToolButton::menu-indicator { right:200 } QSpinBox, QDoubleSpinBox { padding-right: 4px; } ");
#endif
}
