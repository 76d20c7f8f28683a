/*
 * Tests GDict, an open-addressing hash table, through its public slot view. The small tests use a
 * 7-slot table, so each key's home is its hash mod 7. GetIndex returns the found slot, or the
 * complement of the key's home when the key is absent. In both cases it also reports a slot: where
 * the key is, or the free slot it would take. GetHomeCount(h) counts the stored keys whose home is
 * h. SumOfHomeCounts must equal GetCount after every change.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/containers/GDict.h"
#include "core/containers/GPair.h"
#include "support/SelfRef.h"

namespace {

// A key whose hash and comparisons are counted, to see which slots a search inspects.
struct CountedKey {
    // Counts every GetHash and operator== call across all CountedKey instances; tests reset both
    // before the search they measure.
    static int sHashes;
    static int sCompares;
    int value;
    // The hash is the value itself, so in a 7-slot table the key 8 has home 1.
    uint32_t GetHash() const {
        ++sHashes;
        return static_cast<uint32_t>(value);
    }
    bool operator==(const CountedKey& other) const {
        ++sCompares;
        return value == other.value;
    }
};
int CountedKey::sHashes = 0;
int CountedKey::sCompares = 0;

// Hashed through a specialisation instead of a member.
struct Point {
    int x, y;
    bool operator==(const Point& other) const { return x == other.x && y == other.y; }
};

// Only the copy constructor can throw, and only while sRefuse is set; the move constructor never
// does, so a throw shows that a copy was made.
struct Fragile {
    static bool sRefuse;
    explicit Fragile(int v = 0) : value(v) {}
    Fragile(const Fragile& other) : value(other.value) {
        if (sRefuse)
            throw std::runtime_error("copy refused");
    }
    Fragile(Fragile&& other) noexcept : value(other.value) {}
    Fragile& operator=(const Fragile&) = default;
    int value;
};
bool Fragile::sRefuse = false;

enum class Colour : int { cRed = 3, cBlue = 10 };

// Maps GetExistingIndex's result to the slot, or to -1 when the key is absent.
template <class K, class V>
int SlotOf(const GDict<K, V>& dict, const K& key) {
    int slot = -1;
    return dict.GetExistingIndex(key, slot) ? slot : -1;
}

// Adds the home counts of every slot, which gives the number of stored keys when the counts are
// kept right.
template <class K, class V>
int SumOfHomeCounts(const GDict<K, V>& dict) {
    int sum = 0;
    for (int i = 0; i < dict.GetAllocation(); ++i)
        sum += dict.GetHomeCount(i);
    return sum;
}

} // namespace

// Specialising GDictHash gives Point a hash without a member GetHash; (1,2) hashes to 33 and (2,1)
// to 63.
template <>
struct GDictHash<Point> {
    static uint32_t Hash(const Point& p) { return static_cast<uint32_t>(p.x * 31 + p.y); }
};

TEST(GDictUtil, AllocationIsTheFirstPrimePastFourThirds) {
    const std::pair<int, int> cases[] = {{-1, 7},     {0, 7},       {5, 7},       {6, 13},          {9, 13},
                                         {10, 23},    {100, 173},   {4209912, 5613217}, {4209913, 11226434},
                                         {5000000, 11226434}, {20000000, 44905736}};
    for (const auto& [n, allocation] : cases)
        EXPECT_EQ(GDictUtil::GetAllocation(n), allocation) << n;
    // A request too large to size throws GMemoryException rather than returning a wrapped or
    // negative allocation.
    EXPECT_THROW(GDictUtil::GetAllocation(INT32_MAX), GMemoryException);
}

TEST(GDict, GrowsAtThreeQuartersOfItsSlots) {
    GDict<int, int> dict(0);
    EXPECT_EQ(dict.GetAllocation(), 7);
    for (int key = 1; key <= 4; ++key)
        dict.Put(key * 100, key);
    EXPECT_EQ(dict.GetAllocation(), 7);
    // The fifth key passes three quarters of 7 slots (5.25 is not reached by 4), so the table
    // grows to 23 and rehashes all five keys.
    dict.Put(500, 5);
    EXPECT_EQ(dict.GetAllocation(), 23);
    EXPECT_EQ(dict.GetCount(), 5);
    for (int key = 1; key <= 5; ++key) {
        const int slot = SlotOf(dict, key * 100);
        ASSERT_GE(slot, 0);
        EXPECT_EQ(dict.GetValueAt(slot), key);
    }
    EXPECT_EQ(SumOfHomeCounts(dict), 5);
}

TEST(GDict, PutReplacesAndRemoveForgets) {
    GDict<int, std::string> dict;
    dict.Put(1, "one");
    dict.Put(1, "uno");
    EXPECT_EQ(dict.GetCount(), 1);
    EXPECT_EQ(dict.GetValueAt(SlotOf(dict, 1)), "uno");
    EXPECT_FALSE(dict.Remove(2));
    EXPECT_TRUE(dict.Remove(1));
    EXPECT_FALSE(dict.Remove(1));
    EXPECT_EQ(dict.GetCount(), 0);
    EXPECT_EQ(SlotOf(dict, 1), -1);
    EXPECT_EQ(SumOfHomeCounts(dict), 0);
}

// Keys 3 and 10 both have home 3 (10 mod 7); 3 holds slot 3, so 10 takes slot 4, the next one.
TEST(GDict, GetIndexGivesTheHomeOrItsComplementAndTheSlot) {
    GDict<int, int> dict(0);
    dict.Put(3, 30);
    dict.Put(10, 100); // home 3, taken by 3: goes to slot 4
    int slot = -1;
    EXPECT_EQ(dict.GetIndex(10, slot), 3);
    EXPECT_EQ(slot, 4);
    // Key 17 is absent with home 3, and the first free slot after home 3's run is slot 5.
    EXPECT_EQ(dict.GetIndex(17, slot), ~3);
    EXPECT_EQ(slot, 5);
    EXPECT_EQ(dict.GetIndex(4, slot), ~4); // home 4 is held by a key of home 3
    EXPECT_EQ(slot, 5);
    EXPECT_EQ(dict.GetHomeCount(3), 2);
    EXPECT_EQ(dict.GetHomeCount(4), 0);
}

// Keys 1, 8 and 15 all have home 1, so they fill slots 1, 2 and 3.
TEST(GDict, RemovedSlotIsReusedWithinItsHomeRun) {
    GDict<int, int> dict(0);
    dict.Put(1, 0);
    dict.Put(8, 0);
    dict.Put(15, 0);
    ASSERT_EQ(SlotOf(dict, 8), 2);
    ASSERT_EQ(SlotOf(dict, 15), 3);
    // Removal frees the slot without shifting later keys, so 15 stays in slot 3 and is still found
    // there.
    dict.RemoveIndex(2, 1);
    EXPECT_EQ(dict.GetHomeCount(1), 2);
    EXPECT_FALSE(dict.IsSlotUsed(2));
    EXPECT_EQ(SlotOf(dict, 15), 3);
    // Key 22 has home 1 too, and it takes the freed slot 2 inside its home's run.
    dict.Put(22, 0);
    EXPECT_EQ(SlotOf(dict, 22), 2);
    EXPECT_EQ(dict.GetHomeCount(1), 3);
}

// Key 8 has home 1, but slot 1 holds key 1 and slot 2 holds key 2, so 8 lands in slot 3.
TEST(GDict, SearchStopsAfterTheKeysOfItsHome) {
    GDict<CountedKey, int> dict(0);
    dict.Put({1}, 0);
    dict.Put({2}, 0);
    dict.Put({8}, 0); // home 1, lands in slot 3
    int slot = -1;

    CountedKey::sHashes = CountedKey::sCompares = 0;
    EXPECT_LT(dict.GetIndex({4}, slot), 0); // home 4: free, no key of its own
    EXPECT_EQ(slot, 4);
    // One hash and no compares: a home with a count of zero ends the search at once.
    EXPECT_EQ(CountedKey::sHashes, 1);
    EXPECT_EQ(CountedKey::sCompares, 0);

    // Stored hashes tell the other keys apart: neither rehashed nor compared.
    CountedKey::sHashes = CountedKey::sCompares = 0;
    EXPECT_LT(dict.GetIndex({9}, slot), 0); // home 2: one key of its own, in slot 2
    EXPECT_EQ(slot, 4);
    EXPECT_EQ(CountedKey::sHashes, 1);
    EXPECT_EQ(CountedKey::sCompares, 0);

    CountedKey::sHashes = CountedKey::sCompares = 0;
    EXPECT_LT(dict.GetIndex({15}, slot), 0); // home 1: its keys in slots 1 and 3, slot 4 is not looked at
    EXPECT_EQ(slot, 4);
    EXPECT_EQ(CountedKey::sHashes, 1);
    EXPECT_EQ(CountedKey::sCompares, 0);

    CountedKey::sHashes = CountedKey::sCompares = 0;
    // Only the slot whose stored hash matches 8 is compared, and that compare finds the key.
    EXPECT_GE(dict.GetIndex({8}, slot), 0); // found in slot 3: one compare, of the key itself
    EXPECT_EQ(slot, 3);
    EXPECT_EQ(CountedKey::sHashes, 1);
    EXPECT_EQ(CountedKey::sCompares, 1);
}

// Keys 6, 13 and 20 all have home 6; the run goes past slot 6 and wraps to slots 0 and 1.
TEST(GDict, RunsWrapPastTheLastSlot) {
    GDict<int, int> dict(0);
    dict.Put(6, 1);
    dict.Put(13, 2);
    dict.Put(20, 3);
    EXPECT_EQ(SlotOf(dict, 6), 6);
    EXPECT_EQ(SlotOf(dict, 13), 0);
    EXPECT_EQ(SlotOf(dict, 20), 1);
    // Removing 13 frees slot 0 but does not move 20, which is still found in slot 1.
    dict.Remove(13);
    EXPECT_EQ(SlotOf(dict, 20), 1);
    int slot = -1;
    // Key 27 (home 6) would take the freed slot 0, the first free slot in its run.
    EXPECT_EQ(dict.GetIndex(27, slot), ~6);
    EXPECT_EQ(slot, 0);
    // Home 6 taken by a key of home 5 and every slot after it used: the free slot is found past the wrap.
    GDict<int, int> full(0);
    full.Put(5, 0);
    full.Put(12, 0);
    full.Put(0, 0);
    full.Put(1, 0);
    EXPECT_EQ(SlotOf(full, 12), 6);
    EXPECT_EQ(full.GetIndex(6, slot), ~6);
    EXPECT_EQ(slot, 2);
}

TEST(GDict, MatchesAReferenceMapThroughGrowthAndRemovals) {
    // The fixed seed keeps the sequence of puts and removes the same on every run.
    std::mt19937 random(7);
    GDict<int, int> dict;
    std::map<int, int> reference;
    for (int step = 0; step < 20000; ++step) {
        // Keys run from -1500 to 1499; negative ints hash as their unsigned bits, so they spread
        // like the others.
        const int key = static_cast<int>(random() % 3000) - 1500;
        if (random() % 3 == 0) {
            EXPECT_EQ(dict.Remove(key), reference.erase(key) == 1);
        } else {
            dict.Put(key, step);
            reference[key] = step;
        }
    }
    ASSERT_EQ(dict.GetCount(), static_cast<int>(reference.size()));
    EXPECT_EQ(SumOfHomeCounts(dict), dict.GetCount());
    // The range checked is wider than the range inserted, so absent keys on both sides must also
    // give -1.
    for (int key = -1600; key < 1600; ++key) {
        const int slot = SlotOf(dict, key);
        const auto found = reference.find(key);
        ASSERT_EQ(slot >= 0, found != reference.end()) << key;
        if (slot >= 0) {
            EXPECT_EQ(dict.GetValueAt(slot), found->second);
        }
    }
    // Walking the used slots must give back exactly the reference contents: no stale or duplicate
    // entries.
    std::map<int, int> walked;
    for (int slot = 0; slot < dict.GetAllocation(); ++slot) {
        if (dict.IsSlotUsed(slot))
            walked[dict.GetKeyAt(slot)] = dict.GetValueAt(slot);
    }
    EXPECT_EQ(walked, reference);
}

TEST(GDict, CopyAndAssignment) {
    GDict<int, std::string> a;
    for (int i = 0; i < 10; ++i)
        a.Put(i, std::to_string(i));
    // The copy is deep, so a later Put on a leaves b's value "3" as it was.
    GDict<int, std::string> b(a);
    a.Put(3, "three");
    EXPECT_EQ(b.GetValueAt(SlotOf(b, 3)), "3");
    b = a;
    EXPECT_EQ(b.GetValueAt(SlotOf(b, 3)), "three");
    // Assigning b to itself through a reference must keep all 10 entries.
    GDict<int, std::string>& self = b;
    b = self;
    EXPECT_EQ(b.GetCount(), 10);
    EXPECT_EQ(b.GetValueAt(SlotOf(b, 9)), "9");
    b.RemoveAll();
    EXPECT_EQ(b.GetCount(), 0);
    EXPECT_EQ(SumOfHomeCounts(b), 0);
    EXPECT_EQ(SlotOf(b, 9), -1);
    EXPECT_EQ(a.GetCount(), 10);
}

// Growth and copying must move entries with their constructors, not as raw bytes; otherwise a
// SelfRef's own pointer would be left aimed at its old place.
TEST(GDict, KeysAndValuesPointingIntoThemselvesSurviveRehash) {
    SelfRef::sAlive = 0;
    {
        GDict<SelfRef, SelfRef> dict;
        for (int i = 0; i < 200; ++i)
            dict.Put(SelfRef(i), SelfRef(-i));
        for (int i = 0; i < 200; i += 3)
            dict.Remove(SelfRef(i));
        GDict<SelfRef, SelfRef> copy(dict);
        for (const GDict<SelfRef, SelfRef>* d : {&dict, &copy}) {
            for (int slot = 0; slot < d->GetAllocation(); ++slot) {
                if (!d->IsSlotUsed(slot))
                    continue;
                EXPECT_TRUE(d->GetKeyAt(slot).Intact());
                EXPECT_TRUE(d->GetValueAt(slot).Intact());
                EXPECT_EQ(d->GetValueAt(slot).value, -d->GetKeyAt(slot).value);
            }
        }
        // Two live objects per stored entry (key and value): no extra copies survive, and none
        // were destroyed twice.
        EXPECT_EQ(SelfRef::sAlive, 2 * (dict.GetCount() + copy.GetCount()));
    }
    EXPECT_EQ(SelfRef::sAlive, 0);
}

TEST(GDict, FailedPutLeavesTheDictionaryAsItWas) {
    GDict<int, Fragile> dict(0);
    for (int i = 0; i < 4; ++i)
        dict.Put(i, Fragile(i));
    Fragile::sRefuse = true;
    // Four keys in 7 slots, so the fifth Put grows the table. The refused copy must leave the
    // count, the 7 slots and the home counts as they were.
    EXPECT_THROW(dict.Put(9, Fragile(9)), std::runtime_error);
    Fragile::sRefuse = false;
    EXPECT_EQ(dict.GetCount(), 4);
    EXPECT_EQ(dict.GetAllocation(), 7);
    EXPECT_EQ(SlotOf(dict, 9), -1);
    EXPECT_EQ(SumOfHomeCounts(dict), 4);
    Fragile::sRefuse = true;
    // A copy of the whole dictionary that fails partway throws and must destroy the entries it had
    // already copied.
    EXPECT_THROW((GDict<int, Fragile>(dict)), std::runtime_error); // and nothing leaks
    Fragile::sRefuse = false;
}

TEST(GDict, KeyKindsHashAsDocumented) {
    EXPECT_EQ(GDictHash<int>::Hash(-1), 0xffffffffu);
    EXPECT_EQ(GDictHash<unsigned short>::Hash(65535), 65535u);
    EXPECT_EQ(GDictHash<Colour>::Hash(Colour::cBlue), 10u);
    // Pointer keys keep only the low 32 bits of the address: 0x1234567890 hashes to 0x34567890.
    EXPECT_EQ(GDictHash<const void*>::Hash(reinterpret_cast<const void*>(uintptr_t{0x1234567890})), 0x34567890u);

    GDict<Colour, int> colours;
    colours.Put(Colour::cRed, 1);
    colours.Put(Colour::cBlue, 2);
    // An enum hashes by its underlying value: cRed is 3, and cBlue (10 mod 7 = 3) shares home 3,
    // so it goes to slot 4.
    EXPECT_EQ(SlotOf(colours, Colour::cRed), 3);
    EXPECT_EQ(SlotOf(colours, Colour::cBlue), 4); // home 3 as well

    GDict<Point, int> points;
    points.Put({1, 2}, 12);
    points.Put({2, 1}, 21);
    EXPECT_EQ(points.GetValueAt(SlotOf(points, Point{2, 1})), 21);

    int value = 0;
    GDict<int*, GPair<int, int>> pointers;
    pointers.Put(&value, GPair<int, int>(4, 5));
    EXPECT_TRUE(pointers.GetValueAt(SlotOf(pointers, &value)) == (GPair<int, int>(4, 5)));
}

namespace {

struct Entry {
    static int sDeleted;
    Entry(GDict<int, Entry*>* dict, int key) : mDict(dict), mKey(key) {}
    // The destructor removes its own key, so deleting an Entry runs Remove on the dictionary that
    // holds it.
    ~Entry() {
        ++sDeleted;
        if (mDict != nullptr)
            mDict->Remove(mKey);
    }
    GDict<int, Entry*>* mDict;
    int mKey;
};
int Entry::sDeleted = 0;

} // namespace

TEST(GDict, DeleteTakesTheKeyOutBeforeTheObjectGoes) {
    Entry::sDeleted = 0;
    GDict<int, Entry*> dict;
    for (int key = 0; key < 12; ++key)
        dict.Put(key, new Entry(&dict, key));
    // Delete takes the key out before deleting the Entry, so the destructor's Remove finds nothing
    // and the Entry is freed once. A second Delete of key 5 returns false and frees nothing.
    EXPECT_TRUE(dict.Delete(5));
    EXPECT_FALSE(dict.Delete(5));
    EXPECT_EQ(Entry::sDeleted, 1);
    EXPECT_EQ(dict.GetCount(), 11);
    // DeleteAll must cope with each destructor calling Remove during the walk; it still frees all
    // 12 Entries once each and leaves no home counts.
    dict.DeleteAll();
    EXPECT_EQ(Entry::sDeleted, 12);
    EXPECT_EQ(dict.GetCount(), 0);
    EXPECT_EQ(SumOfHomeCounts(dict), 0);
}
