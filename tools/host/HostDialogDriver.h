#pragma once
// Drives the plug-in's modal dialogs in place of a user: once started, the script's steps go,
// one per tick of a timer of the plug-in's event loops, to the Qt window then modal (whether or
// not the plug-in could take the host's modal state for it); a tick comes every paceMs. Steps:
//   choose TEXT      selects the entry TEXT in the window's first list of choices;
//   button TEXT      clicks the button of that text (or the standard button "OK", "Cancel");
//   check TEXT       clicks the check box or radio button of that text unless it is checked;
//   uncheck TEXT     clicks it when it is checked;
//   expand TITLE     clicks the disclosure button beside the label TITLE;
// a button, check box or disclosure frame may be named by its object name instead of its text,
// so that one script serves the dialog in every language;
//   type NAME TEXT   types TEXT, key by key, over the contents of the field named NAME (its
//                    object name), then leaves the field, as a user tabbing on would;
//   key Escape       presses Escape.
// A step that cannot be taken as written is "not possible": no such control, a disabled one, or a
// field that kept other text than typed (its validator refused a key).
// Once the steps are used up a modal window is closed with Escape, so that a run never waits for
// a user. Each step is printed as it is taken, and every message box the first time it is seen
// (`message "TITLE": TEXT`, line breaks in TEXT written as \n), an error message (one with the
// error icon) also kept for Errors(); the same go to the event file as "step" (line, word, value,
// done, and for a field typed into the text it then shows) and "message" (title, text), a step
// before its click: the click may run the whole export.
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include "common/ToolEventLog.h"
#include "host/HostScript.h"

class QWidget;

class HostDialogDriver {
public:
    HostDialogDriver(HostScript const& script, std::ostream& out, ToolEventLog& events, int paceMs = 10)
        : mScript(script),
          mOut(out),
          mEvents(events),
          mPaceMs(paceMs) {}
    HostDialogDriver(HostDialogDriver const&) = delete;
    HostDialogDriver& operator=(HostDialogDriver const&) = delete;
    ~HostDialogDriver();

    // Starts the timer once the plug-in has made its Qt application; nothing before.
    void Start();
    // The error messages seen so far (message boxes with the error icon), each as printed:
    // "TITLE": TEXT.
    std::vector<std::string> const& Errors() const { return mErrors; }

private:
    void TakeStep();
    void ReportMessage(QWidget& window);
    bool Take(HostScript::Step const& step, QWidget& window);

    HostScript const& mScript;
    std::ostream& mOut;
    ToolEventLog& mEvents;
    int mPaceMs;
    std::size_t mNext = 0;
    bool mStepQueued = false;
    // Owned by the application, which the plug-in may delete first.
    QPointer<QTimer> mTimer;
    QPointer<QWidget> mReported;
    std::vector<std::string> mErrors;
};
