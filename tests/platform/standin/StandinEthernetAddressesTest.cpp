/*
 * Tests StandinEthernetAddresses, which lists six-byte hardware addresses of network interfaces.
 * The tests read them both from a fake class folder built in a temporary directory and from the
 * running machine. FakeNetFolder writes address, flags and ifindex files per interface, plus an
 * optional device folder. TearDown calls SetNetClassFolder again after each test, because tests
 * may point it at their temporary folder. LoopbackAddresses and SystemInterfaces read the
 * interfaces separately through getifaddrs, giving the system tests expectations that do not come
 * from the code under test.
 */
#include <gtest/gtest.h>

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "standin/StandinEthernetAddresses.h"
#include "support/ScopedTempFolder.h"

namespace fs = std::filesystem;
using Address = StandinEthernetAddresses::Address;

namespace {

class FakeNetFolder : public ::testing::Test {
protected:
    void TearDown() override { StandinEthernetAddresses::SetNetClassFolder(""); }

    // A hardware interface has its device folder linked as "device"; a virtual one has none.
    void AddInterface(const std::string& name, const std::string& address, const std::string& flags,
                      const std::string& index, bool device = true) {
        const fs::path folder = mRoot / name;
        fs::create_directories(folder);
        if (device)
            fs::create_directories(folder / "device");
        if (!address.empty())
            std::ofstream(folder / "address") << address << "\n";
        if (!flags.empty())
            std::ofstream(folder / "flags") << flags << "\n";
        if (!index.empty())
            std::ofstream(folder / "ifindex") << index << "\n";
    }

    ScopedTempFolder mFolder;
    // mRoot is initialized from mFolder, so mFolder must stay declared first.
    fs::path mRoot{mFolder.Path()};
};

std::vector<Address> LoopbackAddresses() {
    std::vector<Address> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return out;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // Only packet-family entries carry a sockaddr_ll, so the cast below is valid only after
        // this family check; of those, only loopback-flagged ones are kept.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET || !(entry->ifa_flags & IFF_LOOPBACK))
            continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        // Addresses of any other length are skipped, since Address holds six bytes.
        if (link->sll_halen == 6) {
            Address address;
            std::copy(link->sll_addr, link->sll_addr + 6, address.begin());
            out.push_back(address);
        }
    }
    freeifaddrs(list);
    return out;
}

}  // namespace

// Of the twelve interfaces, only eth0 and wlan0 survive. lo and dummy have zero addresses, and
// loop2 shares lo's flags. ib0 has twenty bytes, tun0 has no address, bad has five bytes, and junk
// uses dashes. noflags lacks a flags file, and ifb0 and br0 have no device folder. eth0 comes
// first despite being added after wlan0 because its index is 3 against 4, and wlan0's mixed-case
// text must read as the same bytes as lowercase.
TEST_F(FakeNetFolder, KeepsOnlySixByteNonLoopbackNonZeroAddressesInIndexOrder) {
    AddInterface("lo", "00:00:00:00:00:00", "0x9", "1");
    AddInterface("loop2", "02:00:00:00:00:09", "0x9", "2");  // a loopback flagged one with an address
    AddInterface("wlan0", "aa:BB:cc:00:11:22", "0x1003", "4");
    AddInterface("eth0", "52:54:00:12:34:56", "0x1003", "3");
    AddInterface("dummy", "00:00:00:00:00:00", "0x1003", "5");
    AddInterface("ib0", "80:00:02:08:fe:80:00:00:00:00:00:00:00:02:c9:03:00:0a:bc:de", "0x1003", "6");
    AddInterface("tun0", "", "0x1091", "7");
    AddInterface("bad", "52:54:00:12:34", "0x1003", "8");
    AddInterface("junk", "52-54-00-12-34-56", "0x1003", "9");
    AddInterface("noflags", "52:54:00:aa:bb:cc", "", "10");
    AddInterface("ifb0", "16:07:6f:3d:5e:01", "0x82", "0", false);
    AddInterface("br0", "02:42:ac:11:00:01", "0x1003", "11", false);

    const std::vector<Address> expected = {
        {0x52, 0x54, 0x00, 0x12, 0x34, 0x56},
        {0xaa, 0xbb, 0xcc, 0x00, 0x11, 0x22},
    };
    EXPECT_EQ(StandinEthernetAddresses::GetAddressesFromFolder(mRoot.string()), expected);
}

