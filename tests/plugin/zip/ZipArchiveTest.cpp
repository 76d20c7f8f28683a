/*
 * Exercises Kelvora::ZipArchive over archives built in a fresh temporary layout: byte by byte
 * through ziptest::RawArchive, or through libzip. The tests open an archive, walk it with
 * StartIterate, AtEnd and Next, and extract the current entry to a folder or to memory. They then
 * compare the files on disk, GetLastError's text and the log lines a RecordingLogger receives.
 * StartIterate opens the archive and returns its entry count, and every per-entry call depends on
 * it. Some tests change process-wide state (the Japanese-environment flag, an installed
 * translator, the umask, an address-space limit in a forked child) and put it back or confine it.
 */
#include "plugin/logging/EncodeEnvironment.h"
#include "plugin/logging/ILogInterface.h"
#include "plugin/zip/ZipArchive.h"

#include "support/FileFixtures.h"
#include "support/ForkedChild.h"
#include "support/Sanitizers.h"
#include "support/ScopedTempFolder.h"
#include "support/ZipTestArchives.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTranslator>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>

using Kelvora::ZipArchive;
using ziptest::RawEntry;

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Names are compared after composing, because the file system or the name decoder may give an
// accented letter as a base letter plus a combining mark.
std::string Nfc(const QString& s) {
    return s.normalized(QString::NormalizationForm_C).toStdString();
}

// Everything below a folder, never following links: files with their bytes, folders as "x/"
// with no bytes, links as "x@" with their target. Names in composed form.
void List(const std::string& folder, const std::string& prefix, std::map<std::string, std::string>& out) {
    DIR* d = opendir(folder.c_str());
    // A missing or unreadable folder adds nothing, which is how the tests assert that an
    // extraction left no destination behind.
    if (d == nullptr)
        return;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        std::string path = folder + "/" + name;
        std::string rel = prefix + Nfc(QString::fromUtf8(name.c_str()));
        struct stat st;
        // An entry that vanishes between readdir and lstat is skipped, not reported.
        if (lstat(path.c_str(), &st) != 0)
            continue;
        if (S_ISLNK(st.st_mode)) {
            char target[4096];
            // readlink does not add a terminating zero, so the length n bounds the string, and a
            // failure (n < 0) records an empty target.
            ssize_t n = readlink(path.c_str(), target, sizeof target);
            out[rel + "@"] = std::string(target, n > 0 ? size_t(n) : 0);
        } else if (S_ISDIR(st.st_mode)) {
            out[rel + "/"] = "";
            // The recursion only enters real folders, because links were caught by the S_ISLNK
            // branch first.
            List(path, rel + "/", out);
        } else {
            out[rel] = ReadFile(path);
        }
    }
    closedir(d);
}

std::map<std::string, std::string> ListAll(const std::string& folder) {
    std::map<std::string, std::string> out;
    List(folder, "", out);
    return out;
}

