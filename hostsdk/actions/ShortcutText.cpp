/*
 * Converts between shortcut text such as "Cmd+Shift+S" and a key with modifier bits. Parse splits
 * the text on '+'. Every part but the last must name a modifier, case-insensitively, and the last
 * part must be a key. Format writes the set modifiers in cModifiers order, then the key: F1 to F15
 * as "F" and a number, a printable character as itself, and any other key as "#" and its decimal
 * value.
 */
#include "hostsdk/actions/ShortcutText.h"

#include <cctype>
#include <vector>

namespace {

struct ModifierName {
    const char* name;
    std::int16_t bit;
};

// In the order the host shows them.
const ModifierName cModifiers[] = {{"Cmd", ShortcutText::cCommand},
                                   {"Ctrl", ShortcutText::cControl},
                                   {"Opt", ShortcutText::cOption},
                                   {"Shift", ShortcutText::cShift}};

// Compares whole words regardless of case. "cmd" matches "Cmd", but "Cm" and "Cmds" do not,
// because both strings must end together.
bool SameText(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && b[i] == '\0';
}

// Empty parts are kept: "" gives {""} and "Cmd++" gives {"Cmd", "", ""}. An empty part matches no
// modifier and no key, so such text fails to parse.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type plus = text.find('+', start);
        parts.push_back(text.substr(start, plus - start));
        if (plus == std::string::npos)
            return parts;
        start = plus + 1;
    }
}

// The key of the last part: a printable character or F1..F15.
bool ParseKey(const std::string& part, VirtualKey& key, bool& functionKey) {
    // A single printable character other than space is a key and is uppercased, so "a" gives 'A'.
    // A lone "F" also lands here, as the letter F.
    if (part.size() == 1 && part[0] > ' ' && part[0] < 0x7F) {
        key = static_cast<VirtualKey>(std::toupper(static_cast<unsigned char>(part[0])));
        functionKey = false;
        return true;
    }
    if (part.size() < 2 || part.size() > 3 || (part[0] != 'F' && part[0] != 'f'))
        return false;
    int number = 0;
    for (std::size_t i = 1; i < part.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(part[i])))
            return false;
        number = number * 10 + (part[i] - '0');
    }
    // Only F1 to F15 are accepted, with no leading zero. "F7" gives cFunctionKeyBase+7, while
    // "F0", "F07" and "F16" are rejected.
    if (number < 1 || number > 15 || part[1] == '0')
        return false;
    key = ShortcutText::cFunctionKeyBase + static_cast<VirtualKey>(number);
    functionKey = true;
    return true;
}

}  // namespace

bool ShortcutText::Parse(const std::string& text, VirtualKey& key, std::int16_t& modifiers, bool& functionKey) {
    const std::vector<std::string> parts = Split(text);
    std::int16_t bits = 0;
    // A repeated modifier only sets its bit again, so "Shift+Shift+A" is Shift with A.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        bool known = false;
        for (const ModifierName& modifier : cModifiers)
            if (SameText(parts[i], modifier.name)) {
                bits = static_cast<std::int16_t>(bits | modifier.bit);
                known = true;
            }
        if (!known)
            return false;
    }
    VirtualKey parsedKey = 0;
    bool parsedFunction = false;
    if (!ParseKey(parts.back(), parsedKey, parsedFunction))
        return false;
    // The outputs are written only after every part has parsed, so a failed parse leaves the
    // caller's values untouched.
    key = parsedKey;
    modifiers = bits;
    functionKey = parsedFunction;
    return true;
}

std::string ShortcutText::Format(VirtualKey key, std::int16_t modifiers) {
    std::string text;
    for (const ModifierName& modifier : cModifiers)
        if ((modifiers & modifier.bit) != 0)
            text += std::string(modifier.name) + "+";
    // The range starts just above cFunctionKeyBase, which matches the F1 to F15 codes that
    // ParseKey produces.
    if (key > cFunctionKeyBase && key <= cFunctionKeyBase + 15)
        return text + "F" + std::to_string(key - cFunctionKeyBase);
    if (key > ' ' && key < 0x7F)
        return text + static_cast<char>(key);
    // A key that is neither printable nor a function key, such as space (32), is written as "#32".
    return text + "#" + std::to_string(key);
}
