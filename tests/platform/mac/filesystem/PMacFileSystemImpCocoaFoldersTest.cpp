// Special folders under a sandboxed HOME and XDG_*; the trash; the current folder; listings.
#include <unistd.h>

#include <vector>

#include "PMacFileSystemImpCocoaTestSupport.h"
#include "support/ScopedEnvironment.h"

namespace {

// Packs a four-character code big-endian, with the first character in the top byte, so "temp"
// gives 0x74656D70. The uint8_t casts stop bytes above 0x7F from sign-extending.
constexpr uint32_t Code(const char (&code)[5]) {
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) | (uint32_t(uint8_t(code[2])) << 8) |
           uint32_t(uint8_t(code[3]));
}

// Points HOME, the XDG base folders, TMPDIR and TROVEL_LOCAL_DOMAIN into the test folder, and
// clears the XDG desktop and documents variables. Every special folder then resolves inside the
// sandbox.
class PMacFileSystemImpCocoaSpecialFoldersTest : public PMacFileSystemImpCocoaTest {
protected:
    void SetUp() override {
        mEnvironment.Set("HOME", (*this)("home"));
        mEnvironment.Set("XDG_CONFIG_HOME", (*this)("config"));
        mEnvironment.Set("XDG_DATA_HOME", (*this)("data"));
        mEnvironment.Set("TMPDIR", (*this)("tmp"));
        mEnvironment.Set("TROVEL_LOCAL_DOMAIN", (*this)("machine"));
        mEnvironment.Unset("XDG_DESKTOP_DIR");
        mEnvironment.Unset("XDG_DOCUMENTS_DIR");
    }

    // Looks up a folder by domain and code and returns it as a std::string. With create set,
    // GetSpecialFolder is also asked to make the folder.
    std::string Folder(int16_t domain, const char (&code)[5], bool create) {
        GString out;
        FS::GetSpecialFolder(domain, Code(code), out, create);
        return S(out);
    }

    ScopedEnvironment mEnvironment;
};

// Each row must give the same folder with create false and with create true. The false call must
// not change whether the folder exists. After the true call the folder must exist when made is
// set. Home, temp and the system folder are only reported.
TEST_F(PMacFileSystemImpCocoaSpecialFoldersTest, EachKindAndDomainHasItsFolder) {
    const struct {
        int16_t domain;
        const char* code;
        std::string folder;
        bool made;
    } cases[] = {
        {FS::cUserDomain, "cusr", (*this)("home"), false},
        {FS::cUserDomain, "temp", (*this)("tmp"), false},
        {FS::cUserDomain, "pref", (*this)("config"), true},
        {FS::cUserDomain, "asup", (*this)("data"), true},
        {FS::cUserDomain, "apps", (*this)("data/applications"), true},
        {FS::cUserDomain, "desk", (*this)("home/Desktop"), true},
        {FS::cUserDomain, "docs", (*this)("home/Documents"), true},
        {FS::cUserDomain, "trsh", (*this)("data/Trash"), true},
        {FS::cUserDomain, "macs", "/System/", false},
        {FS::cLocalDomain, "macs", "/System/", false},
        {FS::cLocalDomain, "temp", (*this)("tmp"), false},
        {FS::cLocalDomain, "cusr", (*this)("home"), false},
        {FS::cLocalDomain, "pref", (*this)("machine/config"), true},
        {FS::cLocalDomain, "asup", (*this)("machine/data"), true},
        {FS::cLocalDomain, "apps", (*this)("machine/applications"), true},
    };
    for (const auto& c : cases) {
        // The literal is copied into a zeroed five-char array so that Folder's reference-to-array
        // parameter accepts it.
        char code[5] = {};
        std::memcpy(code, c.code, 4);
        const bool before = Exists(c.folder);
        EXPECT_EQ(Folder(c.domain, code, false), c.folder) << c.code;
        EXPECT_EQ(Exists(c.folder), before) << c.code;
        EXPECT_EQ(Folder(c.domain, code, true), c.folder) << c.code;
        EXPECT_EQ(Exists(c.folder), c.made || before) << c.code;
    }
    // Looking up the trash with create also makes its files and info subfolders.
    EXPECT_TRUE(Exists((*this)("data/Trash/files")));
    EXPECT_TRUE(Exists((*this)("data/Trash/info")));
    struct stat info {};
    ASSERT_EQ(stat((*this)("config").c_str(), &info), 0);
    // The config folder that the lookup made has permission bits 0700.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(PMacFileSystemImpCocoaSpecialFoldersTest, BadDomainsAndKindsThrow) {
    GString out;
    // Domains -32766 and 0 are refused with 40276, and an unknown code with 40277.
    EXPECT_EQ(ThrownID([&] { FS::GetSpecialFolder(-32766, Code("pref"), out, false); }), 40276);
    EXPECT_EQ(ThrownID([&] { FS::GetSpecialFolder(0, Code("cusr"), out, false); }), 40276);
    EXPECT_EQ(ThrownID([&] { FS::GetSpecialFolder(FS::cUserDomain, Code("xxxx"), out, false); }), 40277);
    // The machine-wide domain has no desktop, documents or trash.
    for (auto code : {Code("desk"), Code("docs"), Code("trsh")})
        EXPECT_EQ(ThrownID([&] { FS::GetSpecialFolder(FS::cLocalDomain, code, out, false); }), 40275);
    // A folder that cannot be made.
    WriteFile((*this)("data"), "a file in the way");
    EXPECT_EQ(ThrownID([&] { FS::GetSpecialFolder(FS::cUserDomain, Code("asup"), out, true); }), 40275);
}