mode_t ModeOf(const std::string& path) {
    struct stat st;
    // Returns 0 for a missing path, so S_ISDIR and S_ISREG on the result are false rather than
    // reading garbage.
    return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

// Sets the process-wide Japanese-environment flag for one scope. On exit it always resets the flag
// to false, not to its earlier value, so a case that returns early does not leak the flag into the
// next one.
class JapaneseEnvironment {
public:
    explicit JapaneseEnvironment(bool on) { Kelvora::EncodeEnvironment::setRunningInJapaneseEnvironment(on); }
    ~JapaneseEnvironment() { Kelvora::EncodeEnvironment::setRunningInJapaneseEnvironment(false); }
};

// The archive lies at <root>/archive.zip, the destination is <root>/a/dest, so that a name
// escaping by one or two levels lands somewhere the listing of <root> sees.
struct Layout {
    ScopedTempFolder root;
    std::string archive = root / "archive.zip";
    std::string destination = root / "a/dest";
};

using Builder = std::function<void(const Layout&)>;

Builder Raw(std::vector<RawEntry> entries) {
    // The entries are captured by value, so the builder stays usable after the vector it was made
    // from is gone.
    return [entries](const Layout& l) { ziptest::WriteFile(l.archive, ziptest::RawArchive(entries)); };
}

Builder Libzip(std::vector<ziptest::LibzipEntry> entries) {
    return [entries](const Layout& l) { ziptest::LibzipArchive(l.archive, entries); };
}

// The default external attributes carry a Unix mode in their upper 16 bits: 0x81A4 is 0100644, a
// regular file readable by all and writable by its owner.
RawEntry Entry(std::string name, std::string data, std::string extra = "", uint32_t attributes = 0x81A40000u) {
    RawEntry e;
    e.name = std::move(name);
    e.data = std::move(data);
    e.extra = std::move(extra);
    e.externalAttributes = attributes;
    return e;
}

struct Expected {
    std::string name; // composed UTF-8
    bool extracted;
};

// japanese selects the environment flag while the case runs. entries lists, in archive order, each
// name as reported and whether its extraction must succeed. files maps paths below the destination
// to their bytes, with folders as "x/".
struct ExtractCase {
    const char* label;
    Builder build;
    std::string password;
    bool japanese;
    std::vector<Expected> entries;
    std::map<std::string, std::string> files; // below the destination
};

std::vector<ExtractCase> ExtractCases() {
    RawEntry encryptedFlipped = Entry("locked.txt", "the locked bytes of a package");
    // flipDataByte damages one stored byte, so the CRC check must fail, here under encryption as
    // well.
    encryptedFlipped.password = "secret";
    encryptedFlipped.flipDataByte = true;
    RawEntry flipped = Entry("flipped.txt", "some stored text that will be damaged");
    flipped.flipDataByte = true;
    // Method 99 with flag bit 0 (encrypted) and an AES extra record is an entry the reader must
    // refuse without stopping the entries after it.
    RawEntry aes = Entry("aes.txt", std::string(40, 'x'), ziptest::AesRecord());
    aes.method = 99;
    aes.flags = 1;
    RawEntry rawEncrypted = Entry("raw-locked.txt", "locked but right");
    rawEncrypted.password = "secret";
    const std::string longText(100000, 'z');
    // Some writers set the UTF-8 flag whatever the name's bytes are.
    RawEntry flaggedMacRoman = Entry("caf\x8E.txt", "F");
    // 0x800 is the general-purpose UTF-8 flag. The three entries carry it over names that are not
    // all valid UTF-8.
    flaggedMacRoman.flags = 0x800;
    RawEntry flaggedShiftJis = Entry("\x93\xFA\x96\x7B.txt", "J");
    flaggedShiftJis.flags = 0x800;
    RawEntry flaggedUtf8 = Entry("caf\xC3\xA9.txt", "U");
    flaggedUtf8.flags = 0x800;

    // In the "UTF-8 flag on a Mac Roman name" case, both entries decode to the same name, so the
    // second one overwrites the first and "U" is what remains. In "folder entries", 0x10 is the
    // DOS folder attribute, and a trailing backslash also marks a folder. A Unix link mode
    // (0xA1FF) still yields a plain file holding the target text.
    return {
        {"no entries", Raw({}), "", false, {}, {}},
        {"backslash between folder and file", Raw({Entry("docs\\readme.txt", "R")}), "", false,
         {{"docs\\readme.txt", true}}, {{"docs/", ""}, {"docs/readme.txt", "R"}}},
        {"name record wins over the stored name",
         Raw({Entry("stored.txt", "N", ziptest::NameRecord("R\xC3\xA9" "al/\xC3\xB1" "ame.txt"))}), "", false,
         {{"R\xC3\xA9" "al/\xC3\xB1" "ame.txt", true}}, {{"R\xC3\xA9" "al/", ""}, {"R\xC3\xA9" "al/\xC3\xB1" "ame.txt", "N"}}},
        {"name record after another record",
         Raw({Entry("stored.txt", "N", std::string("\x01\x02\x00\x00\x00\x01Z", 7) + ziptest::NameRecord("second.txt"))}),
         "", false, {{"second.txt", true}}, {{"second.txt", "N"}}},
        {"empty name record keeps the stored name", Raw({Entry("plain.txt", "P", ziptest::NameRecord(""))}), "", false,
         {{"plain.txt", true}}, {{"plain.txt", "P"}}},
        {"record without the mark is skipped", Raw({Entry("plain.txt", "P", ziptest::NameRecord("other.txt", false))}),
         "", false, {{"plain.txt", true}}, {{"plain.txt", "P"}}},
        {"Mac Roman name", Raw({Entry("caf\x8E.txt", "M")}), "", false, {{"caf\xC3\xA9.txt", true}},
         {{"caf\xC3\xA9.txt", "M"}}},
        {"Shift-JIS name with the flag", Raw({Entry("\x93\xFA\x96\x7B.txt", "J")}), "", true,
         {{"\xE6\x97\xA5\xE6\x9C\xAC.txt", true}}, {{"\xE6\x97\xA5\xE6\x9C\xAC.txt", "J"}}},
        {"UTF-8 flag on a Mac Roman name", Raw({flaggedMacRoman, flaggedUtf8}), "", false,
         {{"caf\xC3\xA9.txt", true}, {"caf\xC3\xA9.txt", true}}, {{"caf\xC3\xA9.txt", "U"}}},
        {"UTF-8 flag on a Shift-JIS name", Raw({flaggedShiftJis}), "", true,
         {{"\xE6\x97\xA5\xE6\x9C\xAC.txt", true}}, {{"\xE6\x97\xA5\xE6\x9C\xAC.txt", "J"}}},
        {"dot-dot names", Raw({Entry("../up.txt", "x"), Entry("a/../../up2.txt", "x"), Entry("..\\up3.txt", "x"),
                               Entry("fine.txt", "F")}),
         "", false, {{"../up.txt", false}, {"a/../../up2.txt", false}, {"..\\up3.txt", false}, {"fine.txt", true}},
         {{"fine.txt", "F"}}},
        {"dot-dot name from the record", Raw({Entry("harmless.txt", "x", ziptest::NameRecord("../../up.txt"))}), "",
         false, {{"../../up.txt", false}}, {}},
        {"empty components", Raw({Entry("a//b.txt", "x"), Entry("", "x")}), "", false,
         {{"a//b.txt", false}, {"", false}}, {}},
        {"link mode makes a plain file", Raw({Entry("link", "../../../../etc/passwd", "", 0xA1FF0000u)}), "", false,
         {{"link", true}}, {{"link", "../../../../etc/passwd"}}},
        {"folder entries", Raw({Entry("sub/", ""), Entry("dos", "", "", 0x10), Entry("sub/deeper\\", "")}), "", false,
         {{"sub/", true}, {"dos", true}, {"sub/deeper\\", true}}, {{"sub/", ""}, {"dos/", ""}, {"sub/deeper/", ""}}},
        {"right password, stored and deflated",
         Libzip({{"s.txt", "stored text", false, "secret"}, {"d.txt", longText, true, "secret"}}), "secret", false,
         {{"s.txt", true}, {"d.txt", true}}, {{"s.txt", "stored text"}, {"d.txt", longText}}},
        {"traditional encryption from our own writer", Raw({rawEncrypted}), "secret", false,
         {{"raw-locked.txt", true}}, {{"raw-locked.txt", "locked but right"}}},
        {"wrong password on a stored entry", Libzip({{"s.txt", "stored text", false, "secret"}}), "wrong", false,
         {{"s.txt", false}}, {}},
        {"wrong password on a deflated entry", Libzip({{"d.txt", longText, true, "secret"}}), "wrong", false,
         {{"d.txt", false}}, {}},
        {"no password for an encrypted entry", Libzip({{"d.txt", longText, true, "secret"}}), "", false,
         {{"d.txt", false}}, {}},
        {"flipped data byte", Raw({flipped}), "", false, {{"flipped.txt", false}}, {}},
        {"flipped byte under encryption", Raw({encryptedFlipped}), "secret", false, {{"locked.txt", false}}, {}},
        {"method 99 is refused", Raw({aes, Entry("after.txt", "A")}), "secret", false,
         {{"aes.txt", false}, {"after.txt", true}}, {{"after.txt", "A"}}},
    };
}

TEST(ZipArchiveTest, ExtractionCasesStayInsideAndLeaveNothingHalfWritten) {
    for (const ExtractCase& c : ExtractCases()) {
        // Each case gets its own Layout, archive and environment flag, so a failure is traced to
        // its label and leaves nothing behind for later cases.
        SCOPED_TRACE(c.label);
        Layout layout;
        c.build(layout);
        JapaneseEnvironment japanese(c.japanese);
        ZipArchive archive(Q(layout.archive));
        ASSERT_EQ(archive.StartIterate(), int(c.entries.size()));
        for (const Expected& expected : c.entries) {
            ASSERT_FALSE(archive.AtEnd());
            const QString name = archive.GetCurrentFileName();
            EXPECT_EQ(Nfc(name), expected.name);
            const bool extracted = archive.ExtractCurrentFile(Q(layout.destination), Q(c.password), 0);
            // The last error is printed with any mismatch, and every refusal must leave a nonempty
            // error text.
            EXPECT_EQ(extracted, expected.extracted) << expected.name << ": " << archive.GetLastError().toStdString();
            if (extracted) {
                // Written under the very name that is reported, so a lookup by that name finds it.
                QString path = name;
                // Backslashes are turned into '/' because the file is written with slashes as
                // separators.
                path.replace(QLatin1Char('\\'), QLatin1Char('/'));
                EXPECT_TRUE(QFileInfo::exists(Q(layout.destination) + "/" + path)) << expected.name;
            } else {
                EXPECT_FALSE(archive.GetLastError().isEmpty());
            }
            archive.Next();
        }
        EXPECT_TRUE(archive.AtEnd());

        // Whether the destination was made depends on how far an extraction got; nothing else may differ.
        std::map<std::string, std::string> expected{{"archive.zip", ReadFile(layout.archive)}};
        for (const auto& file : c.files)
            expected["a/dest/" + file.first] = file.second;
        std::map<std::string, std::string> found = ListAll(layout.root.Path());
        found.erase("a/");
        found.erase("a/dest/");
        EXPECT_EQ(found, expected);
    }
}

TEST(ZipArchiveTest, AbsoluteNameIsRefused) {
    Layout layout;
    const std::string outside = layout.root / "outside.txt";
    ziptest::WriteFile(layout.archive, ziptest::RawArchive({Entry(outside, "evil")}));
    ZipArchive archive(Q(layout.archive));
    ASSERT_EQ(archive.StartIterate(), 1);
    EXPECT_FALSE(archive.ExtractCurrentFile(Q(layout.destination), QString(), 0));
    // The error names the destination joined to the absolute name with '/', and nothing is created
    // at the absolute path itself.
    EXPECT_EQ(archive.GetLastError(), QStringLiteral("Can't write in %1.").arg(Q(layout.destination + "/" + outside)));
    EXPECT_FALSE(QFileInfo::exists(Q(outside)));
}

TEST(ZipArchiveTest, PermissionsKeepExecuteAndNeverAddGroupOrOtherWrite) {
    struct PermissionCase {
        const char* name;
        uint32_t attributes;
        int defaults;
        mode_t present; // the file's mode before the entry's bits are added
        mode_t expected;
    };
    // present is the mode a new file gets from the umask set below. The entry's mode is applied
    // without group or other write: 0777 becomes 0755, 0755 stays 0755, and 0600 stays 0600. An
    // entry with only the DOS archive bit 0x20 and no Unix mode gets 0755.
    const PermissionCase cases[] = {
        {"world-writable mode", 0x81FF0000u, 0, 0644, 0755},
        {"executable script", 0x81ED0000u, 0, 0600, 0755},
        {"no mode bits: execute for all", 0x00000020u, 0, 0644, 0755},
        {"group write in the defaults", 0x81A40000u, int(0x00120000u), 0600, 0644},
        {"owner only", 0x81800000u, 0, 0600, 0600},
    };
    for (const PermissionCase& c : cases) {
        SCOPED_TRACE(c.name);
        Layout layout;
        ziptest::WriteFile(layout.archive, ziptest::RawArchive({Entry("f.txt", "x", "", c.attributes)}));
        // The umask is 0777 & ~present & 0666. For present 0644 that is 0133 & 0666 = 0122, so a
        // new file is 0644. For 0600 it is 0166, giving 0600.
        const mode_t old = umask(0777 & ~c.present & 0666);
        ZipArchive archive(Q(layout.archive));
        ASSERT_EQ(archive.StartIterate(), 1);
        const bool extracted = archive.ExtractCurrentFile(Q(layout.destination), QString(), c.defaults);
        // The umask is restored before any assertion, so a failing ASSERT cannot leave it changed
        // for later cases.
        umask(old);
        ASSERT_TRUE(extracted);
        EXPECT_EQ(ModeOf(layout.destination + "/f.txt") & 07777, c.expected);
    }
}

TEST(ZipArchiveTest, WorldWritableFolderEntryGetsNoGroupOrOtherWrite) {
    Layout layout;
    // 0x41FF is 040777, a world-writable folder, and 0x10 is the DOS folder attribute.
    ziptest::WriteFile(layout.archive, ziptest::RawArchive({Entry("open/", "", "", 0x41FF0010u)}));
    ZipArchive archive(Q(layout.archive));
    ASSERT_EQ(archive.StartIterate(), 1);
    ASSERT_TRUE(archive.ExtractCurrentFile(Q(layout.destination), QString(), 0));
    const mode_t mode = ModeOf(layout.destination + "/open");
    EXPECT_TRUE(S_ISDIR(mode));
    EXPECT_EQ(mode & (S_IWGRP | S_IWOTH), 0u);
    EXPECT_EQ(mode & S_IRWXU, mode_t(S_IRWXU));
}

TEST(ZipArchiveTest, LinksInTheDestinationAreNeverFollowed) {
    Layout layout;
    ASSERT_TRUE(QDir().mkpath(Q(layout.destination)));
    const std::string outsideFolder = layout.root / "outside";
    ASSERT_TRUE(QDir().mkpath(Q(outsideFolder)));
    ziptest::WriteFile(outsideFolder + "/victim.txt", "keep");
    // A linked folder and a linked file inside the destination, both pointing out of it.
    ASSERT_EQ(symlink(outsideFolder.c_str(), (layout.destination + "/linked").c_str()), 0);
    ASSERT_EQ(symlink((outsideFolder + "/victim.txt").c_str(), (layout.destination + "/victim.txt").c_str()), 0);
    ziptest::WriteFile(layout.archive,
                       ziptest::RawArchive({Entry("linked/victim.txt", "evil"), Entry("linked/new.txt", "evil"),
                                            Entry("victim.txt", "replaced")}));
    ZipArchive archive(Q(layout.archive));
    ASSERT_EQ(archive.StartIterate(), 3);
    EXPECT_FALSE(archive.ExtractCurrentFile(Q(layout.destination), QString(), 0));
    EXPECT_TRUE(archive.GetLastError().startsWith(QStringLiteral("Can't create folder ")));
    archive.Next();
    EXPECT_FALSE(archive.ExtractCurrentFile(Q(layout.destination), QString(), 0));
    archive.Next();
    // The link itself is replaced by the file; what it pointed at is untouched.
    EXPECT_TRUE(archive.ExtractCurrentFile(Q(layout.destination), QString(), 0));
    EXPECT_EQ(ReadFile(outsideFolder + "/victim.txt"), "keep");
    EXPECT_FALSE(QFileInfo::exists(Q(outsideFolder + "/new.txt")));
    EXPECT_TRUE(S_ISREG(ModeOf(layout.destination + "/victim.txt")));
    EXPECT_EQ(ReadFile(layout.destination + "/victim.txt"), "replaced");
}

TEST(ZipArchiveTest, FailedExtractionKeepsAnExistingFile) {
    Layout layout;
    // The file is 5000 bytes so that deflate and encryption both take part.
    ziptest::LibzipArchive(layout.archive, {{"d.txt", std::string(5000, 'n'), true, "secret"}});
    ASSERT_TRUE(QDir().mkpath(Q(layout.destination)));
    ziptest::WriteFile(layout.destination + "/d.txt", "old");
    ZipArchive archive(Q(layout.archive));
    ASSERT_EQ(archive.StartIterate(), 1);
    // The failed attempt must not have touched the existing "old" file.
    EXPECT_FALSE(archive.ExtractCurrentFile(Q(layout.destination), QStringLiteral("wrong"), 0));
    EXPECT_EQ(ReadFile(layout.destination + "/d.txt"), "old");
    // The right password then replaces it whole, showing the earlier failure left no lock or
    // partial file that blocks a retry.
    EXPECT_TRUE(archive.ExtractCurrentFile(Q(layout.destination), QStringLiteral("secret"), 0));
    EXPECT_EQ(ReadFile(layout.destination + "/d.txt"), std::string(5000, 'n'));
}

TEST(ZipArchiveTest, LastErrorTexts) {
    Layout layout;
    // Our own writer's encryption header is fixed, so the wrong password fails its check byte
    // every time (libzip's random header lets one wrong password in 256 through to the CRC).
    RawEntry locked = Entry("dir/d.txt", "data");
    locked.password = "secret";
    ziptest::WriteFile(layout.archive, ziptest::RawArchive({locked}));
    ZipArchive archive(Q(layout.archive));
    // Before any operation, GetLastError returns a fixed placeholder text.
    EXPECT_EQ(archive.GetLastError(), QStringLiteral("No last error, the user should not get this message."));
    ASSERT_EQ(archive.StartIterate(), 1);
    // A file where a folder must go.
    const std::string blocked = layout.root / "blocked";
    ASSERT_TRUE(QDir().mkpath(Q(blocked)));
    ziptest::WriteFile(blocked + "/dir", "in the way");
    // The file "dir" sits where the entry's folder must go. Folder creation fails and the file
    // keeps its contents.
    EXPECT_FALSE(archive.ExtractCurrentFile(Q(blocked), QStringLiteral("secret"), 0));
    EXPECT_EQ(archive.GetLastError(), QStringLiteral("Can't create folder %1.").arg(Q(blocked + "/dir")));
    EXPECT_EQ(ReadFile(blocked + "/dir"), "in the way");
    EXPECT_FALSE(archive.ExtractCurrentFile(Q(layout.destination), QStringLiteral("wrong"), 0));
    EXPECT_EQ(archive.GetLastError(), QStringLiteral("Can't read file dir/d.txt from %1. %1 is probably corrupt.")
                                          .arg(Q(layout.archive)));
    // A folder where the file must go.
    ASSERT_TRUE(QDir().mkpath(Q(layout.destination + "/dir/d.txt")));
    EXPECT_FALSE(archive.ExtractCurrentFile(Q(layout.destination), QStringLiteral("secret"), 0));
    EXPECT_EQ(archive.GetLastError(), QStringLiteral("Can't write in %1.").arg(Q(layout.destination + "/dir/d.txt")));
    // After the three failures only the folders made along the way remain, with no partial d.txt.
    EXPECT_EQ(ListAll(layout.destination), (std::map<std::string, std::string>{{"dir/", ""}, {"dir/d.txt/", ""}}));
}

// The same failures for a German user, with the plug-in's translation installed.
TEST(ZipArchiveTest, LastErrorTextsInGerman) {
    QTranslator german;
    // The translation must load and install, or every expected German text below would be compared
    // against English.
    ASSERT_TRUE(german.load(QStringLiteral(TROVEL_PLUGIN_STRINGS_DIR "/Plugin_deDE.qm")));
    ASSERT_TRUE(QCoreApplication::installTranslator(&german));
    Layout layout;
    RawEntry locked = Entry("dir/d.txt", "data");
    locked.password = "secret";
    ziptest::WriteFile(layout.archive, ziptest::RawArchive({locked}));
    ZipArchive archive(Q(layout.archive));
    EXPECT_EQ(archive.GetLastError(), QStringLiteral("Kein letzter Fehler, diese Meldung sollte nicht erscheinen."));
    ASSERT_EQ(archive.StartIterate(), 1);
    const std::string blocked = layout.root / "blocked";
    ASSERT_TRUE(QDir().mkpath(Q(blocked)));
    ziptest::WriteFile(blocked + "/dir", "in the way");
    EXPECT_FALSE(archive.ExtractCurrentFile(Q(blocked), QStringLiteral("secret"), 0));
    EXPECT_EQ(archive.GetLastError(), QStringLiteral("Der Ordner %1 kann nicht erstellt werden.").arg(Q(blocked + "/dir")));
    EXPECT_FALSE(archive.ExtractCurrentFile(Q(layout.destination), QStringLiteral("wrong"), 0));
    EXPECT_EQ(archive.GetLastError(),
              QString::fromUtf8("Die Datei dir/d.txt kann nicht aus %1 gelesen werden. %1 ist wahrscheinlich beschädigt.")
                  .arg(Q(layout.archive)));
    ASSERT_TRUE(QDir().mkpath(Q(layout.destination + "/dir/d.txt")));
    EXPECT_FALSE(archive.ExtractCurrentFile(Q(layout.destination), QStringLiteral("secret"), 0));
    EXPECT_EQ(archive.GetLastError(),
              QStringLiteral("In %1 kann nicht geschrieben werden.").arg(Q(layout.destination + "/dir/d.txt")));
    // An entry above the limit for files.
    Layout large;
    ziptest::LibzipArchive(large.archive, {{"p", std::string(2000, 'p'), true, ""}});
    ZipArchive big(Q(large.archive));
    ASSERT_EQ(big.StartIterate(), 1);
    // The fourth argument lowers the file-size cap to 1024 bytes, so the 2000-byte entry is
    // refused with the size named in the message. The password is given even though the entry is
    // unencrypted.
    EXPECT_FALSE(big.ExtractCurrentFile(Q(large.destination), Q("pw"), 0, 1024));
    EXPECT_EQ(big.GetLastError(),
              QString::fromUtf8("p kann nicht aus %1 entpackt werden: Die Datei ist größer als 1024 Byte.").arg(Q(large.archive)));
    QCoreApplication::removeTranslator(&german);
}

struct MemoryCase {
    const char* label;
    Builder build;
    std::string password;
    bool ok;
    std::string bytes;
};

TEST(ZipArchiveTest, MemoryExtractionGivesAllBytesOrNone) {
    RawEntry flipped = Entry("flipped.txt", std::string(9000, 'f'));
    flipped.flipDataByte = true;
    RawEntry aes = Entry("aes.txt", std::string(40, 'x'), ziptest::AesRecord());
    aes.method = 99;
    aes.flags = 1;
    const std::string big(300000, 'b');
    // Each case holds one entry, so StartIterate must return 1. A failure must give an empty array
    // as well as ok == false: all of the bytes or none of them.
    const MemoryCase cases[] = {
        {"stored", Raw({Entry("a.txt", "alpha")}), "", true, "alpha"},
        {"empty entry", Raw({Entry("e.txt", "")}), "", true, ""},
        {"deflated with password", Libzip({{"b.bin", big, true, "pw"}}), "pw", true, big},
        {"wrong password", Libzip({{"b.bin", big, true, "pw"}}), "nope", false, ""},
        {"wrong password, stored", Libzip({{"b.bin", big, false, "pw"}}), "nope", false, ""},
        {"flipped data byte", Raw({flipped}), "", false, ""},
        {"method 99", Raw({aes}), "pw", false, ""},
    };
    for (const MemoryCase& c : cases) {
        SCOPED_TRACE(c.label);
        Layout layout;
        c.build(layout);
        ZipArchive archive(Q(layout.archive));
        ASSERT_EQ(archive.StartIterate(), 1);
        // ok starts as the opposite of the expected value, so the check proves the call actually
        // wrote it.
        bool ok = !c.ok;
        const QByteArray bytes = archive.ExtractCurrentToMemory(Q(c.password), &ok);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(bytes.toStdString(), c.bytes);
    }
}

TEST(ZipArchiveTest, ExtractToMemoryFindsNamesInEitherForm) {
    Layout layout;
    // The entry's name is composed ("é" as one character) in the archive.
    ziptest::LibzipArchive(layout.archive, {{"PrinterFiles/r\xC3\xA9sum\xC3\xA9.joboptions", "job", true, "pw"},
                                            {"Project/Project.prefs", "prefs", true, "pw"}});
    ZipArchive archive(Q(layout.archive));
    // The dot is escaped as "\\.". The decomposed form of the same pattern must find the same
    // composed entry.
    const QString composed = QString::fromUtf8("PrinterFiles/r\xC3\xA9sum\xC3\xA9\\.joboptions");
    for (const QString& pattern : {composed, composed.normalized(QString::NormalizationForm_D)}) {
        bool ok = false;
        EXPECT_EQ(archive.ExtractToMemory(QRegExp(pattern), QStringLiteral("pw"), &ok), QByteArray("job"));
        EXPECT_TRUE(ok);
    }
    EXPECT_EQ(archive.ExtractToMemory(QRegExp(QStringLiteral("Project/Project.prefs")), QStringLiteral("pw")),
              QByteArray("prefs"));
    // "Project" is a prefix of an entry name but finds nothing, so a pattern has to match the
    // whole name.
    EXPECT_TRUE(archive.ExtractToMemory(QRegExp(QStringLiteral("Project")), QStringLiteral("pw")).isEmpty());
}

TEST(ZipArchiveTest, IterationOpenCloseAndUnreadableArchives) {
    Layout layout;
    ziptest::LibzipArchive(layout.archive, {{"one", "1", false, ""}, {"two/", "", false, ""}, {"three", "3", true, ""}});
    ZipArchive archive(Q(layout.archive));
    // Before StartIterate, the archive counts as being at its end.
    EXPECT_TRUE(archive.AtEnd());
    // GetFileList gives the names in archive order, folders with their trailing '/'.
    EXPECT_EQ(archive.GetFileList(), QStringList({"one", "two/", "three"}));
    EXPECT_EQ(archive.StartIterate(), 3);
    EXPECT_TRUE(archive.Next());
    EXPECT_EQ(archive.GetCurrentIndex(), 1);
    archive.SetAtEnd();
    EXPECT_TRUE(archive.AtEnd());
    EXPECT_FALSE(archive.Next());
    EXPECT_EQ(archive.CloseArchive(), 0);
    // A second CloseArchive returns -1, and a later StartIterate reopens the archive and starts
    // again at the first entry.
    EXPECT_EQ(archive.CloseArchive(), -1);
    EXPECT_EQ(archive.StartIterate(), 3);
    EXPECT_EQ(archive.GetCurrentFileName(), QStringLiteral("one"));

    // An empty file, plain text and 100 zero bytes all open as zero entries. Every per-entry call
    // then fails without throwing.
    for (const std::string& bytes : {std::string(), std::string("not a zip at all"), std::string(100, '\0')}) {
        ziptest::WriteFile(layout.root / "bad.zip", bytes);
        ZipArchive bad(Q(layout.root / "bad.zip"));
        EXPECT_EQ(bad.StartIterate(), 0);
        EXPECT_TRUE(bad.AtEnd());
        EXPECT_TRUE(bad.GetCurrentFileName().isEmpty());
        EXPECT_FALSE(bad.ExtractCurrentFile(Q(layout.destination), QString(), 0));
        bool ok = true;
        EXPECT_TRUE(bad.ExtractCurrentToMemory(QString(), &ok).isEmpty());
        EXPECT_FALSE(ok);
    }
    ZipArchive missing(Q(layout.root / "missing.zip"));
    EXPECT_EQ(missing.StartIterate(), 0);
    EXPECT_TRUE(missing.GetFileList().isEmpty());
}

// A copy reads as the archive did when it was taken, whatever happens to the file afterwards; it
// cannot be written through; a folder, a missing file or one above the limit gives none.
TEST(ZipArchiveTest, ACopyKeepsTheArchiveAsItWas) {
    Layout layout;
    ziptest::LibzipArchive(layout.archive, {{"PrinterFiles/a.joboptions", "job", true, "pw"}});
    std::string const original = ReadFile(layout.archive);
    // The size argument is a cap: the copy is made only if the file is no larger. A write or
    // truncate through the descriptor must fail.
    PUNIXDescriptor copy = ZipArchive::CopyOf(Q(layout.archive), original.size());
    ASSERT_LE(0, copy.Get());
    EXPECT_EQ(-1, write(copy.Get(), "x", 1));
    EXPECT_EQ(-1, ftruncate(copy.Get(), 0));
    // Overwritten in place, then removed.
    ziptest::LibzipArchive(layout.root / "other.zip", {{"other", "other", false, ""}});
    {
        std::fstream in_place(layout.archive, std::ios::in | std::ios::out | std::ios::binary);
        // Overwriting through the same inode changes the bytes any plain descriptor would read, so
        // only a real copy still shows the first archive.
        in_place << ReadFile(layout.root / "other.zip");
    }
    ASSERT_EQ(0, unlink(layout.archive.c_str()));
    ZipArchive archive(std::move(copy), Q(layout.archive));
    ASSERT_EQ(1, archive.StartIterate());
    EXPECT_EQ(QStringLiteral("PrinterFiles/a.joboptions"), archive.GetCurrentFileName());
    EXPECT_TRUE(archive.ExtractCurrentFile(Q(layout.destination), QStringLiteral("pw"), 0));
    EXPECT_EQ("job", ReadFile(layout.destination + "/PrinterFiles/a.joboptions"));

    ziptest::LibzipArchive(layout.archive, {{"one", "1", false, ""}});
    quint64 const size = ReadFile(layout.archive).size();
    EXPECT_LE(0, ZipArchive::CopyOf(Q(layout.archive), size).Get());
    // One byte under the file's size is refused, as are a folder and a missing path.
    EXPECT_EQ(-1, ZipArchive::CopyOf(Q(layout.archive), size - 1).Get());
    EXPECT_EQ(-1, ZipArchive::CopyOf(Q(layout.root.Path()), 1 << 20).Get());
    EXPECT_EQ(-1, ZipArchive::CopyOf(Q(layout.root / "missing.zip"), 1 << 20).Get());
}

TEST(ZipArchiveTest, ArchiveMadeByTheZipProgram) {
    Layout layout;
    const std::string source = layout.root / "src";
    ASSERT_TRUE(QDir().mkpath(Q(source + "/PrinterFiles")));
    ziptest::WriteFile(source + "/PrinterFiles/job.joboptions", std::string(20000, 'j') + "end");
    ziptest::WriteFile(source + "/small.txt", "s");
    ASSERT_EQ(chmod((source + "/small.txt").c_str(), 0750), 0);
    // Needs the zip command on the path. timeout keeps a hung zip from stalling the suite, and -P
    // sets a password that contains a space.
    const std::string command = "cd '" + source + "' && timeout 60 zip -q -r -P 'pa ss' '" + layout.archive + "' .";
    ASSERT_EQ(std::system(command.c_str()), 0);

    ZipArchive archive(Q(layout.archive));
    const QStringList names = archive.GetFileList();
    EXPECT_TRUE(names.contains("PrinterFiles/job.joboptions"));
    EXPECT_TRUE(names.contains("small.txt"));
    for (archive.StartIterate(); !archive.AtEnd(); archive.Next())
        EXPECT_TRUE(archive.ExtractCurrentFile(Q(layout.destination), QStringLiteral("pa ss"), 0))
            << archive.GetCurrentFileName().toStdString() << ": " << archive.GetLastError().toStdString();
    EXPECT_EQ(ReadFile(layout.destination + "/PrinterFiles/job.joboptions"), std::string(20000, 'j') + "end");
    const mode_t mode = ModeOf(layout.destination + "/small.txt");
    // The 0750 mode set on the source survives, except that group write never appears.
    EXPECT_EQ(mode & 0750, mode_t(0750));
    EXPECT_EQ(mode & (S_IWGRP | S_IWOTH), 0u);
    EXPECT_EQ(archive.ExtractToMemory(QRegExp("small.txt"), QStringLiteral("pa ss")), QByteArray("s"));
    // A different password gives empty bytes instead of an error thrown.
    EXPECT_TRUE(archive.ExtractToMemory(QRegExp("small.txt"), QStringLiteral("pass")).isEmpty());
}

class RecordingLogger : public Kelvora::ILogInterface {
public:
    // Records every DoLog call in order, so a test can compare the whole sequence or only the last
    // line.
    RecordingLogger() : ILogInterface(true) {}
    void DoLog(Severity severity, const QString& message, const QString& location) override {
        mCalls.push_back({severity, message, location});
    }
    struct Call {
        Severity severity;
        QString message;
        QString location;
        bool operator==(const Call& o) const {
            return severity == o.severity && message == o.message && location == o.location;
        }
    };
    std::vector<Call> mCalls;
};

TEST(ZipArchiveTest, FailuresAreLoggedAsAssertions) {
    Layout layout;
    RawEntry locked = Entry("d.txt", std::string(3000, 'd'));
    locked.password = "pw";
    ziptest::WriteFile(layout.archive, ziptest::RawArchive({locked}));
    RecordingLogger logger;
    ZipArchive missing(Q(layout.root / "missing.zip"));
    EXPECT_EQ(missing.StartIterate(), 0);
    ZipArchive archive(Q(layout.archive));
    ASSERT_EQ(archive.StartIterate(), 1);
    EXPECT_TRUE(archive.ExtractCurrentToMemory(QStringLiteral("wrong")).isEmpty());
    // Failures are logged with severity -2, with the method name as location. A wrong password in
    // memory extraction gives two lines: the open failure, then the named reason.
    const std::vector<RecordingLogger::Call> expected = {
        {-2, "Can't open zip archive: " + Q(layout.root / "missing.zip"), "OpenArchive"},
        {-2, "Error with zipfile in unzOpenCurrentFilePassword", "ExtractCurrentToMemory"},
        {-2, "d.txt: Wrong password provided", "ExtractCurrentToMemory"},
    };
    EXPECT_EQ(logger.mCalls, expected);
}

// Lets gtest print a logged call readably when two call lists differ.
void PrintTo(const RecordingLogger::Call& call, std::ostream* out) {
    *out << call.severity << " \"" << call.message.toStdString() << "\" at " << call.location.toStdString();
}

// The reason an entry is refused or found damaged, as logged by both extractions.
struct RefusalCase {
    const char* label;
    Builder build;
    std::string password;
    std::string reason; // the logged line is "<name>: <reason>"
};

// declaredSize overrides the size written in the headers, so the entry can claim more or fewer
// bytes than it holds.
RawEntry Stored(std::string name, std::string data, int64_t declaredSize) {
    RawEntry e = Entry(std::move(name), std::move(data));
    e.declaredSize = declaredSize;
    return e;
}

// One deflated entry "d.txt" whose headers declare another uncompressed size.
Builder DeflatedDeclaring(std::string data, uint32_t declaredSize) {
    // Builds a real deflated entry through libzip, then patches only its declared uncompressed
    // size.
    return [data, declaredSize](const Layout& l) {
        ziptest::LibzipArchive(l.archive, {{"d.txt", data, true, ""}});
        std::string bytes = ReadFile(l.archive);
        ziptest::SetDeclaredSize(bytes, declaredSize);
        ziptest::WriteFile(l.archive, bytes);
    };
}

std::vector<RefusalCase> RefusalCases() {
    RawEntry aes = Entry("aes.txt", std::string(40, 'x'), ziptest::AesRecord());
    aes.method = 99;
    aes.flags = 1;
    // Method 12 (bzip2) is refused by its method number before any data is read.
    RawEntry bzip2 = Entry("b.txt", "BZh9");
    bzip2.method = 12;
    RawEntry flipped = Entry("f.txt", std::string(9000, 'f'));
    flipped.flipDataByte = true;
    const std::string text(100000, 'z');
    // Our own writer's fixed header, so the wrong password fails the check byte every time.
    RawEntry locked = Entry("w.txt", text);
    locked.password = "pw";
    // Each reason is compared verbatim after "<name>: ". The "stored, shorter" case expects
    // libzip's own message rather than the reader's.
    return {
        {"AES", Raw({aes}), "pw", "encrypted with AES, which is not supported"},
        {"bzip2", Raw({bzip2}), "", "compression method 12 is not supported"},
        {"wrong password", Raw({locked}), "nope", "Wrong password provided"},
        {"damaged data", Raw({flipped}), "", "CRC error"},
        {"stored, longer than declared", Raw({Stored("s.txt", std::string(1000, 's'), 10)}), "",
         "damaged: longer than its declared size of 10 bytes"},
        // libzip finds this one itself, from the stored size.
        {"stored, shorter than declared", Raw({Stored("s.txt", std::string(164, 's'), 200)}), "",
         "Zip archive inconsistent"},
        {"deflated, longer than declared", DeflatedDeclaring(text, 1000), "",
         "damaged: longer than its declared size of 1000 bytes"},
        {"deflated, shorter than declared", DeflatedDeclaring(text, 100001), "",
         "damaged: shorter than its declared size of 100001 bytes"},
    };
}

// An archive built in a fresh layout and opened, with a logger listening from the start.
struct BuiltArchive {
    // Member order matters: layout is built first, then the comma expression runs the builder
    // before built is set to true. The logger is constructed next, and the archive member opens
    // last, so the file exists and the logger hears the open.
    explicit BuiltArchive(const Builder& build) : built((build(layout), true)) {}
    Layout layout;
    bool built;
    RecordingLogger logger;
    ZipArchive archive{Q(layout.archive)};
};

TEST(ZipArchiveTest, RefusedAndDamagedEntriesLogWhyAndGiveNothing) {
    for (const RefusalCase& c : RefusalCases()) {
        SCOPED_TRACE(c.label);
        BuiltArchive built(c.build);
        ZipArchive& archive = built.archive;
        RecordingLogger& logger = built.logger;
        const Layout& layout = built.layout;
        ASSERT_EQ(archive.StartIterate(), 1);
        const QString line = archive.GetCurrentFileName() + ": " + Q(c.reason);
        bool ok = true;
        EXPECT_TRUE(archive.ExtractCurrentToMemory(Q(c.password), &ok).isEmpty());
        EXPECT_FALSE(ok);
        ASSERT_FALSE(logger.mCalls.empty());
        // Memory extraction may log earlier lines, so only the last one is checked, whereas file
        // extraction must log exactly one.
        EXPECT_EQ(logger.mCalls.back(), (RecordingLogger::Call{-2, line, "ExtractCurrentToMemory"}));
        logger.mCalls.clear();
        EXPECT_FALSE(archive.ExtractCurrentFile(Q(layout.destination), Q(c.password), 0));
        EXPECT_EQ(logger.mCalls, (std::vector<RecordingLogger::Call>{{-2, line, "ExtractCurrentFile"}}));
        // Neither path may leave anything in the destination, not even the folder.
        EXPECT_TRUE(ListAll(layout.destination).empty());
    }
}

TEST(ZipArchiveTest, EntriesAboveTheMemoryLimitAreRefusedBeforeReading) {
    // The memory cap, 67108864 bytes (64 MiB) per the logged text. An entry exactly at it is read
    // whole.
    const int limit = int(ZipArchive::cMaxMemoryEntrySize);
    struct Case {
        const char* label;
        Builder build;
        bool ok;
    };
    const Case cases[] = {
        {"at the limit", Libzip({{"p", std::string(size_t(limit), '\0'), true, ""}}), true},
        {"one byte above", Libzip({{"p", std::string(size_t(limit) + 1, '\0'), true, ""}}), false},
        {"a small entry declaring 256 MiB", Raw({Stored("p", std::string(164, 'p'), int64_t(256) << 20)}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        BuiltArchive built(c.build);
        ZipArchive& archive = built.archive;
        RecordingLogger& logger = built.logger;
        ASSERT_EQ(archive.StartIterate(), 1);
        bool ok = !c.ok;
        const QByteArray bytes = archive.ExtractCurrentToMemory(QString(), &ok);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(bytes.size(), c.ok ? limit : 0);
        if (!c.ok) {
            // The refusal logs two lines, and the second carries the cap.
            ASSERT_EQ(logger.mCalls.size(), 2u);
            EXPECT_TRUE(logger.mCalls[1].message.contains(QStringLiteral("above the 67108864 bytes read into memory")))
                << logger.mCalls[1].message.toStdString();
        }
    }
}

// A bomb extracted to a file is refused with a text for the user, and leaves nothing: by its
// declared size before anything is written, and when it declares less than it holds, at the
// declared size, which is below the cap. The cap is lowered here, so no test writes 256 MiB.
TEST(ZipArchiveTest, EntriesAboveTheFileLimitAreRefusedAndLeaveNothing) {
    // The default file cap is 256 MiB. The cases below pass 64 KiB instead, so no test writes that
    // much.
    EXPECT_EQ(ZipArchive::cMaxFileEntrySize, quint64(256) << 20);
    const quint64 cap = 64 * 1024;
    const std::string zeros(size_t(4) << 20, '\0'); // 4 MiB: about 4 KiB deflated
    struct Case {
        const char* label;
        Builder build;
        quint64 cap;
        std::string error;  // "" for a file written whole
        std::string logged; // the reason logged after "p: "
    };
    const std::string tooLarge = "Can't extract p from %1: it is larger than 65536 bytes.";
    // 65537 is one byte over the 65536 cap. 4194304 is the bomb's 4 MiB of zeros, and 268435457 is
    // one byte over the default 256 MiB cap. The last case declares 1000 bytes but holds 4 MiB, so
    // writing stops at the declared size and reports a read error.
    const Case cases[] = {
        {"at the cap", Libzip({{"p", std::string(size_t(cap), '\0'), true, ""}}), cap, "", ""},
        {"one byte above", Libzip({{"p", std::string(size_t(cap) + 1, '\0'), true, ""}}), cap, tooLarge,
         "its declared size of 65537 bytes is above the 65536 bytes extracted to a file"},
        {"a deflated bomb", Libzip({{"p", zeros, true, "pw"}}), cap, tooLarge,
         "its declared size of 4194304 bytes is above the 65536 bytes extracted to a file"},
        {"a small entry declaring more than the default cap",
         Raw({Stored("p", std::string(164, 'p'), (int64_t(256) << 20) + 1)}), ZipArchive::cMaxFileEntrySize,
         "Can't extract p from %1: it is larger than 256 MiB.",
         "its declared size of 268435457 bytes is above the 268435456 bytes extracted to a file"},
        {"a bomb declaring less than it holds", [&](const Layout& l) {
             ziptest::LibzipArchive(l.archive, {{"p", zeros, true, ""}});
             std::string bytes = ReadFile(l.archive);
             ziptest::SetDeclaredSize(bytes, 1000);
             ziptest::WriteFile(l.archive, bytes);
         },
         cap, "Can't read from %1", "damaged: longer than its declared size of 1000 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        BuiltArchive built(c.build);
        ZipArchive& archive = built.archive;
        const Layout& layout = built.layout;
        ASSERT_EQ(archive.StartIterate(), 1);
        // The password "pw" is passed to every case, so only the bomb case's encryption uses it.
        const bool written = archive.ExtractCurrentFile(Q(layout.destination), Q("pw"), 0, c.cap);
        EXPECT_EQ(written, c.error.empty());
        if (written) {
            // A file at the cap is written whole, and nothing else appears.
            EXPECT_EQ(ListAll(layout.destination), (std::map<std::string, std::string>{{"p", std::string(size_t(cap), '\0')}}));
            continue;
        }
        // A refused entry leaves an empty destination and a user-facing error, and its last logged
        // line gives the reason.
        EXPECT_EQ(archive.GetLastError(), Q(c.error).arg(Q(layout.archive)));
        EXPECT_TRUE(ListAll(layout.destination).empty());
        ASSERT_FALSE(built.logger.mCalls.empty());
        EXPECT_EQ(built.logger.mCalls.back(),
                  (RecordingLogger::Call{-2, Q("p: " + c.logged), "ExtractCurrentFile"}));
    }
}

#ifndef TROVEL_TEST_UNDER_SANITIZER
// Under a capped address space an entry that does not fit is a failure, never an exception; an
// entry that declares more than it holds takes no memory for the claim.
TEST(ZipArchiveTest, MemoryExtractionUnderAMemoryLimitFailsWithoutThrowing) {
    // The lying archive declares 60 MiB but holds 164 bytes, while the other holds a real 60 MiB
    // entry. Both are under the 64 MiB memory cap, so only the address-space limit can make them
    // fail.
    Layout layout;
    const std::string lying = layout.root / "lying.zip";
    ziptest::WriteFile(lying, ziptest::RawArchive({Stored("p", std::string(164, 'p'), int64_t(60) << 20)}));
    ziptest::LibzipArchive(layout.archive, {{"big", std::string(size_t(60) << 20, '\0'), true, ""}});
    // The limit is set in a forked child so it does not stick to the test process. Codes 10 and 11
    // mark setup failures, 20 to 22 the lying archive and 30 to 32 the real one.
    const int result = ForkedChild::RunCheck([&] {
        long pages = 0;
        std::FILE* statm = std::fopen("/proc/self/statm", "r");
        if (statm == nullptr || std::fscanf(statm, "%ld", &pages) != 1)
            return 10;
        std::fclose(statm);
        // The first field of /proc/self/statm is the process's total size in pages. Allowing 24
        // MiB on top of it leaves too little room for a 60 MiB buffer.
        const rlim_t cap = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (24ul << 20);
        const rlimit limit{cap, cap};
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            return 11;
        int code = 20;
        for (const std::string& path : {lying, layout.archive}) {
            try {
                ZipArchive archive(Q(path));
                if (archive.StartIterate() != 1)
                    return code;
                bool ok = true;
                // Both archives must fail with empty bytes and ok == false. The lying one fails
                // because it holds less than it declares, without first reserving the 60 MiB it
                // claims.
                if (!archive.ExtractCurrentToMemory(QString(), &ok).isEmpty() || ok)
                    return code + 1;
            } catch (...) {
                return code + 2;
            }
            code += 10;
        }
        return 0;
    });
    EXPECT_EQ(result, 0);
}
#endif

} // namespace
