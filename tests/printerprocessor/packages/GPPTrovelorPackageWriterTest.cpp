// The package writer: what it writes, read back with plain libzip, and the actor it registers.
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "printerprocessor/actors/ActorTestSupport.h"
#include "core/support/GStringSupport.h"
#include "core/text/encodings/GASCIIEncoding.h"
#include "printerprocessor/packages/GPPTrovelorPackage.h"
#include "printerprocessor/packages/GPPTrovelorPackageWriter.h"
#include "services/preferences/GPrefMemoryModule.h"
#include "support/CaseInChild.h"
#include "support/FileFixtures.h"

using namespace actortest;

namespace {

// Records what ReadWithLibzip learns of one entry. It notes whether the entry uses traditional
// PKWARE encryption, whether it is deflated, and whether libzip opens it without a password. It
// also keeps the bytes read with the password, left empty when any read step fails.
struct ReadEntry {
    std::string name;
    bool traditional = false;
    bool deflated = false;
    bool readsWithout = false;
    std::string bytes;  // with the password
};

// Opens the archive read-only with libzip and reports each entry in archive order. An archive that
// does not open gives an empty list, which the callers' size checks then catch.
std::vector<ReadEntry> ReadWithLibzip(std::string const& path, std::string const& password) {
    std::vector<ReadEntry> entries;
    int code = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (zip == nullptr)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(zip, zip_uint64_t(i), 0, &st);
        ReadEntry entry;
        entry.name = st.name;
        entry.traditional = st.encryption_method == ZIP_EM_TRAD_PKWARE;
        entry.deflated = st.comp_method == ZIP_CM_DEFLATE;
        // No default password is set, so this open succeeds only for an entry libzip can read
        // without decryption; a non-null handle means the entry is readable without the password.
        zip_file_t* plain = zip_fopen_index(zip, zip_uint64_t(i), 0);
        entry.readsWithout = plain != nullptr;
        if (plain != nullptr)
            zip_fclose(plain);
        zip_file_t* file = zip_fopen_index_encrypted(zip, zip_uint64_t(i), 0, password.c_str());
        // st.size is the uncompressed size, so the buffer holds the whole entry. The bytes are
        // kept only when all of them came back and the close succeeded.
        std::string bytes(st.size, '\0');
        if (file != nullptr && zip_fread(file, bytes.data(), st.size) == zip_int64_t(st.size) && zip_fclose(file) == 0)
            entry.bytes = bytes;
        entries.push_back(entry);
    }
    // Frees the archive handle without writing anything back.
    zip_discard(zip);
    return entries;
}

}  // namespace

TEST(GPPTrovelorPackage, ThePasswordIsKeptScrambled) {
    StartFoundation();
    GPPTrovelorPackage::Password const password;
    std::string const& plain = password.Get();
    // The password must be 29 printable ASCII characters, space excluded, before its scrambled
    // form is compared with the stored constant.
    ASSERT_EQ(29u, plain.size());
    for (char c : plain)
        EXPECT_TRUE(c > 0x20 && c < 0x7F);
    GBuffer const scrambled = GStringSupport::Scramble(T(plain)).GetBuffer(GASCIIEncoding::GetInstance());
    EXPECT_EQ(GPPTrovelorPackage::cScrambledZipPassword, S(scrambled));
}

class PackageWriter : public SandboxedUser {};

TEST_F(PackageWriter, WritesTheEntriesInOrderUnderThePackagePassword) {
    GPrefMemoryModule prefs;
    // The preference written here must come back unchanged from the Project.prefs entry read
    // below.
    prefs.Set(B("PluginSettings"), B("MarkOffset"), T("2.500000"));
    GPPTrovelorPackageWriter writer;
    ASSERT_TRUE(writer.AddProjectPrefs(prefs));
    writer.AddPrinterFile("job.joboptions", "<< /Job 1 >>");
    writer.AddEntry("Other/ü.txt", "other");
    GPathName const package = GPPTrovelorPackageWriter::GetPackagePath(T("GUID-1"));
    std::string error;
    ASSERT_TRUE(writer.Write(package, error)) << error;

    std::string const path = U8(package.GetNativePathString());
    // GetPackagePath places a package at Settings/<GUID>/Package.trovelor under the cache folder.
    EXPECT_EQ(CacheFolder() + "/Settings/GUID-1/Package.trovelor", path);
    GPPTrovelorPackage::Password const password;
    std::vector<ReadEntry> const entries = ReadWithLibzip(path, password.Get());
    // Entries come out in the order they were added. Prefs go under Project/, printer files under
    // PrinterFiles/, and AddEntry keeps its name as given, non-ASCII characters included.
    ASSERT_EQ(3u, entries.size());
    EXPECT_EQ("Project/Project.prefs", entries[0].name);
    EXPECT_EQ("PrinterFiles/job.joboptions", entries[1].name);
    EXPECT_EQ("Other/ü.txt", entries[2].name);
    // Every entry must be deflated, encrypted with traditional PKWARE and unreadable without the
    // password.
    for (ReadEntry const& entry : entries) {
        EXPECT_TRUE(entry.traditional) << entry.name;
        EXPECT_TRUE(entry.deflated) << entry.name;
        EXPECT_FALSE(entry.readsWithout) << entry.name;
    }
    EXPECT_EQ("<< /Job 1 >>", entries[1].bytes);
    GString text;
    ASSERT_TRUE(GStringSupport::AssignEncoding(B(entries[0].bytes), text));
    EXPECT_EQ("2.500000", U8(GPrefMemoryModule(text).Get(B("PluginSettings"), B("MarkOffset"))));
    // The plain password must not appear anywhere in the bytes of the written file.
    EXPECT_EQ(std::string::npos, ReadFile(path).find(password.Get()));
}

