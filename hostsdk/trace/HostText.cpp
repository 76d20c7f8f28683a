/*
 * Formats IDs, quoted strings and counted nouns for the log and report.
 */
#include "hostsdk/trace/HostText.h"

#include <cstdio>

#include "hostsdk/base/PMString.h"

std::string HostHex(std::uint32_t id) {
    // Sixteen bytes hold "0x", at most eight hex digits of a 32-bit ID and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(id));
    return text;
}

std::string HostQuote(const PMString& text) { return "\"" + text.GetUTF8String() + "\""; }

std::string HostCount(std::size_t count, const std::string& noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}