TEST_F(FakeNetFolder, MissingFolderGivesNothing) {
    // A class folder that does not exist must give an empty list rather than an error.
    EXPECT_TRUE(StandinEthernetAddresses::GetAddressesFromFolder((mRoot / "none").string()).empty());
}

// The machine's own interfaces, read through a class folder that says which have hardware.
std::vector<std::pair<std::string, Address>> SystemInterfaces() {
    std::vector<std::pair<std::string, Address>> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return out;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // Unlike LoopbackAddresses, this skips loopback entries and, below, all-zero addresses,
        // matching the filters the fake-folder test expects of the code.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET || (entry->ifa_flags & IFF_LOOPBACK))
            continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        Address address{};
        if (link->sll_halen != 6)
            continue;
        std::copy(link->sll_addr, link->sll_addr + 6, address.begin());
        if (address != Address{})
            out.emplace_back(entry->ifa_name, address);
    }
    freeifaddrs(list);
    return out;
}

TEST_F(FakeNetFolder, OnlyAVirtualInterfaceGivesNothing) {
    // ifb0 differs from a kept interface only in lacking a device folder, so the first check shows
    // that folder alone decides.
    AddInterface("ifb0", "16:07:6f:3d:5e:01", "0x82", "3", false);
    EXPECT_TRUE(StandinEthernetAddresses::GetAddressesFromFolder(mRoot.string()).empty());
    // The interfaces the system lists are all virtual as this folder tells.
    StandinEthernetAddresses::SetNetClassFolder(mRoot.string());
    // No real interface has a device folder under mRoot, so every one must be dropped.
    EXPECT_TRUE(StandinEthernetAddresses::GetAddresses().empty());
}

TEST_F(FakeNetFolder, SystemInterfacesCountOnlyWithTheirDevice) {
    const auto interfaces = SystemInterfaces();
    if (interfaces.empty())
        GTEST_SKIP() << "this machine has no interface with a hardware address";
    // Giving only the last listed interface a device folder should make its address the sole
    // result, showing the device check also applies to live interfaces.
    fs::create_directories(mRoot / interfaces.back().first / "device");
    StandinEthernetAddresses::SetNetClassFolder(mRoot.string());
    EXPECT_EQ(StandinEthernetAddresses::GetAddresses(), std::vector<Address>{interfaces.back().second});
}

TEST(StandinEthernetAddresses, SystemListHoldsOnlyInterfacesWithHardware) {
    std::vector<Address> hardware;
    for (const auto& [name, address] : SystemInterfaces()) {
        // The comparison is order-sensitive, so it also expects GetAddresses to return addresses
        // in the order getifaddrs lists them.
        if (fs::exists(fs::path(StandinEthernetAddresses::cNetClassFolder) / name / "device"))
            hardware.push_back(address);
    }
    EXPECT_EQ(StandinEthernetAddresses::GetAddresses(), hardware);
}

TEST(StandinEthernetAddresses, SystemListHoldsNoLoopbackOrZeroAddress) {
    const std::vector<Address> loopbacks = LoopbackAddresses();
    const Address zero{};
    for (const Address& address : StandinEthernetAddresses::GetAddresses()) {
        EXPECT_NE(address, zero);
        // Loopback is matched by address from getifaddrs rather than by name, so a loopback
        // interface with a nonzero address under any name is still caught.
        EXPECT_EQ(std::find(loopbacks.begin(), loopbacks.end(), address), loopbacks.end());
    }
}
