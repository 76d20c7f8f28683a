/*
 * Implements IModalDialogUtils and holds a reference to a HostModalDialogState shared with its
 * owner.
 */
#pragma once
// The host's implementation of IModalDialogUtils over its modal-state stack.
#include "hostsdk/boss/CPMUnknown.h"
#include "hostsdk/utils/HostModalDialogState.h"
#include "hostsdk/utils/IModalDialogUtils.h"

class HostModalDialogUtils : public CPMUnknown<IModalDialogUtils> {
public:
    HostModalDialogUtils(IPMUnknown* boss, HostModalDialogState& state)
        : CPMUnknown<IModalDialogUtils>(boss),
          mState(state) {}

    void* AcquireModalDialogState() override;
    void ReleaseModalDialogState(void* token) override;

private:
    // Borrowed, so the state object must outlive this utility.
    HostModalDialogState& mState;
};
