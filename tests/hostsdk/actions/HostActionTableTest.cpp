/*
 * Tests the table of host actions: actions added by ID under a component, menu items and shortcuts
 * that may only attach to known actions, and a state list that holds one component's actions by
 * position and writes its changes back with Apply. Every test starts with actions 4 and 6 under
 * component 100, with 6 disabled at the start, and action 8 under component 200.
 */
#include "hostsdk/actions/HostActionTable.h"

#include "hostsdk/HostSdkTest.h"
#include "hostsdk/actions/HostActionStateList.h"

namespace {

using namespace hostsdktest;

// Builds an action named after its ID. By default it is enabled at the start.
HostAction Action(ActionID id, ClassID component, std::int32_t enabled = 1) {
    HostAction action;
    action.id = id;
    action.component = component;
    action.name = "Action " + std::to_string(id);
    action.enabledAtStart = enabled;
    return action;
}

class HostActionTableTest : public HostSdkTest {
protected:
    void SetUp() override {
        HostSdkTest::SetUp();
        // ASSERT in SetUp stops the test before its body runs if adding any of the three seed
        // actions fails.
        ASSERT_EQ(mTable.Add(Action(4, 100)), cSuccess);
        ASSERT_EQ(mTable.Add(Action(6, 100, 0)), cSuccess);
        ASSERT_EQ(mTable.Add(Action(8, 200)), cSuccess);
    }
    HostActionTable mTable;
};

TEST_F(HostActionTableTest, ActionsAreAddedOnceAndListedByComponentInOrder) {
    // A duplicate ID is refused even under another component, and the first entry is kept. The
    // component lists follow the order in which actions were added.
    EXPECT_EQ(mTable.Add(Action(4, 300)), cFailure);
    EXPECT_EQ(mTable.Find(4)->component, 100u);
    EXPECT_EQ(mTable.ActionsOf(100), (std::vector<ActionID>{4, 6}));
    EXPECT_TRUE(mTable.Find(4)->enabled);
    EXPECT_FALSE(mTable.Find(6)->enabled);
    EXPECT_FALSE(mTable.Has(5));
}

TEST_F(HostActionTableTest, MenuItemsNeedAKnownActionAndOneItemPerMenu) {
    // One action may appear once in each menu. A second item in the same menu is refused even with
    // a different number, and an unknown action is refused.
    EXPECT_EQ(mTable.AddMenuItem(4, {"Main:&File", 1301.0, 0}), cSuccess);
    EXPECT_EQ(mTable.AddMenuItem(4, {"Main:&File", 1302.0, 0}), cFailure);
    EXPECT_EQ(mTable.AddMenuItem(4, {"BookPanelPopup", 1101.0, 0}), cSuccess);
    EXPECT_EQ(mTable.AddMenuItem(5, {"Main:&File", 1.0, 0}), cFailure);
    EXPECT_EQ(mTable.MenuItemCount(), 2u);
}

TEST_F(HostActionTableTest, AShortcutAddedAgainIsNoChangeAndAnotherActionsShortcutIsRefused) {
    // Adding the same shortcut again to the same action succeeds without adding a second entry.
    // The same key and modifiers are refused for another action in the same context but allowed in
    // another context.
    const HostAction::Shortcut shortcut{"DefaultContext", 'E', 3};
    EXPECT_EQ(mTable.AddShortcut(4, shortcut), cSuccess);
    EXPECT_EQ(mTable.AddShortcut(4, shortcut), cSuccess);
    EXPECT_EQ(mTable.Find(4)->shortcuts.size(), 1u);
    EXPECT_EQ(mTable.AddShortcut(6, shortcut), cFailure);
    EXPECT_EQ(mTable.AddShortcut(6, {"TextContext", 'E', 3}), cSuccess);
    EXPECT_EQ(mTable.AddShortcut(5, {"DefaultContext", 'F', 0}), cFailure);
}

TEST_F(HostActionTableTest, TheStateListCarriesOneComponentsActionsAndWritesBackWhatItSet) {
    // Built from {4, 6}, so position 0 is action 4 and position 1 is action 6.
    HostActionStateList list(mTable, mTable.ActionsOf(100));
    ASSERT_EQ(list.Length(), 2);
    EXPECT_EQ(list.GetNthAction(1), 6u);
    list.SetNthActionState(0, IActionStateList::cDisabled);
    list.SetNthActionState(1, IActionStateList::cEnabled);
    list.SetNthActionName(1, "Export Book...");
    EXPECT_EQ(HostCallLog::Violations(), 0);
    // Outside the list: logged as broken rules, nothing changes.
    EXPECT_EQ(list.GetNthAction(2), 0u);
    list.SetNthActionState(-1, IActionStateList::cEnabled);
    list.SetNthActionName(2, "x");
    EXPECT_EQ(HostCallLog::Violations(), 3);
    // Apply writes only the two listed actions, disabling 4 and enabling and renaming 6; action 8
    // of the other component stays as it was.
    list.Apply(mTable);
    EXPECT_FALSE(mTable.Find(4)->enabled);
    EXPECT_TRUE(mTable.Find(6)->enabled);
    EXPECT_EQ(mTable.Find(6)->shownName, "Export Book...");
    EXPECT_TRUE(mTable.Find(8)->enabled);
}

}  // namespace
