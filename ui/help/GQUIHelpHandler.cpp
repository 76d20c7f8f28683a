/*
 * Shows help texts in a pane's text edit, either at once or after a delay. Registered panes map to
 * handlers in one process-wide HelpState, and FindHandler walks up a widget's parents to the
 * nearest registered pane. A delayed text is queued on that handler, its timer is restarted and
 * the handler joins the active list. While any handler is on that list, an idler calls Listen,
 * which shows each handler's newest text once its delay has passed and takes the handler off the
 * list. The listener that RegisterHelp feeds exists only between Initialize and Finalize.
 */
#include "ui/help/GQUIHelpHandler.h"

#include <QtWidgets/QTextEdit>
#include <QtWidgets/QWidget>

#include <memory>
#include <vector>

#include "core/containers/GDict.h"
#include "core/containers/GDictUtil.h"
#include "core/signals/GBasicSignals.h"
#include "core/signals/GSignal.h"
#include "core/text/GStringPool.h"
#include "plugin/qtstrings/GQStringSupport.h"
#include "ui/help/GQUIHelpHandlerListener.h"
#include "ui/help/GQUIHelpHandlerTimeIdler.h"

namespace {

// Made on first use, after the signal registry it unsubscribes from, so that it goes before the
// registry at exit. It owns the handlers.
struct HelpState {
    HelpState() : paneToHandler(GDictUtil::GetAllocation(5)) {
        GSignal<GEmptyMessage>::FindSignal(GBasicSignals::cIdleTime);
    }
    ~HelpState() {
        listener.reset();
        timeIdler.reset();
        // The active list is emptied before the handlers are deleted, so each destructor's
        // DeactivateHandler finds nothing to remove and no idler is made again.
        activeHandlers.Resize(0);
        paneToHandler.DeleteAll();
    }
    HelpState(HelpState const&) = delete;
    HelpState& operator=(HelpState const&) = delete;

    template <class Call>
    void ForEachHandler(Call call) {
        // Visits every used slot of the dictionary, one handler per registered pane.
        for (int slot = 0; slot < paneToHandler.GetAllocation(); ++slot) {
            if (paneToHandler.IsSlotUsed(slot))
                call(*paneToHandler.GetValueAt(slot));
        }
    }

    GDict<QWidget const*, GQUIHelpHandler*> paneToHandler;
    GTable<GQUIHelpHandler*> activeHandlers;
    std::unique_ptr<GQUIHelpHandlerTimeIdler> timeIdler;
    std::unique_ptr<GQUIHelpHandlerListener> listener;
};

HelpState& State() {
    static HelpState fState;
    return fState;
}

// The idler lives exactly while some handler waits.
void SyncTimeIdler() {
    HelpState& state = State();
    if (state.activeHandlers.GetCount() > 0 && !state.timeIdler)
        state.timeIdler = std::make_unique<GQUIHelpHandlerTimeIdler>(&GQUIHelpHandler::Listen);
    else if (state.activeHandlers.GetCount() == 0)
        state.timeIdler.reset();
}

}  // namespace

GQUIHelpHandler::GQUIHelpHandler(QWidget const* pane, QTextEdit* edit, int delay)
    : mPane(pane),
      mEdit(edit),
      mDelay(delay) {}

// Takes the handler off the active list, so Listen never reaches a deleted handler.
GQUIHelpHandler::~GQUIHelpHandler() { DeactivateHandler(); }

void GQUIHelpHandler::Initialize() {
    HelpState& state = State();
    // Calling it again keeps the existing listener.
    if (!state.listener)
        state.listener = std::make_unique<GQUIHelpHandlerListener>();
}

void GQUIHelpHandler::Finalize() {
    HelpState& state = State();
    state.listener.reset();
    // The widgets under the pointer are forgotten with the listener, so the panes drop their
    // texts; and no idler stays subscribed past the framework's stop, where a restarted
    // framework would never call it.
    state.ForEachHandler([](GQUIHelpHandler& handler) { handler.Clear(); });
    state.activeHandlers.Resize(0);
    SyncTimeIdler();
}

