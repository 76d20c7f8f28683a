#pragma once
// Failure injection: makes chosen host calls fail, by name and call number, so that every error
// path of a plug-in can be reached. Names are those of the call log: "IActionManager::AddAction"
// for an operation, the interface's name ("IMenuManager") for obtaining that interface, and
// "GetExecutionContextSession" and the like for free functions. Calls are counted per name from
// the last Reset. A call can also be armed to crash the process: it ends there and then by SIGKILL,
// as a host that crashes or is killed does, with nothing cleaned up. Safe to use from any thread.
#include <string>

class HostFaults {
public:
    enum class Effect { cFail, cCrash };
    // `callNumber` 0 fails every call of `name`; N fails only its Nth call (counted from 1).
    static void Arm(const std::string& name, int callNumber, Effect effect = Effect::cFail);
    // The text form: "NAME" or "NAME#N". False (and nothing armed) when it is malformed.
    static bool Arm(const std::string& spec, Effect effect = Effect::cFail);
    // Disarms everything and restarts the counts.
    static void Reset();
    // Counts one call of `name`; true when it is to fail.
    static bool ShouldFail(const std::string& name);
};