// desk comes from user-dirs.dirs with $HOME expanded. That file's relative documents entry is
// ignored, and the XDG_DOCUMENTS_DIR variable wins.
TEST_F(PMacFileSystemImpCocoaSpecialFoldersTest, UserFoldersComeFromUserDirsThenTheEnvironment) {
    mkdir((*this)("config").c_str(), 0700);
    WriteFile((*this)("config/user-dirs.dirs"),
              "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\nXDG_MUSIC_DIR=\"$HOME/Musique\"\n"
              "XDG_DOCUMENTS_DIR=\"relative/ignored\"\n");
    mEnvironment.Set("XDG_DOCUMENTS_DIR", (*this)("docs-from-env"));
    EXPECT_EQ(Folder(FS::cUserDomain, "desk", false), (*this)("home/Bureau"));
    EXPECT_EQ(Folder(FS::cUserDomain, "docs", false), (*this)("docs-from-env"));
}

// Relative or empty values fall back: config to HOME/.config, data to HOME/.local/share, and temp
// to /tmp.
TEST_F(PMacFileSystemImpCocoaSpecialFoldersTest, RelativeOrEmptyVariablesCountAsUnset) {
    mEnvironment.Set("XDG_CONFIG_HOME", "relative/config");
    mEnvironment.Set("XDG_DATA_HOME", "");
    mEnvironment.Set("TMPDIR", "tmp");
    EXPECT_EQ(Folder(FS::cUserDomain, "pref", false), (*this)("home/.config"));
    EXPECT_EQ(Folder(FS::cUserDomain, "asup", false), (*this)("home/.local/share"));
    EXPECT_EQ(Folder(FS::cUserDomain, "temp", false), "/tmp");
}

