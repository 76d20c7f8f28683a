/*
 * Keeps a stack of held modal-state tokens. Acquire pushes a fresh number and hands it out as a
 * pointer. Release finds and removes that number. Each change is logged with the new depth.
 */
#include "hostsdk/utils/HostModalDialogState.h"

#include <algorithm>
#include <string>

#include "hostsdk/trace/HostCallLog.h"

namespace {

std::string DepthText(std::size_t depth) { return ", depth " + std::to_string(depth); }

}  // namespace

void* HostModalDialogState::Acquire() {
    // Pre-increment makes each token one past the last one handed out, so a token already released
    // is not found in mHeld again.
    mHeld.push_back(++mLast);
    HostCallLog::Event("modal-state-acquired",
                       {HostCallLog::Number("state", static_cast<long long>(mLast)),
                        HostCallLog::Number("depth", static_cast<long long>(mHeld.size()))},
                       "modal state " + std::to_string(mLast) + " acquired" + DepthText(mHeld.size()));
    return reinterpret_cast<void*>(mLast);
}

void HostModalDialogState::Release(void* token) {
    const std::uintptr_t value = reinterpret_cast<std::uintptr_t>(token);
    const std::string name = "modal state " + std::to_string(value);
    const auto held = std::find(mHeld.begin(), mHeld.end(), value);
    // Zero, or a token that is not held, is logged as a violation and ignored, leaving the stack
    // as it was.
    if (value == 0 || held == mHeld.end()) {
        HostCallLog::Violation(name + " released but not held");
        return;
    }
    // A token below the top is still released, only out of order. With 1 and 2 held, releasing 1
    // logs "released before modal state 2", removes 1 and leaves 2.
    if (held + 1 != mHeld.end())
        HostCallLog::Violation(name + " released before modal state " + std::to_string(mHeld.back()));
    mHeld.erase(held);
    HostCallLog::Event("modal-state-released",
                       {HostCallLog::Number("state", static_cast<long long>(value)),
                        HostCallLog::Number("depth", static_cast<long long>(mHeld.size()))},
                       name + " released" + DepthText(mHeld.size()));
}
