#pragma once
// The names of the host calls that failure injection can make fail: every name the call log
// enters, so that a fault asked for by name is known to reach a call. Interface names count once
// registered (HostInterfaceNames), and an interface without a name by its ID in hexadecimal, as
// the log writes it.
#include <string>
#include <vector>

class HostCallNames {
public:
    static bool Known(const std::string& name);
    // The operation names and the registered interface names, sorted.
    static std::vector<std::string> All();
};
