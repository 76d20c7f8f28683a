/*
 * Tests GPrefChangeJournal, which records set, remove and remove-group changes and replays them
 * onto groups of key and value entries. Written reduces groups to what a file would hold, dropping
 * empty groups, so comparisons ignore empty groups left behind. A seeded generator builds random
 * base groups and change sequences. Replaying the journal onto the base must then match applying
 * each change directly. Other tests check that the journal keeps one entry per touched key, that
 * removing a group supersedes earlier sets in it, and that group and key names never run together.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "services/preferences/GPrefChangeJournal.h"
#include "support/FoundationStartup.h"
#include "support/PrefTestText.h"

using namespace preftest;

namespace {

using Change = GPrefChangeJournal::Change;
using Groups = GPrefChangeJournal::Groups;

// What a file would hold: the non-empty groups and their entries.
std::map<std::string, std::map<std::string, std::string>> Written(Groups const& groups) {
    std::map<std::string, std::map<std::string, std::string>> out;
    for (int slot = 0; slot < groups.GetAllocation(); ++slot) {
        // The dictionaries are slotted up to their allocation, so unused slots are skipped. Empty
        // groups are dropped as a file would drop them.
        if (!groups.IsSlotUsed(slot) || groups.GetValueAt(slot).GetCount() == 0)
            continue;
        auto& entries = out[S(groups.GetKeyAt(slot))];
        GPrefChangeJournal::Group const& group = groups.GetValueAt(slot);
        for (int i = 0; i < group.GetAllocation(); ++i)
            if (group.IsSlotUsed(i))
                entries[S(group.GetKeyAt(i))] = U8(group.GetValueAt(i));
    }
    return out;
}

// Each of 4 groups is skipped when random() % 3 is 0. Each of its 5 keys is set with a one-in-two
// chance to one of base0 to base9. The names match those RandomChange picks.
Groups RandomGroups(std::mt19937& random) {
    Groups groups;
    for (int g = 0; g < 4; ++g) {
        if (random() % 3 == 0)
            continue;
        GPrefChangeJournal::Group group;
        for (int k = 0; k < 5; ++k)
            if (random() % 2 == 0)
                group.Put(B("k" + std::to_string(k)), T("base" + std::to_string(random() % 10)));
        groups.Put(B("g" + std::to_string(g)), group);
    }
    return groups;
}

// Of ten outcomes, one removes a group, two remove a key and seven set a key. The value carries
// step, so every set is distinct, and replaying a superseded set would show in the result.
Change RandomChange(std::mt19937& random, int step) {
    GBuffer const group = B("g" + std::to_string(random() % 4));
    GBuffer const key = B("k" + std::to_string(random() % 5));
    switch (random() % 10) {
    case 0:
        return {Change::cRemoveGroup, group, GBuffer(), GString()};
    case 1:
    case 2:
        return {Change::cRemove, group, key, GString()};
    default:
        return {Change::cSet, group, key, T("v" + std::to_string(step))};
    }
}

class PrefChangeJournal : public ::testing::Test {
protected:
    void SetUp() override { StartFoundation(); }
};

}  // namespace

// Replaying the journal onto any groups writes the same file as every change applied in turn,
// however the changes superseded one another.
TEST_F(PrefChangeJournal, ReplayMatchesEveryChangeAppliedInTurn) {
    // Seed 7 makes every round reproducible, and a failure names its round.
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        Groups const base = RandomGroups(random);
        Groups direct = base;
        GPrefChangeJournal journal;
        const int changes = 1 + static_cast<int>(random() % 200);
        for (int step = 0; step < changes; ++step) {
            Change change = RandomChange(random, step);
            GPrefChangeJournal::Apply(change, direct);
            journal.Add(change);
        }
        Groups replayed = base;
        journal.ApplyTo(replayed);
        ASSERT_EQ(Written(replayed), Written(direct)) << "round " << round;
        // 4 groups by 5 keys allow 20 key entries, plus one per group removal, giving 24.
        EXPECT_LE(journal.GetCount(), 4 * 5 + 4);
    }
}

TEST_F(PrefChangeJournal, StaysAsLargeAsTheKeysTouched) {
    GPrefChangeJournal journal;
    for (int i = 0; i < 100000; ++i)
        journal.Add({Change::cSet, B("Window"), B(i % 2 ? "x" : "y"), T(std::to_string(i))});
    EXPECT_EQ(journal.GetCount(), 2);
    journal.Add({Change::cRemoveGroup, B("Window"), GBuffer(), GString()});
    // The group removal replaces both set entries with a single one.
    EXPECT_EQ(journal.GetCount(), 1);
    Groups groups;
    GPrefChangeJournal::Group window;
    window.Put(B("other"), T("theirs"));
    groups.Put(B("Window"), window);
    journal.ApplyTo(groups);
    // Replay removes the whole group, including "other", which the journal never touched.
    EXPECT_EQ(groups.GetCount(), 0);
    journal.Clear();
    EXPECT_TRUE(journal.IsEmpty());
}

TEST_F(PrefChangeJournal, KeysThatRunTogetherStayApart) {
    GPrefChangeJournal journal;
    journal.Add({Change::cSet, B("ab"), B("c"), T("1")});
    journal.Add({Change::cSet, B("a"), B("bc"), T("2")});
    // "ab"+"c" and "a"+"bc" would both read "abc" if joined. Two entries show they stay separate.
    EXPECT_EQ(journal.GetCount(), 2);
    Groups groups;
    journal.ApplyTo(groups);
    EXPECT_EQ(Written(groups).at("ab").at("c"), "1");
    EXPECT_EQ(Written(groups).at("a").at("bc"), "2");
}
