#pragma once
// How the host writes values into its log and its report.
#include <cstddef>
#include <cstdint>
#include <string>

class PMString;

// "0x" and the upper-case hexadecimal digits of `id`.
std::string HostHex(std::uint32_t id);
// The text in double quotes, as UTF-8.
std::string HostQuote(const PMString& text);
// The count and the noun, plural unless the count is one: "1 page", "3 pages".
std::string HostCount(std::size_t count, const std::string& noun);
