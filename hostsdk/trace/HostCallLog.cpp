/*
 * Keeps the host's call log in one function-local static state guarded by a mutex. Every logging
 * method builds an entry and passes it to Append, which counts broken rules, stores the entry and
 * then hands it to the echo outside the lock. Readers take a copy of the entries under that same
 * lock, and Clear empties the entries and resets the count together but leaves the echo set. Fact,
 * Number and List only build facts and touch no state.
 */
#include "hostsdk/trace/HostCallLog.h"

#include <deque>
#include <mutex>
#include <utility>

#include "hostsdk/trace/HostFaults.h"

namespace {

struct LogState {
    std::mutex mutex;
    // A long run's log grows by blocks, never copied whole to grow.
    std::deque<HostCallEntry> entries;
    int violations = 0;
    std::function<void(const HostCallEntry&)> echo;
};

// Built on the first call; C++ runs that initialization once even when several threads make the
// first call together.
LogState& State() {
    static LogState fState;
    return fState;
}

void Append(HostCallEntry entry) {
    LogState& state = State();
    std::function<void(const HostCallEntry&)> echo;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (entry.kind == HostCallEntry::cViolation)
            ++state.violations;
        // The entry is kept by moving it, unless the echo still needs it.
        echo = state.echo;
        if (echo)
            state.entries.push_back(entry);
        else
            state.entries.push_back(std::move(entry));
    }
    // Outside the lock: the echo may log in turn.
    if (echo)
        echo(entry);
}

}  // namespace

bool HostCallLog::Enter(const std::string& name, const std::string& detail) {
    const bool fail = HostFaults::ShouldFail(name);
    std::string text = detail.empty() ? name : name + " " + detail;
    // The failure is written into the logged text before the answer is returned, so
    // Enter("IBook::Save") with a failure injected logs "IBook::Save -> injected failure" and
    // returns true.
    if (fail)
        text += " -> injected failure";
    Append({HostCallEntry::cCall, std::move(text), {}, {}});
    return fail;
}

void HostCallLog::Record(const std::string& name, const std::string& detail) {
    Append({HostCallEntry::cCall, detail.empty() ? name : name + " " + detail, {}, {}});
}

void HostCallLog::Notice(const std::string& text) { Append({HostCallEntry::cNotice, text, {}, {}}); }

void HostCallLog::Event(const std::string& event, std::vector<HostEventFact> facts, const std::string& text) {
    Append({HostCallEntry::cNotice, text, event, std::move(facts)});
}

HostEventFact HostCallLog::Fact(const std::string& name, const std::string& value) { return {name, value, false, false, {}}; }

HostEventFact HostCallLog::Number(const std::string& name, long long value) {
    return {name, std::to_string(value), true, false, {}};
}

HostEventFact HostCallLog::List(const std::string& name, std::vector<std::string> values) {
    return {name, std::string(), false, true, std::move(values)};
}

void HostCallLog::Violation(const std::string& text) { Append({HostCallEntry::cViolation, text, {}, {}}); }

bool HostCallLog::InList(const std::string& call, std::int64_t index, std::size_t size) {
    // The sign is tested first, so only a non-negative index is cast to unsigned: index -1 with
    // size 3 fails and logs "<call> -1 outside the list" instead of wrapping to a huge value.
    if (index >= 0 && static_cast<std::uint64_t>(index) < size)
        return true;
    Violation(call + " " + std::to_string(index) + " outside the list");
    return false;
}

std::vector<HostCallEntry> HostCallLog::Entries() {
    std::lock_guard<std::mutex> lock(State().mutex);
    // A snapshot taken under the lock: entries appended later do not show in the returned copy.
    return std::vector<HostCallEntry>(State().entries.begin(), State().entries.end());
}

std::vector<std::string> HostCallLog::Calls() {
    std::vector<std::string> calls;
    for (const HostCallEntry& entry : Entries())
        if (entry.kind == HostCallEntry::cCall)
            calls.push_back(entry.text);
    return calls;
}

int HostCallLog::Violations() {
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().violations;
}

void HostCallLog::Clear() {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().entries.clear();
    State().violations = 0;
}

void HostCallLog::SetEcho(std::function<void(const HostCallEntry&)> echo) {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().echo = std::move(echo);
}
