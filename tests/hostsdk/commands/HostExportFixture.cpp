/*
 * Gives the export tests the names in their private folder, sorted so they compare equal to a
 * fixed list.
 */
#include "hostsdk/commands/HostExportFixture.h"

#include <algorithm>
#include <filesystem>

namespace hostsdktest {

std::vector<std::string> HostExportFixture::Listing() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(mFolder.Path()))
        names.push_back(entry.path().filename().string());
    // The directory iterator gives entries in no fixed order.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace hostsdktest