void GQUIHelpHandler::RegisterHelpComponent(QWidget const* pane, QTextEdit* edit) {
    if (pane == nullptr)
        return;
    DropDeletedPanes();
    HelpState& state = State();
    auto handler = std::make_unique<GQUIHelpHandler>(pane, edit, cDefaultDelay);
    // A pane registered again replaces its entry, so each pane has at most one handler.
    state.paneToHandler.Delete(pane);
    state.paneToHandler.Put(pane, handler.get());
    // Released only after Put, so the handler is freed if Put throws; from here on the dictionary
    // owns it.
    handler.release();
}

void GQUIHelpHandler::UnregisterHelpComponent(QWidget const* pane) { State().paneToHandler.Delete(pane); }

void GQUIHelpHandler::RegisterHelp(QWidget* widget, int stringID) {
    RegisterHelp(widget, GStringPool::GetString(stringID));
}

void GQUIHelpHandler::RegisterHelp(QWidget* widget, GString const& text) {
    // Before Initialize or after Finalize there is no listener, and the call does nothing.
    if (GQUIHelpHandlerListener* listener = State().listener.get())
        listener->RegisterHelp(widget, text);
}

void GQUIHelpHandler::UnregisterHelp(QWidget* widget) {
    if (GQUIHelpHandlerListener* listener = State().listener.get())
        listener->UnregisterHelp(widget);
}

void GQUIHelpHandler::SetDelayedHelp(QWidget const* widget, int stringID) {
    SetDelayedHelp(widget, GStringPool::GetString(stringID));
}

void GQUIHelpHandler::SetDelayedHelp(QWidget const* widget, GString const& text) {
    // A modal window runs its own loop, where idle time may never come.
    if (widget != nullptr && widget->window()->windowModality() != Qt::NonModal) {
        SetImmediateHelp(widget, text);
        return;
    }
    // A widget outside every registered pane gets no help.
    GQUIHelpHandler* handler = FindHandler(widget);
    if (handler == nullptr)
        return;
    handler->AddHelpText(widget, text);
    handler->ActivateHandler();
}

void GQUIHelpHandler::SetImmediateHelp(QWidget const* widget, int stringID) {
    SetImmediateHelp(widget, GStringPool::GetString(stringID));
}

void GQUIHelpHandler::SetImmediateHelp(QWidget const* widget, GString const& text) {
    GQUIHelpHandler* handler = FindHandler(widget);
    if (handler == nullptr)
        return;
    // Leaving the active list stops a pending delayed text from replacing this one at the next
    // idle call; the queued texts stay.
    handler->DeactivateHandler();
    handler->Show(text);
}

void GQUIHelpHandler::StopDelayedHelp(QWidget const* widget) {
    GQUIHelpHandler* handler = FindHandler(widget);
    if (handler == nullptr)
        return;
    handler->RemoveHelpText(widget);
    // WaitOrStop restarts the wait for the text that is now newest, or takes the handler off the
    // list when none is left.
    handler->WaitOrStop();
}

QWidget const* GQUIHelpHandler::GetHelpfullPane(QWidget const* widget) {
    GQUIHelpHandler* handler = FindHandler(widget);
    return handler != nullptr ? handler->mPane.data() : nullptr;
}

GQUIHelpHandler* GQUIHelpHandler::FindHandler(QWidget const* widget) {
    DropDeletedPanes();
    HelpState& state = State();
    // Starts at the widget itself, so the nearest registered pane wins.
    for (QWidget const* pane = widget; pane != nullptr; pane = pane->parentWidget()) {
        int slot = 0;
        if (state.paneToHandler.GetExistingIndex(pane, slot))
            return state.paneToHandler.GetValueAt(slot);
    }
    return nullptr;
}

void GQUIHelpHandler::DropDeletedPanes() {
    HelpState& state = State();
    // Keys are gathered first and deleted after the scan, so the dictionary is not changed while
    // its slots are walked.
    std::vector<QWidget const*> deleted;
    for (int slot = 0; slot < state.paneToHandler.GetAllocation(); ++slot) {
        if (state.paneToHandler.IsSlotUsed(slot) && state.paneToHandler.GetValueAt(slot)->mPane.isNull())
            deleted.push_back(state.paneToHandler.GetKeyAt(slot));
    }
    // A new widget at a deleted pane's address is no pane.
    for (QWidget const* pane : deleted)
        state.paneToHandler.Delete(pane);
}