TEST_F(PackageWriter, RegistersOneOfferedActorPerName) {
    GPathName const package = GPPTrovelorPackageWriter::GetPackagePath(T("GUID-2"));
    // Registering the same actor name twice keeps one actor. The PDF settings, build number and
    // package path read back are those of the later call.
    ASSERT_TRUE(GPPTrovelorPackageWriter::Register(T("Press"), package, 1234, T("High Quality")));
    ASSERT_TRUE(GPPTrovelorPackageWriter::Register(T("Press"), package, 1235, T("Smallest")));
    GTable<GString> names;
    ASSERT_TRUE(GPPActorRegistry().GetActorList(names));
    ASSERT_EQ(1, names.GetCount());
    GPPSettings settings;
    ASSERT_TRUE(GPPActorRegistry().GetActor(T("Press"), settings));
    EXPECT_TRUE(settings.IsPlugin);
    EXPECT_EQ("Smallest", U8(settings.PDFSettings));
    EXPECT_EQ("Press", U8(settings.TrovelorName));
    EXPECT_EQ(U8(package.GetNativePathString()), U8(settings.ContextFilePath.GetNativePathString()));
    EXPECT_EQ(1235, GPPSettings::GetBuildNumber(settings));
    GString guid;
    ASSERT_TRUE(GPPSettings::GetGUID(settings, guid));
    EXPECT_EQ("GUID-2", U8(guid));
}

TEST_F(PackageWriter, AFailedWriteLeavesNoPackage) {
    std::string const blocker = mTemp / "blocker";
    // A plain file stands where the package's parent folder must be, so Write cannot create the
    // folders it needs.
    std::ofstream(blocker) << "a file where a folder should be";
    GPathName package;
    package.SetNativePathString(T(blocker + "/GUID/Package.trovelor"));
    GPPTrovelorPackageWriter writer;
    writer.AddPrinterFile("job.joboptions", "x");
    std::string error;
    EXPECT_FALSE(writer.Write(package, error));
    // The error names the blocking path but must not contain the password.
    EXPECT_NE(std::string::npos, error.find(blocker)) << error;
    GPPTrovelorPackage::Password const password;
    EXPECT_EQ(std::string::npos, error.find(password.Get()));
}

// The other shapes a package may arrive in: a stored entry, a name in its own bytes without the
// UTF-8 flag, a link; each still under the password.
TEST_F(PackageWriter, EntryOptionsStoreKeepRawNamesAndWriteLinks) {
    GPPTrovelorPackageWriter::EntryOptions stored;
    stored.store = true;
    GPPTrovelorPackageWriter::EntryOptions raw;
    raw.rawName = true;
    GPPTrovelorPackageWriter::EntryOptions link;
    link.link = true;
    GPPTrovelorPackageWriter writer;
    writer.AddEntry("stored.txt", "stored bytes", stored);
    // This name has a byte outside ASCII and is kept as raw bytes, without the UTF-8 flag.
    writer.AddEntry("Qualit\x8At.txt", "raw", raw);
    writer.AddEntry("link", "../target", link);
    GPathName const package = GPPTrovelorPackageWriter::GetPackagePath(T("GUID-2"));
    std::string error;
    ASSERT_TRUE(writer.Write(package, error)) << error;
    std::string const path = U8(package.GetNativePathString());
    GPPTrovelorPackage::Password const password;
    std::vector<ReadEntry> const entries = ReadWithLibzip(path, password.Get());
    ASSERT_EQ(3u, entries.size());
    // The stored entry is not deflated yet is still encrypted, the raw-named entry is deflated as
    // usual, and the link's content is its target text.
    EXPECT_FALSE(entries[0].deflated);
    EXPECT_EQ("stored bytes", entries[0].bytes);
    EXPECT_TRUE(entries[1].deflated);
    EXPECT_EQ("../target", entries[2].bytes);
    for (ReadEntry const& entry : entries) {
        EXPECT_TRUE(entry.traditional) << entry.name;
        EXPECT_FALSE(entry.readsWithout) << entry.name;
    }

    int code = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &code);
    ASSERT_NE(nullptr, zip);
    EXPECT_STREQ("Qualit\x8At.txt", zip_get_name(zip, 1, ZIP_FL_ENC_RAW));
    // These are the Unix modes expected in the upper 16 bits of the external attributes: 0100644
    // for each regular file and 0120777 for the symbolic link.
    std::uint32_t const modes[] = {0100644, 0100644, 0120777};
    for (zip_uint64_t i = 0; i < 3; ++i) {
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        ASSERT_EQ(0, zip_file_get_external_attributes(zip, i, 0, &system, &attributes));
        EXPECT_EQ(ZIP_OPSYS_UNIX, system);
        EXPECT_EQ(modes[i], attributes >> 16) << i;
    }
    zip_discard(zip);
    // No central record carries the UTF-8 flag (bit 11) for the raw name.
    std::string const bytes = ReadFile(path);
    // Scans for every central directory header signature; in each header the file name starts 46
    // bytes in.
    for (size_t at = bytes.find("PK\x01\x02"); at != std::string::npos; at = bytes.find("PK\x01\x02", at + 4)) {
        if (bytes.compare(at + 46, 13, "Qualit\x8At.txt") == 0) {
            // The general-purpose flag word sits at offset 8 and is little-endian, so its bit 11
            // is 0x08 in byte 9.
            EXPECT_EQ(0, uint8_t(bytes[at + 9]) & 0x08);
        }
    }
}