// The first trashed doc.txt keeps its name and gets an info file. The second one gets the suffix
// .2, and the first trashed copy stays untouched.
TEST_F(PMacFileSystemImpCocoaSpecialFoldersTest, MoveObjectToTrashKeepsEveryItemUnderItsOwnName) {
    WriteFile((*this)("doc.txt"), "one");
    GString trashed;
    FS::MoveObjectToTrash(G((*this)("doc.txt")), trashed);
    EXPECT_EQ(S(trashed), (*this)("data/Trash/files/doc.txt"));
    EXPECT_EQ(ReadFile((*this)("data/Trash/files/doc.txt")), "one");
    EXPECT_FALSE(Exists((*this)("doc.txt")));
    const std::string info = ReadFile((*this)("data/Trash/info/doc.txt.trashinfo"));
    // rfind from position 0 returns 0 only when the text begins with the prefix, so it works as a
    // starts-with check. The date after the prefix is not compared.
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + (*this)("doc.txt") + "\nDeletionDate=", 0), 0u) << info;

    WriteFile((*this)("doc.txt"), "two");
    FS::MoveObjectToTrash(G((*this)("doc.txt")), trashed);
    EXPECT_EQ(S(trashed), (*this)("data/Trash/files/doc.txt.2"));
    EXPECT_EQ(ReadFile((*this)("data/Trash/files/doc.txt")), "one");
    EXPECT_EQ(ReadFile((*this)("data/Trash/files/doc.txt.2")), "two");

    // Trashing a missing item throws and leaves no info file behind.
    EXPECT_EQ(ThrownID([&] { FS::MoveObjectToTrash(G((*this)("missing")), trashed); }), 40275);
    EXPECT_FALSE(Exists((*this)("data/Trash/info/missing.trashinfo")));
    EXPECT_EQ(ThrownID([&] { FS::MoveObjectToTrash(BadText(), trashed); }), 40004);
}

// The result is compared with realpath of the folder, because the temporary path may pass through
// links. The working folder is restored afterwards.
TEST_F(PMacFileSystemImpCocoaTest, GetCurrentFolderIsTheProcesssWorkingFolder) {
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(mDir.Path().c_str()), 0);
    GString out;
    FS::GetCurrentFolder(out);
    char resolved[4096];
    ASSERT_NE(realpath(mDir.Path().c_str(), resolved), nullptr);
    EXPECT_EQ(S(out), resolved);
    ASSERT_EQ(chdir(here), 0);
}

// Expects five entries sorted bytewise, so the dot file comes first and uppercase sorts before
// lowercase. The link is an alias and not a folder, even though it points at one.
TEST_F(PMacFileSystemImpCocoaTest, FillCacheListsEveryEntrySortedByName) {
    mkdir((*this)("b-folder").c_str(), 0755);
    WriteFile((*this)("c-file"), "");
    WriteFile((*this)(".hidden"), "");
    WriteFile((*this)("A-upper"), "");
    Link((*this)("b-folder"), (*this)("a-link"));
    WriteFile((*this)("bad\xff"), "");  // no text can name it
    GTable<FS::IteratorCacheItem> cache;
    ASSERT_TRUE(FS::FillCache(cache, G(mDir.Path())));
    const struct {
        const char* leaf;
        bool folder, hidden, alias;
    } expected[] = {{".hidden", false, true, false},
                    {"A-upper", false, false, false},
                    {"a-link", false, false, true},
                    {"b-folder", true, false, false},
                    {"c-file", false, false, false}};
    ASSERT_EQ(cache.GetCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(S(cache[i].path), (*this)(expected[i].leaf));
        EXPECT_EQ(cache[i].isFolder, expected[i].folder) << expected[i].leaf;
        EXPECT_EQ(cache[i].isHidden, expected[i].hidden) << expected[i].leaf;
        EXPECT_EQ(cache[i].isAlias, expected[i].alias) << expected[i].leaf;
    }
    // A missing folder and a plain file both give false. Either way the earlier five entries in
    // the cache are left untouched.
    EXPECT_FALSE(FS::FillCache(cache, G((*this)("missing"))));
    EXPECT_FALSE(FS::FillCache(cache, G((*this)("c-file"))));
    EXPECT_EQ(cache.GetCount(), 5);
    // Unconvertible text throws 40004 instead of returning false.
    EXPECT_EQ(ThrownID([&] { FS::FillCache(cache, BadText()); }), 40004);
}

}  // namespace
