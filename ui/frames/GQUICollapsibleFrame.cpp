/*
 * A titled frame whose main pane can be folded away. The top row holds a disclosure button, the
 * title and an optional header widget beside them, and the pane below spans all three columns.
 * ApplyState is the one place that syncs the button, the title text and the visibility of the pane
 * and header; it reruns whenever the pane, header, flags or state change. A click derives the new
 * state, applies it and emits StateChanged with the frame's pane ID.
 */
#include "ui/frames/GQUICollapsibleFrame.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>

#include "ui/frames/GQUIExpandCollapseButton.h"

GQUICollapsibleFrame::GQUICollapsibleFrame(QWidget* parent, QString const& expandedTitle, QString const& collapsedTitle,
                                           bool expanded, int paneID)
    : QWidget(parent),
      mExpandedTitle(expandedTitle),
      mCollapsedTitle(collapsedTitle),
      mPaneID(paneID) {
    mTitle = new QLabel(expanded ? mExpandedTitle : mCollapsedTitle, this);
    mLayout = new QGridLayout;
    mButton = new GQUIExpandCollapseButton(expanded, this);
    mButton->SetExpanded(expanded);
    mLayout->addWidget(mButton, 0, 0);
    mLayout->addWidget(mTitle, 0, 1);
    // Spare height goes to the pane's row and spare width to the header column, so the button and
    // title keep their natural sizes.
    mLayout->setRowStretch(1, 1);
    mLayout->setColumnStretch(2, 1);
    mLayout->setContentsMargins(5, 5, 5, 5);
    setLayout(mLayout);
    connect(mButton, &QToolButton::clicked, this, &GQUICollapsibleFrame::DisclosableButtonClicked);
}

GQUICollapsibleFrame::~GQUICollapsibleFrame() = default;

void GQUICollapsibleFrame::SetHeaderWidget(QWidget* widget) {
    if (widget == nullptr)
        return;
    // The previous header only leaves the layout; it is neither deleted nor hidden here.
    if (mHeader != nullptr)
        mLayout->removeWidget(mHeader);
    mHeader = widget;
    mLayout->addWidget(mHeader, 0, 2);
    ApplyState(IsExpanded());
}

void GQUICollapsibleFrame::SetMainPane(QWidget* pane) {
    if (pane == nullptr)
        return;
    if (mMainPane != nullptr)
        mLayout->removeWidget(mMainPane);
    mMainPane = pane;
    mLayout->addWidget(mMainPane, 1, 0, 1, 3);
    ApplyState(IsExpanded());
}

void GQUICollapsibleFrame::SetExpandState(bool expanded) { ApplyState(expanded); }

void GQUICollapsibleFrame::SetVisibilityFlags(FrameWidgetsVisibility flags) {
    mFlags = flags;
    ApplyState(IsExpanded());
}

bool GQUICollapsibleFrame::IsExpanded() const { return mButton->IsExpanded(); }

// The new state is the inverse of the button's stored one; ApplyState then stores it in the
// button.
void GQUICollapsibleFrame::DisclosableButtonClicked() {
    bool const expanded = !IsExpanded();
    ApplyState(expanded);
    Q_EMIT StateChanged(mPaneID, expanded);
}

void GQUICollapsibleFrame::ApplyState(bool expanded) {
    mButton->SetExpanded(expanded);
    if (mMainPane != nullptr)
        mMainPane->setVisible(expanded && !mFlags.testFlag(HideMainPane));
    // ShowHeaderAlways wins over both HideHeader and a collapsed frame; HideMainPane keeps the
    // pane hidden even when the frame is expanded.
    if (mHeader != nullptr)
        mHeader->setVisible(mFlags.testFlag(ShowHeaderAlways) || (!mFlags.testFlag(HideHeader) && expanded));
    mTitle->setText(expanded ? mExpandedTitle : mCollapsedTitle);
    // Enclosing layouts then recompute their size after the pane appears or goes.
    updateGeometry();
}
