/*
 * Keeps a process-wide map from interface ID to readable name behind one mutex. Register
 * overwrites any earlier name, and Name falls back to HostHex for an unregistered ID.
 */
#include "hostsdk/trace/HostInterfaceNames.h"

#include <map>
#include <mutex>

namespace {

std::mutex& NamesMutex() {
    static std::mutex fMutex;
    return fMutex;
}

std::map<PMIID, std::string>& Names() {
    static std::map<PMIID, std::string> fNames;
    return fNames;
}

}  // namespace

void HostInterfaceNames::Register(PMIID iid, const std::string& name) {
    std::lock_guard<std::mutex> lock(NamesMutex());
    Names()[iid] = name;
}

std::string HostInterfaceNames::Name(PMIID iid) {
    std::lock_guard<std::mutex> lock(NamesMutex());
    const auto found = Names().find(iid);
    return found == Names().end() ? HostHex(iid) : found->second;
}

std::vector<std::string> HostInterfaceNames::All() {
    std::lock_guard<std::mutex> lock(NamesMutex());
    std::vector<std::string> names;
    // The map is keyed by ID, so names come out in ID order, not alphabetical order.
    for (const auto& entry : Names())
        names.push_back(entry.second);
    return names;
}
