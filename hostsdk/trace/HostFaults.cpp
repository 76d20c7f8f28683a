/*
 * Keeps one process-wide fault table behind a mutex: call counts per name, and the (name, call
 * number) pairs armed to fail or to crash. Arm adds pairs, the text form parses "NAME#N" into one
 * pair, and Reset empties all three. ShouldFail counts one call and then checks both sets. Call
 * number 0 in a pair matches every call of that name.
 */
#include "hostsdk/trace/HostFaults.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>

namespace {

struct FaultState {
    std::mutex mutex;
    std::map<std::string, int> counts;
    std::set<std::pair<std::string, int>> armed;
    std::set<std::pair<std::string, int>> crashes;
};

// A function-local static is built on first use, so arming from another static initializer still
// finds the table ready.
FaultState& State() {
    static FaultState fState;
    return fState;
}

}  // namespace

// Crash pairs and fail pairs go into separate sets, so one name and number can be armed both ways.
void HostFaults::Arm(const std::string& name, int callNumber, Effect effect) {
    std::lock_guard<std::mutex> lock(State().mutex);
    (effect == Effect::cCrash ? State().crashes : State().armed).insert({name, callNumber});
}

bool HostFaults::Arm(const std::string& spec, Effect effect) {
    // rfind takes the last '#', so a name may itself hold one: "A#B#3" arms "A#B" at call 3, and
    // with no '#' the whole text is the name.
    const std::string::size_type hash = spec.rfind('#');
    const std::string name = spec.substr(0, hash);
    if (name.empty())
        return false;
    if (hash == std::string::npos) {
        Arm(name, 0, effect);
        return true;
    }
    const std::string number = spec.substr(hash + 1);
    // Only digits are accepted, so signs and spaces are refused; "#0" passes here but fails the
    // range check below, which also keeps the cast to int in range.
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // errno is cleared first because strtol only sets it, for example on overflow.
    errno = 0;
    const long call = std::strtol(number.c_str(), nullptr, 10);
    if (errno != 0 || call < 1 || call > 1000000000L)
        return false;
    Arm(name, static_cast<int>(call), effect);
    return true;
}

void HostFaults::Reset() {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().counts.clear();
    State().armed.clear();
    State().crashes.clear();
}

bool HostFaults::ShouldFail(const std::string& name) {
    FaultState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // The count rises before the check, so the first call after Reset is number 1 and "X#2" fails
    // the second call; calls are counted even when nothing is armed.
    const int call = ++state.counts[name];
    // Most runs arm nothing: no keys to build then.
    if (!state.crashes.empty() && (state.crashes.count({name, 0}) != 0 || state.crashes.count({name, call}) != 0))
        kill(getpid(), SIGKILL);
    // Pairs armed to fail are checked only after the crash set, so a call armed both ways meets
    // the kill first.
    return !state.armed.empty() && (state.armed.count({name, 0}) != 0 || state.armed.count({name, call}) != 0);
}
