/*
 * Tests the parsing of shortcut text into a key, modifier bits and a function-key flag, and the
 * formatting back into text. The expected texts show that modifiers are accepted in any order and
 * case, that letters are uppercased, and that Format writes the modifiers in the fixed order Cmd,
 * Ctrl, Opt, Shift. F1 to F15 become cFunctionKeyBase plus the number.
 */
#include "hostsdk/actions/ShortcutText.h"

#include <gtest/gtest.h>

namespace {

TEST(ShortcutTextTest, ParsesModifiersInAnyOrderAndCase) {
    struct Case {
        const char* text;
        VirtualKey key;
        std::int16_t modifiers;
        bool functionKey;
        const char* shown;
    };
    // With all four modifiers, the bits add up to 15. A comma is accepted as a key.
    const Case cases[] = {
        {"Opt+Shift+E", 'E', ShortcutText::cOption | ShortcutText::cShift, false, "Opt+Shift+E"},
        {"shift+opt+b", 'B', ShortcutText::cOption | ShortcutText::cShift, false, "Opt+Shift+B"},
        {"Shift+Ctrl+Opt+Cmd+1", '1', 15, false, "Cmd+Ctrl+Opt+Shift+1"},
        {"Cmd+F5", ShortcutText::cFunctionKeyBase + 5, ShortcutText::cCommand, true, "Cmd+F5"},
        {"F15", ShortcutText::cFunctionKeyBase + 15, 0, true, "F15"},
        {"Ctrl+,", ',', ShortcutText::cControl, false, "Ctrl+,"},
    };
    for (const Case& c : cases) {
        VirtualKey key = 0;
        std::int16_t modifiers = 0;
        bool functionKey = false;
        ASSERT_TRUE(ShortcutText::Parse(c.text, key, modifiers, functionKey)) << c.text;
        EXPECT_EQ(key, c.key) << c.text;
        EXPECT_EQ(modifiers, c.modifiers) << c.text;
        EXPECT_EQ(functionKey, c.functionKey) << c.text;
        EXPECT_EQ(ShortcutText::Format(key, modifiers), c.shown);
    }
}

TEST(ShortcutTextTest, RejectsWhatIsNoShortcutAndLeavesTheOutputs) {
    // The rejected texts cover an empty text, a missing key, an unknown modifier, a key of two
    // characters, F numbers outside 1 to 15 or with a leading zero, a plus sign or a space as the
    // key, a leading plus sign, and a multibyte key.
    for (const char* text : {"", "Opt+", "Hyper+E", "Opt+EE", "F0", "F16", "F05", "Opt++", "+E", "Opt+ ", "Opt+\xC3\x84"}) {
        // The outputs are preset to values that Parse would not produce, to show that a failed
        // parse writes none of them.
        VirtualKey key = 9;
        std::int16_t modifiers = 9;
        bool functionKey = true;
        EXPECT_FALSE(ShortcutText::Parse(text, key, modifiers, functionKey)) << text;
        EXPECT_EQ(key, 9u);
        EXPECT_EQ(modifiers, 9);
        EXPECT_TRUE(functionKey);
    }
}

}  // namespace