namespace {

// The names in a folder, hidden ones too.
std::set<std::string> NamesIn(std::string const& folder) {
    // directory_iterator lists every entry except . and .., dot names included, so a hidden
    // leftover from a write would show up.
    std::set<std::string> names;
    for (auto const& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

}  // namespace

// A new package takes a free name whole and leaves nothing hidden; a name something has (a file,
// a folder, a link that leads nowhere) fails with `exists`, and what stands there stays. Run again
// below where the file system refuses links, and rename-no-replace too.
TEST_F(PackageWriter, ANewPackageTakesOnlyAFreeName) {
    GPPTrovelorPackageWriter writer;
    writer.AddPrinterFile("job.joboptions", "<< /Job 2 >>");
    std::string const folder = mTemp / "packages";
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    GPathName package;
    package.SetNativePathString(T(folder + "/Package.trovelor"));
    std::string error;
    // exists starts opposite to each expected result, so a WriteNew that never sets it is caught.
    bool exists = true;
    ASSERT_TRUE(writer.WriteNew(package, error, exists)) << error;
    EXPECT_FALSE(exists);
    GPPTrovelorPackage::Password const password;
    std::vector<ReadEntry> const entries = ReadWithLibzip(folder + "/Package.trovelor", password.Get());
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ("<< /Job 2 >>", entries[0].bytes);
    std::string const before = ReadFile(folder + "/Package.trovelor");
    ASSERT_TRUE(std::filesystem::create_directory(folder + "/Folder.trovelor"));
    // A symbolic link to a missing target still takes the name, although nothing exists behind it.
    std::filesystem::create_symlink(folder + "/nowhere", folder + "/Dangling.trovelor");
    for (char const* taken : {"Package.trovelor", "Folder.trovelor", "Dangling.trovelor"}) {
        SCOPED_TRACE(taken);
        package.SetNativePathString(T(folder + "/" + taken));
        exists = false;
        EXPECT_FALSE(writer.WriteNew(package, error, exists));
        EXPECT_TRUE(exists);
        EXPECT_NE(std::string::npos, error.find(folder + "/" + taken)) << error;
    }
    // The failed attempts changed neither the existing package nor the folder, and they left no
    // new names in the parent folder.
    EXPECT_EQ(before, ReadFile(folder + "/Package.trovelor"));
    EXPECT_TRUE(std::filesystem::is_empty(folder + "/Folder.trovelor"));
    EXPECT_EQ((std::set<std::string>{"Package.trovelor", "Folder.trovelor", "Dangling.trovelor"}), NamesIn(folder));
}

TEST(PackageWriterWays, WhereTheFileSystemRefusesAWayTheNextIsTaken) {
    // The child runs below carry LD_PRELOAD, so this case skips there instead of starting children
    // of its own.
    if (std::getenv("LD_PRELOAD") != nullptr)
        GTEST_SKIP() << "runs in its parent only";
    char const* sanitizer = std::getenv("ASAN_OPTIONS");
    // verify_asan_link_order=0 lets an ASan build start with another library preloaded ahead of
    // the runtime; the caller's other ASan options are kept.
    std::string const asan = std::string(sanitizer != nullptr ? sanitizer : "") + ":verify_asan_link_order=0";
    for (char const* library : {TROVEL_PRELOAD_NO_LINKS, TROVEL_PRELOAD_NO_LINKS_NOR_NOREPLACE}) {
        SCOPED_TRACE(library);
        // Runs the free-name case again in a child under each preload library, so the writer's
        // other ways of creating the package are each taken. Both the exit status and the case
        // result must report success.
        ChildCaseRun const run = RunCaseInChild("PackageWriter.ANewPackageTakesOnlyAFreeName",
                                                {{"LD_PRELOAD", library}, {"ASAN_OPTIONS", asan}});
        EXPECT_EQ(0, run.status) << run.log;
        EXPECT_TRUE(run.passed) << run.log;
    }
}
