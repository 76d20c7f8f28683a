#include <gtest/gtest.h>

#include <string>

#include "core/streams/GMemoryOutStream.h"
#include "services/preferences/GPrefMemoryModule.h"
#include "services/preferences/GPrefModule.h"
#include "support/FoundationStartup.h"
#include "support/PrefTestText.h"

using namespace preftest;

namespace {

// A module with no store of its own, counting the reads and writes the base asks for, and
// opening the journal for tests.
class CountingModule : public GPrefModule {
public:
    CountingModule() : GPrefModule(nullptr) {}
    void ReadDict() override {
        ++mReads;
        ClearForRead();
    }
    void WriteDict() override {
        ++mWrites;
        SetDirty(false);
        ClearOwnChanges();
    }
    void Replay(Groups& groups) const { ApplyOwnChanges(groups); }
    bool Journaled() const { return HasOwnChanges(); }
    int mReads = 0;
    int mWrites = 0;
};

class PrefModule : public ::testing::Test {
protected:
    void SetUp() override { StartFoundation(); }
    CountingModule mModule;
};

std::string Text(GPrefModule const& module) {
    GBuffer bytes;
    {
        GMemoryOutStream out(bytes);
        module.GetPrefsDataToStream(out, UTF8());
    }
    return S(bytes);
}

}  // namespace

TEST_F(PrefModule, MissingGroupOrKeyReadsEmpty) {
    EXPECT_FALSE(mModule.Has(B("G"), B("k")));
    EXPECT_TRUE(mModule.Get(B("G"), B("k")).IsEmpty());
    mModule.Set(B("G"), B("k"), T("v"));
    EXPECT_TRUE(mModule.Has(B("G"), B("k")));
    EXPECT_FALSE(mModule.Has(B("G"), B("other")));
    EXPECT_EQ(U8(mModule.Get(B("G"), B("k"))), "v");
    mModule.Set(B("G"), B("k"), T("w"));
    EXPECT_EQ(U8(mModule.Get(B("G"), B("k"))), "w");
}

TEST_F(PrefModule, EveryChangeMarksDirtyRemoveOfMissingKeyToo) {
    EXPECT_FALSE(mModule.IsDirty());
    mModule.Remove(B("G"), B("nothing"));
    EXPECT_TRUE(mModule.IsDirty());
    mModule.FlushPrefs();
    EXPECT_EQ(mModule.mWrites, 1);
    EXPECT_FALSE(mModule.IsDirty());
    mModule.RemoveGroup(B("none"));
    EXPECT_TRUE(mModule.IsDirty());
    mModule.Refresh();
    EXPECT_EQ(mModule.mReads, 1);
    EXPECT_FALSE(mModule.IsDirty());
}

TEST_F(PrefModule, RemoveKeepsTheEmptyGroupRemoveGroupDropsIt) {
    mModule.Set(B("G"), B("k"), T("v"));
    mModule.Remove(B("G"), B("k"));
    GTable<GBuffer> names;
    mModule.GetGroupNames(names);
    ASSERT_EQ(names.GetCount(), 1);
    EXPECT_EQ(S(names[0]), "G");
    mModule.RemoveGroup(B("G"));
    names.Resize(0);
    mModule.GetGroupNames(names);
    EXPECT_EQ(names.GetCount(), 0);
}

TEST_F(PrefModule, GroupPreferencesInBothForms) {
    mModule.Set(B("G"), B("a"), T("1"));
    mModule.Set(B("G"), B("b"), T("2"));
    GTable<GBuffer> keys;
    keys.AddItem(B("kept"));
    mModule.GetGroupPreferences(B("G"), keys);
    EXPECT_EQ(keys.GetCount(), 3);  // appended
    mModule.GetGroupPreferences(B("missing"), keys);
    EXPECT_EQ(keys.GetCount(), 3);
    GPrefModule::Group entries;
    entries.Put(B("stale"), T("x"));
    mModule.GetGroupPreferences(B("G"), entries);
    EXPECT_EQ(entries.GetCount(), 2);
    mModule.GetGroupPreferences(B("missing"), entries);
    EXPECT_EQ(entries.GetCount(), 0);
}

TEST_F(PrefModule, UpdateWithCopiesEverythingAndMarksDirty) {
    GPrefMemoryModule other;
    other.Set(B("A"), B("x"), T("1"));
    other.Set(B("B"), B("y"), T("2"));
    mModule.Set(B("A"), B("x"), T("old"));
    mModule.Set(B("A"), B("z"), T("mine"));
    mModule.FlushPrefs();
    mModule.UpdateWith(&other);
    EXPECT_TRUE(mModule.IsDirty());
    EXPECT_EQ(U8(mModule.Get(B("A"), B("x"))), "1");
    EXPECT_EQ(U8(mModule.Get(B("A"), B("z"))), "mine");
    EXPECT_EQ(U8(mModule.Get(B("B"), B("y"))), "2");
    CountingModule clean;
    GPrefMemoryModule empty;
    clean.UpdateWith(&empty);
    EXPECT_FALSE(clean.IsDirty());
}

TEST_F(PrefModule, RolledBackTransactionRestoresGroupsAndDirtyFlag) {
    mModule.Set(B("G"), B("k"), T("before"));
    mModule.FlushPrefs();
    mModule.StartUsingTempModule();
    mModule.Set(B("G"), B("k"), T("during"));
    mModule.Set(B("H"), B("n"), T("new"));
    mModule.RemoveGroup(B("G"));
    mModule.EndUsingTempModule(false);
    EXPECT_EQ(U8(mModule.Get(B("G"), B("k"))), "before");
    EXPECT_FALSE(mModule.Has(B("H"), B("n")));
    EXPECT_FALSE(mModule.IsDirty());
    EXPECT_FALSE(mModule.Journaled());
}

