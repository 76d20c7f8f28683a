/*
 * Checks GChunkMap, which maps addresses to nonzero entries one slot (2^cSlotBits bytes) at a
 * time. Find returns 0 until Prepare has made room and Set has stored an entry, and again after
 * Clear. Addresses at or above 2^48 are never found, and Prepare refuses them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <new>

#include "core/memory/GChunkMap.h"

namespace {

// One slot's size in bytes. The start addresses used below are taken to be multiples of it, so
// each start through start + cSlot - 1 shares one entry.
constexpr std::uintptr_t cSlot = std::uintptr_t(1) << GChunkMap::cSlotBits;

const void* At(std::uintptr_t address) { return reinterpret_cast<const void*>(address); }

TEST(GChunkMap, AnEntryCoversItsWholeSlotAndNothingElse) {
    auto map = std::make_unique<GChunkMap>();
    const std::uintptr_t start = 0x7f1234500000;
    EXPECT_EQ(map->Find(At(start)), 0u) << "no leaf yet";
    map->Prepare(At(start));
    EXPECT_EQ(map->Find(At(start)), 0u) << "a leaf, no entry";
    // Entries are nonzero because Find returns 0 for "nothing".
    map->Set(At(start), 0x1000 | 7);
    struct Case {
        std::uintptr_t address;
        std::uintptr_t entry;
    };
    // The slot's first and last bytes find the entry. One byte past the end, one byte before the
    // start, and a slot 2^14 slots further on all find 0.
    for (Case c : {Case{start, 0x1007}, Case{start + 1, 0x1007}, Case{start + cSlot - 1, 0x1007},
                   Case{start + cSlot, 0}, Case{start - 1, 0}, Case{start + (cSlot << 14), 0}}) {
        SCOPED_TRACE(testing::Message() << std::hex << c.address);
        EXPECT_EQ(map->Find(At(c.address)), c.entry);
    }
    // Clear empties the whole slot, so an address inside it, here start + 5, finds 0.
    map->Clear(At(start));
    EXPECT_EQ(map->Find(At(start + 5)), 0u);
}

TEST(GChunkMap, AddressesBeyondFortyEightBitsAreNeverFound) {
    auto map = std::make_unique<GChunkMap>();
    const std::uintptr_t beyond = std::uintptr_t(1) << 48;
    EXPECT_EQ(map->Find(At(beyond)), 0u);
    EXPECT_EQ(map->Find(At(~std::uintptr_t(0))), 0u);
    // Prepare cannot make room above 48 bits and reports that as std::bad_alloc.
    EXPECT_THROW(map->Prepare(At(beyond)), std::bad_alloc);
    // The highest slot below is usable.
    const std::uintptr_t last = beyond - cSlot;
    // last = 2^48 - cSlot starts the highest slot, so beyond - 1 falls inside it and finds its
    // entry.
    map->Prepare(At(last));
    map->Set(At(last), 0x2001);
    EXPECT_EQ(map->Find(At(beyond - 1)), 0x2001u);
    EXPECT_EQ(map->Find(At(beyond)), 0u);
}

} // namespace
