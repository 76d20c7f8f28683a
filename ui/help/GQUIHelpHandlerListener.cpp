/*
 * Watches the pointer for hover help on each framework idle signal and turns pointer movement into
 * calls on GQUIHelpHandler. mTexts maps each registered widget's address to an Entry holding a
 * guarded pointer and its text, and mUnderPointer lists the guarded widgets the pointer is
 * currently over. Receive first drops deleted widgets, then leaves the widgets the pointer is no
 * longer over (StopDelayedHelp), then enters newly covered ones from outermost to innermost
 * (SetDelayedHelp).
 */
#include "ui/help/GQUIHelpHandlerListener.h"

#include <QtCore/QRect>
#include <QtGui/QCursor>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <utility>
#include <vector>

#include "core/containers/GDictUtil.h"
#include "core/signals/GBasicSignals.h"
#include "ui/help/GQUIHelpHandler.h"

namespace {

// Builds the widget's rectangle in global coordinates with edges included: a widget at global
// (100, 50) of size 20x10 contains x 100 to 119 and y 50 to 59.
bool Contains(QWidget const& widget, QPoint const& position) {
    return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size()).contains(position);
}

// Counts the parent widgets above the widget, so a top-level widget has depth 0.
int Depth(QWidget const* widget) {
    int depth = 0;
    for (QWidget const* parent = widget->parentWidget(); parent != nullptr; parent = parent->parentWidget())
        ++depth;
    return depth;
}

}  // namespace

GQUIHelpHandlerListener::GQUIHelpHandlerListener() : mTexts(GDictUtil::GetAllocation(5)) {
    Subscribe(GBasicSignals::cIdleTime);
}

GQUIHelpHandlerListener::~GQUIHelpHandlerListener() { UnSubscribeAll(); }

void GQUIHelpHandlerListener::RegisterHelp(QWidget const* widget, GString const& text) {
    if (widget == nullptr)
        return;
    // The key is a raw address that a new widget may reuse after a deletion, so stale entries go
    // first or the new widget would be taken for a duplicate.
    DropDeletedWidgets();
    int slot = 0;
    // The first text registered for a widget is kept; a later one is ignored.
    if (mTexts.GetExistingIndex(widget, slot))
        return;
    mTexts.Put(widget, Entry{widget, text});
}

void GQUIHelpHandlerListener::UnregisterHelp(QWidget const* widget) {
    mTexts.Remove(widget);
    // Walks backwards so each removal leaves the indices still to visit unchanged.
    for (int i = mUnderPointer.GetCount() - 1; i >= 0; --i) {
        if (mUnderPointer[i] == widget)
            mUnderPointer.RemoveItemAt(i);
    }
}

void GQUIHelpHandlerListener::Receive(int id, GEmptyMessage const&) {
    if (id != GBasicSignals::cIdleTime)
        return;
    DropDeletedWidgets();
    QPoint const position = QCursor::pos();
    // Leaving runs before entering, so the texts of widgets left come off the pane before new ones
    // go on.
    LeaveWidgetsAt(position);
    EnterWidgetsAt(position);
}

void GQUIHelpHandlerListener::DropDeletedWidgets() {
    std::vector<QWidget const*> deleted;
    // Keys are gathered first and removed after the scan, so the table is not changed while its
    // slots are read.
    for (int slot = 0; slot < mTexts.GetAllocation(); ++slot) {
        if (mTexts.IsSlotUsed(slot) && mTexts.GetValueAt(slot).widget.isNull())
            deleted.push_back(mTexts.GetKeyAt(slot));
    }
    for (QWidget const* widget : deleted)
        mTexts.Remove(widget);
    bool leftDeleted = false;
    for (int i = mUnderPointer.GetCount() - 1; i >= 0; --i) {
        if (mUnderPointer[i].isNull()) {
            mUnderPointer.RemoveItemAt(i);
            leftDeleted = true;
        }
    }
    // A deleted widget cannot name its pane: each handler drops what it held of it.
    if (leftDeleted)
        GQUIHelpHandler::ForgetDeletedWidgets();
}

void GQUIHelpHandlerListener::LeaveWidgetsAt(QPoint const& position) {
    // Iterates over a copy because the loop removes items from mUnderPointer.
    GTable<QPointer<QWidget const>> const under = mUnderPointer;
    for (QPointer<QWidget const> const& widget : under) {
        // Null entries were already removed by DropDeletedWidgets; widgets still under the pointer
        // stay entered.
        if (widget.isNull() || Contains(*widget, position))
            continue;
        mUnderPointer.RemoveItem(widget);
        GQUIHelpHandler::StopDelayedHelp(widget);
    }
}

void GQUIHelpHandlerListener::EnterWidgetsAt(QPoint const& position) {
    std::vector<std::pair<QPointer<QWidget const>, GString>> entered;
    for (int slot = 0; slot < mTexts.GetAllocation(); ++slot) {
        if (!mTexts.IsSlotUsed(slot))
            continue;
        Entry const& entry = mTexts.GetValueAt(slot);
        QWidget const* widget = entry.widget;
        // Hidden widgets never get help, even when their rectangle covers the pointer.
        if (widget == nullptr || !widget->isVisible() || !Contains(*widget, position))
            continue;
        // Widgets already entered are skipped, so a text is pushed once per entry and not on every
        // idle signal.
        if (std::find(mUnderPointer.begin(), mUnderPointer.end(), widget) == mUnderPointer.end())
            entered.emplace_back(widget, entry.text);
    }
    // Outer widgets first, so that the innermost one under the pointer ends up shown.
    std::stable_sort(entered.begin(), entered.end(),
                     [](auto const& a, auto const& b) { return Depth(a.first) < Depth(b.first); });
    for (auto const& [widget, text] : entered) {
        // Showing a text runs the edit's signals, whose receivers may delete widgets.
        if (widget.isNull())
            continue;
        mUnderPointer.AddItem(widget);
        GQUIHelpHandler::SetDelayedHelp(widget, text);
    }
}
