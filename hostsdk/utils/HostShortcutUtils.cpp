/*
 * Parses a shortcut text with ShortcutText, after logging the quoted text on entry.
 */
#include "hostsdk/utils/HostShortcutUtils.h"

#include "hostsdk/actions/ShortcutText.h"
#include "hostsdk/trace/HostCallLog.h"
#include "hostsdk/trace/HostText.h"

ErrorCode HostShortcutUtils::ParseShortcutString(const PMString& text, VirtualKey* key, std::int16_t* modifiers,
                                                 bool16* functionKey) const {
    if (HostCallLog::Enter("IShortcutUtils::ParseShortcutString", HostQuote(text)))
        return cFailure;
    // Results go into locals first, so on failure the caller's outputs stay as they were, and each
    // null output pointer is skipped.
    VirtualKey parsedKey = 0;
    std::int16_t parsedModifiers = 0;
    bool parsedFunction = false;
    if (!ShortcutText::Parse(text.GetUTF8String(), parsedKey, parsedModifiers, parsedFunction))
        return cFailure;
    if (key != nullptr)
        *key = parsedKey;
    if (modifiers != nullptr)
        *modifiers = parsedModifiers;
    if (functionKey != nullptr)
        *functionKey = parsedFunction;
    return cSuccess;
}