void GQUIHelpHandler::Listen() {
    HelpState& state = State();
    // Each waiting handler once, also when others leave the list meanwhile.
    GTable<GQUIHelpHandler*> const waiting = state.activeHandlers;
    for (GQUIHelpHandler* handler : waiting) {
        if (state.activeHandlers.FindItem(handler) >= 0)
            handler->CheckAndActivate();
    }
    // After the round, the idler goes if no handler still waits.
    SyncTimeIdler();
}

void GQUIHelpHandler::ForgetDeletedWidgets() {
    State().ForEachHandler([](GQUIHelpHandler& handler) {
        // A handler that lost widgets waits again for its newest remaining text, or leaves the
        // list if none is left.
        if (handler.DropDeletedWidgets() > 0)
            handler.WaitOrStop();
    });
}

int GQUIHelpHandler::AddHelpText(QWidget const* widget, GString const& text) {
    // Repeated calls for one widget stack up; the newest text is the one shown.
    mWidgets.AddItem(widget);
    mTexts.AddItem(text);
    mTimer.Restart();
    return mTexts.GetCount();
}

// Pops the newest pair. Example: texts A, B become A, and the timer restarts, so A waits the full
// delay again.
int GQUIHelpHandler::RemoveHelpText() {
    if (mTexts.GetCount() > 0) {
        mWidgets.RemoveLastItem();
        mTexts.RemoveLastItem();
    }
    if (mTexts.GetCount() > 0)
        mTimer.Restart();
    else
        mTimer.Stop();
    return mTexts.GetCount();
}

int GQUIHelpHandler::RemoveHelpText(QWidget const* widget) {
    // The search runs from the end, so a widget's newest entry goes, and this branch leaves the
    // timer as it is. A widget with no entry makes the newest text of any widget go instead.
    for (int i = mWidgets.GetCount() - 1; i >= 0; --i) {
        if (mWidgets[i] == widget) {
            mWidgets.RemoveItemAt(i);
            mTexts.RemoveItemAt(i);
            return mTexts.GetCount();
        }
    }
    return RemoveHelpText();
}

int GQUIHelpHandler::DropDeletedWidgets() {
    int dropped = 0;
    for (int i = mWidgets.GetCount() - 1; i >= 0; --i) {
        if (!mWidgets[i].isNull())
            continue;
        mWidgets.RemoveItemAt(i);
        mTexts.RemoveItemAt(i);
        ++dropped;
    }
    return dropped;
}

void GQUIHelpHandler::WaitOrStop() {
    if (mTexts.GetCount() > 0) {
        mTimer.Restart();
        ActivateHandler();
        return;
    }
    mTimer.Stop();
    DeactivateHandler();
}

void GQUIHelpHandler::ActivateHandler() {
    State().activeHandlers.AddUniqueItem(this);
    SyncTimeIdler();
}

void GQUIHelpHandler::DeactivateHandler() {
    State().activeHandlers.RemoveItem(this);
    SyncTimeIdler();
}

void GQUIHelpHandler::CheckAndActivate() {
    DropDeletedWidgets();
    if (mTexts.GetCount() == 0) {
        mTimer.Stop();
        DeactivateHandler();
        return;
    }
    // mDelay is in milliseconds. Example: with a 500 ms delay and 0.3 s elapsed, 300 < 500, so the
    // handler stays active for the next idle call.
    if (mTimer.GetElapsedSeconds() * 1000.0 < mDelay)
        return;
    mTimer.Stop();
    // Only the newest text is shown; the queue is kept.
    Show(mTexts[mTexts.GetCount() - 1]);
    DeactivateHandler();
}

void GQUIHelpHandler::Show(GString const& text) {
    // Texts come from anywhere: never read as markup.
    if (!mEdit.isNull())
        mEdit->setPlainText(GQStringSupport::ToQString(text));
}

void GQUIHelpHandler::Clear() {
    // Clear leaves the active list alone; Finalize empties it itself.
    mWidgets.Resize(0);
    mTexts.Resize(0);
    mTimer.Stop();
}
