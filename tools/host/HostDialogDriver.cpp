#include "host/HostDialogDriver.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QFocusEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>

namespace {

QAbstractButton* FindButton(QWidget& window, QString const& text) {
    for (QDialogButtonBox* box : window.findChildren<QDialogButtonBox*>()) {
        for (QAbstractButton* button : box->buttons()) {
            auto const standard = box->standardButton(button);
            if ((text == "OK" && standard == QDialogButtonBox::Ok) ||
                (text == "Cancel" && standard == QDialogButtonBox::Cancel))
                return button;
        }
    }
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>())
        if (button->text().remove('&') == text)
            return button;
    // By object name: a script that holds for every language of the dialog.
    return window.findChild<QAbstractButton*>(text);
}

bool Choose(QWidget& window, QString const& text) {
    QComboBox* list = window.findChild<QComboBox*>();
    int const index = list != nullptr ? list->findText(text) : -1;
    if (index < 0)
        return false;
    list->setCurrentIndex(index);
    return true;
}

// A check box or radio button is clicked only when its state is not the one asked for.
bool SetChecked(QWidget& window, QString const& text, bool checked) {
    QAbstractButton* button = FindButton(window, text);
    if (button == nullptr || !button->isCheckable() || !button->isEnabled())
        return false;
    if (button->isChecked() != checked)
        button->click();
    return true;
}

bool ClickDisclosure(QWidget& frame) {
    for (QAbstractButton* button : frame.findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly))
        if (button->text().isEmpty() && button->isEnabled()) {
            button->click();
            return true;
        }
    return false;
}

// The disclosure button is the text-less button that shares its parent with the title label, or
// that is a direct child of the frame of that object name.
bool Expand(QWidget& window, QString const& title) {
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (label->text() != title || !label->isVisibleTo(&window) || label->parentWidget() == nullptr)
            continue;
        if (ClickDisclosure(*label->parentWidget()))
            return true;
    }
    QWidget* frame = window.findChild<QWidget*>(title);
    return frame != nullptr && frame->isVisibleTo(&window) && ClickDisclosure(*frame);
}

void SendKey(QWidget& target, int key, QString const& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&target, &release);
}

void PressEscape(QWidget& window) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &press);
}

QString FieldText(QWidget& field) {
    if (auto* line = qobject_cast<QLineEdit*>(&field))
        return line->text();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(&field))
        return spin->text();
    return QString();
}

// Replaces the field's contents by the text typed key by key (the field's validator sees each
// key), then takes the focus away, which makes a spin box take the typed value. False when there
// is no such field to type into; `exact` tells whether the field kept every key typed.
bool Type(QWidget& window, QString const& name, QString const& text, QString& result, bool& exact) {
    QWidget* field = window.findChild<QWidget*>(name);
    if (field == nullptr || !field->isEnabled() || !field->isVisibleTo(&window))
        return false;
    auto* line = qobject_cast<QLineEdit*>(field);
    auto* spin = qobject_cast<QAbstractSpinBox*>(field);
    if (line == nullptr && spin == nullptr)
        return false;
    field->setFocus(Qt::OtherFocusReason);
    if (line != nullptr)
        line->selectAll();
    else
        spin->selectAll();
    SendKey(*field, Qt::Key_Delete, QString());
    for (const QChar c : text)
        SendKey(*field, c.toUpper().unicode(), QString(c));
    // A key the field's validator refused leaves other text than typed: the step did not happen
    // as asked, even if the field then reads as something.
    QLineEdit const* edit = line != nullptr ? line : spin->findChild<QLineEdit*>();
    const QString kept = edit != nullptr ? edit->text() : FieldText(*field);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(field, &out);
    result = FieldText(*field);
    exact = kept == text;
    return true;
}

std::string Escaped(QString const& text) {
    std::string out;
    for (char const c : text.toStdString()) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

}  // namespace

HostDialogDriver::~HostDialogDriver() { delete mTimer.data(); }

void HostDialogDriver::Start() {
    if (mTimer || QCoreApplication::instance() == nullptr)
        return;
    mTimer = new QTimer(QCoreApplication::instance());
    QObject::connect(mTimer.data(), &QTimer::timeout, [this] { TakeStep(); });
    mTimer->start(mPaceMs);
}

void HostDialogDriver::ReportMessage(QWidget& window) {
    auto* box = qobject_cast<QMessageBox*>(&window);
    if (box == nullptr || mReported == box)
        return;
    mReported = box;
    std::string const shown = "\"" + Escaped(box->windowTitle()) + "\": " + Escaped(box->text());
    mOut << "message " << shown << "\n";
    if (box->icon() == QMessageBox::Critical)
        mErrors.push_back(shown);
    mEvents.Write("message", {{"title", box->windowTitle().toStdString()}, {"text", box->text().toStdString()}});
}

void HostDialogDriver::TakeStep() {
    QWidget* window = QApplication::activeModalWidget();
    if (window == nullptr)
        return;
    if (mStepQueued)
        return;
    ReportMessage(*window);
    // The step runs from the event loop, not inside this tick: a modal window it opens (a message
    // after OK, say) runs its own loop, in which this timer must tick again to reach it.
    mStepQueued = true;
    QPointer<QWidget> target(window);
    QMetaObject::invokeMethod(
            mTimer.data(),
            [this, target] {
                mStepQueued = false;
                if (target.isNull())
                    return;
                if (mNext >= mScript.Steps().size()) {
                    mOut << "script: no steps left, Escape\n";
                    mEvents.Write("steps-used-up");
                    PressEscape(*target);
                    return;
                }
                Take(mScript.Steps()[mNext++], *target);
            },
            Qt::QueuedConnection);
}

bool HostDialogDriver::Take(HostScript::Step const& step, QWidget& window) {
    const QString value = QString::fromStdString(step.value);
    QString typed;
    bool done = false;
    bool fieldFound = false;
    QAbstractButton* button = nullptr;
    if (step.word == "choose") {
        done = Choose(window, value);
    } else if (step.word == "button") {
        // A disabled button takes no click: pressing it is not possible, not done.
        button = FindButton(window, value);
        if (button != nullptr && !button->isEnabled())
            button = nullptr;
        done = button != nullptr;
    } else if (step.word == "check" || step.word == "uncheck") {
        done = SetChecked(window, value, step.word == "check");
    } else if (step.word == "expand") {
        done = Expand(window, value);
    } else if (step.word == "type") {
        int const blank = value.indexOf(' ');
        bool exact = false;
        fieldFound = blank > 0 && Type(window, value.left(blank), value.mid(blank + 1), typed, exact);
        done = fieldFound && exact;
    } else if (step.word == "key") {
        done = step.value == "Escape";
    }
    mOut << "script: line " << step.line << ": " << step.word << " " << step.value;
    if (!done)
        mOut << " (not possible)";
    if (fieldFound)
        mOut << " -> \"" << typed.toStdString() << "\"";
    mOut << "\n";
    std::vector<ToolEventLog::Field> fields = {
            {"line", step.line}, {"word", step.word}, {"value", step.value}, {"done", done}};
    if (fieldFound)
        fields.emplace_back("typed", typed.toStdString());
    mEvents.Write("step", fields);
    // Printed before the click: the click may run the whole export.
    if (button != nullptr)
        button->click();
    else if (done && step.word == "key")
        PressEscape(window);
    return done;
}