TEST_F(PrefModule, SetIgnoreTempSurvivesRollBack) {
    mModule.Set(B("G"), B("k"), T("before"));
    mModule.FlushPrefs();
    mModule.StartUsingTempModule();
    mModule.Set(B("G"), B("k"), T("during"));
    mModule.SetIgnoreTemp(B("G"), B("sticky"), T("kept"));
    mModule.EndUsingTempModule(false);
    EXPECT_EQ(U8(mModule.Get(B("G"), B("k"))), "before");
    EXPECT_EQ(U8(mModule.Get(B("G"), B("sticky"))), "kept");
    EXPECT_TRUE(mModule.IsDirty());
    // The journal holds the sticky value and not the rolled-back one.
    GPrefModule::Groups fresh;
    mModule.Replay(fresh);
    EXPECT_EQ(fresh.GetCount(), 1);
    int slot = 0;
    ASSERT_TRUE(fresh.GetExistingIndex(B("G"), slot));
    EXPECT_EQ(fresh.GetValueAt(slot).GetCount(), 1);
}

TEST_F(PrefModule, NestedTransactionsOnlyOutermostEndActsOneKeepKeeps) {
    struct Case {
        bool inner;
        bool outer;
        bool kept;
    } const cases[] = {{false, false, false}, {true, false, true}, {false, true, true}, {true, true, true}};
    for (Case const& c : cases) {
        CountingModule module;
        module.StartUsingTempModule();
        module.StartUsingTempModule();
        module.Set(B("G"), B("k"), T("v"));
        module.EndUsingTempModule(c.inner);
        EXPECT_TRUE(module.Has(B("G"), B("k"))) << "inner end must not act";
        module.EndUsingTempModule(c.outer);
        EXPECT_EQ(module.Has(B("G"), B("k")), c.kept) << c.inner << c.outer;
        EXPECT_EQ(module.IsDirty(), c.kept);
    }
}

TEST_F(PrefModule, UnbalancedEndChangesNothing) {
    mModule.Set(B("G"), B("k"), T("v"));
    mModule.EndUsingTempModule(false);
    EXPECT_TRUE(mModule.Has(B("G"), B("k")));
    EXPECT_FALSE(mModule.IsInTransaction());
}

TEST_F(PrefModule, JournalReplaysOwnChangesInOrderOntoFreshGroups) {
    mModule.Set(B("A"), B("k"), T("1"));
    mModule.Set(B("A"), B("k"), T("2"));
    mModule.Remove(B("B"), B("gone"));
    mModule.RemoveGroup(B("C"));
    mModule.Set(B("C"), B("again"), T("3"));
    GPrefModule::Groups others;
    GPrefModule::Group b;
    b.Put(B("gone"), T("x"));
    b.Put(B("theirs"), T("y"));
    others.Put(B("B"), b);
    GPrefModule::Group c;
    c.Put(B("old"), T("z"));
    others.Put(B("C"), c);
    others.Put(B("D"), c);
    mModule.Replay(others);
    auto value = [&](char const* g, char const* k) -> std::string {
        int slot = 0, keySlot = 0;
        if (!others.GetExistingIndex(B(g), slot) || !others.GetValueAt(slot).GetExistingIndex(B(k), keySlot))
            return "<none>";
        return U8(others.GetValueAt(slot).GetValueAt(keySlot));
    };
    EXPECT_EQ(value("A", "k"), "2");
    EXPECT_EQ(value("B", "gone"), "<none>");
    EXPECT_EQ(value("B", "theirs"), "y");
    EXPECT_EQ(value("C", "old"), "<none>");
    EXPECT_EQ(value("C", "again"), "3");
    EXPECT_EQ(value("D", "old"), "z");
    mModule.FlushPrefs();
    EXPECT_FALSE(mModule.Journaled());
    mModule.Set(B("A"), B("k"), T("1"));
    mModule.Refresh();
    EXPECT_FALSE(mModule.Journaled());
}

TEST_F(PrefModule, WriterSkipsEmptyGroupsAndEscapes) {
    mModule.Set(B("A"), B("k"), T("tab\there \"q\" back\\slash it's\r\nline"));
    mModule.Set(B("B"), B("x"), T("y"));
    mModule.Remove(B("B"), B("x"));
    EXPECT_EQ(Text(mModule),
              "#BEGINPREFS\r\r\"A\"\r#BEGINDICT\r\"k\" \"tab\\there \\\"q\\\" back\\\\slash it's\\nline\"\r#ENDDICT\r"
              "\r#ENDPREFS\r");
    CountingModule empty;
    EXPECT_EQ(Text(empty), "#BEGINPREFS\r\r#ENDPREFS\r");
}

TEST_F(PrefModule, WriterReportsTextsTheEncodingCannotHold) {
    GBuffer bytes;
    GMemoryOutStream out(bytes);
    mModule.Set(B("G"), B("k"), T("plain"));
    EXPECT_TRUE(mModule.GetPrefsDataToStream(out, MacRoman()));
    mModule.Set(B("G"), B("k"), T("\xE6\x97\xA5"));  // not in Mac Roman
    EXPECT_FALSE(mModule.GetPrefsDataToStream(out, MacRoman()));
}
