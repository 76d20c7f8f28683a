#include "hostsdk/files/HostFilePath.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST(HostFilePathTest, PathsAreCleanedByTheirBytesAsTheHostTakesThem) {
    const struct {
        const char* path;
        const char* clean;
    } cases[] = {
            {"/a/./b/../c/", "/a/c"},   {"/a//b", "/a/b"},   {"/..", "/"},         {"/../a", "/a"},
            {"a/../..", ".."},          {"./a", "a"},        {"", "."},            {"/", "/"},
            {"/caf\xE9/./x", "/caf\xE9/x"},  // bytes that are not UTF-8 stay as they are
            {"/a/b\n/..", "/a"},             // a newline is a byte of a name like any other
    };
    for (const auto& c : cases)
        EXPECT_EQ(HostFilePath::Clean(c.path), c.clean) << c.path;
    EXPECT_EQ(HostFilePath::FromFolderOf("/docs/caf\xE9/book.json", "ch/../Cover.json"), "/docs/caf\xE9/Cover.json");
    EXPECT_EQ(HostFilePath::FromFolderOf("/docs/book.json", "/abs/./x.json"), "/abs/x.json");
    char folder[4096];
    ASSERT_NE(getcwd(folder, sizeof folder), nullptr);
    EXPECT_EQ(HostFilePath::FromFolderOf("u\xFF.json", "u\xFF.json"), std::string(folder) + "/u\xFF.json");
    EXPECT_EQ(HostFilePath::Leaf("/a/b\xFF\n"), "b\xFF\n");
}

// A name is shown whole, as text: what is not UTF-8 shows as \xHH, byte by byte, and is never
// replaced by U+FFFD, which would make two names look alike.
TEST(HostFilePathTest, WhatIsNotUtf8IsShownEscapedByteByByte) {
    const struct {
        std::string path;
        const char* shown;
    } cases[] = {
            {"/caf\xC3\xA9/\xE2\x82\xAC \xF0\x9F\x98\x80", "/caf\xC3\xA9/\xE2\x82\xAC \xF0\x9F\x98\x80"},
            {"u\xFF.json", "u\\xFF.json"},
            {"caf\xE9", "caf\\xE9"},
            {"\xC0\xAF", "\\xC0\\xAF"},          // an overlong "/"
            {"\xED\xA0\x80", "\\xED\\xA0\\x80"},  // a surrogate
            {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // past U+10FFFF
            {"\xE2\x82", "\\xE2\\x82"},          // cut short
            {"\xEF\xBF\xBD", "\xEF\xBF\xBD"},    // U+FFFD itself is a character
    };
    for (const auto& c : cases)
        EXPECT_EQ(HostFilePath::Shown(c.path), std::string(c.shown)) << c.shown;
}

}  // namespace
