#pragma once
// Checks that a text is JSON as the standard writes it (RFC 8259), before a reader that forgives
// more sees it: Qt's reader takes unknown escapes ("\q" as "q"), control characters inside texts
// and bytes that are not UTF-8, which would then reach names and files unseen.
//
// Refused: anything but one value with blanks (space, tab, line feed, carriage return) around
// it; comments, single quotes, names without quotes, trailing commas; numbers with a leading "+"
// or zero, without digits after "." or in the exponent, NaN and Infinity; texts holding a control
// character (U+0000 to U+001F) unescaped, an escape other than \" \\ \/ \b \f \n \r \t \uXXXX, a
// \u escape of half a character (a surrogate without its other half) or bytes that are not UTF-8.
// Refused too, though the standard leaves it to the reader: an object that gives a name twice
// (compared after unescaping, so "a" and "\u0061" are one name), which Qt's reader would take
// with its last value, losing the first unseen. The nesting has no limit of its own: it is
// checked without recursion.
#include <cstddef>
#include <string>
#include <string_view>

class HostJsonSyntax {
public:
    // Why `text` is not JSON, with `offset` the byte where that shows; empty when it is JSON.
    static std::string Fault(std::string_view text, std::size_t& offset);
    // Where the value of the member `name` (compared after unescaping) of the outermost object of
    // `text` lies, from `begin` up to `end`; false when `text` is no JSON or has no such member.
    static bool Member(std::string_view text, const std::string& name, std::size_t& begin, std::size_t& end);
    // The length of the UTF-8 character at `at` (1 for ASCII), 0 when the bytes there are none:
    // a stray continuation byte, an overlong form, a surrogate, one above U+10FFFF, or one cut
    // short. `at` is inside `text`.
    static std::size_t Utf8Length(std::string_view text, std::size_t at);
};
