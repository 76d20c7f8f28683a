// The whole road of an export with the real programs, as a user meets it: the printer-processor
// makes and registers Trovelors and serves, the stand-in host loads the built plug-in, opens the
// sample document or book and drives the export dialog, and the PDF, the file package, the
// notices the receiver took and the plug-in's remembered choices are what comes out. Receivers
// that are dead, stopped or never read, and a damaged package, end with the system's message.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <set>

#include "support/HostRun.h"
#include "support/TrovelorPackages.h"
#include "support/Watchdog.h"
#include "tools/printer-processor/StandInFixture.h"

using namespace standin;

namespace {

constexpr const char* cDocumentAction = "0x198C04";
constexpr const char* cBookAction = "0x198C06";
// The host's status after a run whose export showed the user an error.
constexpr int cErrorShown = 4;
constexpr const char* cTrovelor = "Proof Press";
constexpr const char* cGUID = "e2e-press";
constexpr const char* cLaunchManually =
    "message \"Export to Trovelor error\": Unable to automatically launch Trovelor. Launch the Trovelor manually and "
    "try again.";
// The dialog as a user fills it for a document: the Trovelor, pages 1-3 and 5, a 3 mm bleed, the
// file package, OK.
constexpr const char* cWholeDialog =
    "choose Press Quality\n"
    "check Range:\n"
    "type rangeEdit 1-3,5\n"
    "expand Options\n"
    "check Bleed:\n"
    "type bleedAmount 3mm\n"
    "check Include File Package\n"
    "button OK\n";

std::string Sample(const std::string& leaf) { return std::string(TROVEL_SAMPLES) + "/" + leaf; }

std::string Shell(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    char chunk[4096];
    std::size_t n = 0;
    while (pipe && (n = fread(chunk, 1, sizeof chunk, pipe.get())) > 0)
        out.append(chunk, n);
    return out;
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The PDFs the host wrote, in the order it wrote them.
std::vector<std::string> PdfsWritten(const HostResult& result) {
    std::vector<std::string> pdfs;
    const std::regex written("\nhost: PDF \"([^\"]+)\" written");
    const std::string out = "\n" + result.out;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), written); it != std::sregex_iterator(); ++it)
        pdfs.push_back((*it)[1]);
    return pdfs;
}

// The names in a folder, "." and ".." left out; empty when it cannot be listed.
std::set<std::string> Entries(const std::string& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(folder, error); !error && it != std::filesystem::directory_iterator();
         it.increment(error))
        names.insert(it->path().filename().string());
    return names;
}

bool IsProcessFolderName(const std::string& name) {
    return !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
}

// The ID of a process that has ended (and been reaped): no process of it runs.
pid_t EndedProcessID() {
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

// A UTF-16LE preference file read as its ASCII characters.
std::string ReadUTF16AsASCII(const std::string& path) {
    const std::string bytes = packagetest::ReadBytes(path);
    std::string text;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
        if (bytes[i + 1] == 0)
            text += bytes[i] == '\r' ? '\n' : bytes[i];
    return text;
}

// One host run after another in one sandbox, each with the built bundle, offscreen.
class ExportEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        mEnvironment.Set("QT_QPA_PLATFORM", "offscreen");
        mEnvironment.Set("XDG_CACHE_HOME", mSandbox.Root() + "/data");
        MakeTrovelor(cTrovelor, cGUID, "Press Quality", {"UserSettings=true", "IncludeFilePackage=false"});
        MakeTrovelor("Screen Proof", "e2e-screen", "Smallest File Size", {});
    }

    static void MakeTrovelor(const std::string& name, const std::string& guid, const std::string& settingsName,
                             const std::vector<std::string>& settings) {
        std::vector<std::string> arguments{"--make-trovelor", name, "--job-options", Sample("Press.joboptions"),
                                           "--guid", guid, "--pdf-settings", settingsName};
        for (const std::string& setting : settings) {
            arguments.push_back("--setting");
            arguments.push_back(setting);
        }
        SpawnedProgram program;
        ASSERT_TRUE(program.Start(TROVEL_PRINTER_PROCESSOR, arguments));
        ASSERT_EQ(0, program.Wait(30000)) << name;
    }

    std::string Package(const std::string& guid) const {
        return mSandbox.Root() + "/data/Kelvora/Trovelor/Cache/Settings/" + guid + "/Package.trovelor";
    }

    // The plug-in's private temporary root, the user's output folder in it, and the Trovelor's own
    // output folder in that, where its PDFs go.
    std::string TemporaryRoot() const { return mSandbox.Root() + "/tmp/TrovelPluginTemp-" + std::to_string(getuid()); }
    std::string UserOutput() const { return TemporaryRoot() + "/Output-" + getpwuid(getuid())->pw_name; }
    std::string OutputOf(const std::string& trovelor) const { return UserOutput() + "/" + trovelor; }

    // A receiver that takes jobs from anywhere in the sandbox's temporary folder.
    bool StartReceiver(StandIn& receiver, const std::vector<std::string>& extra = {}) {
        std::vector<std::string> arguments{"--folder", mSandbox.Root() + "/tmp"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return receiver.Start(mSandbox.Out() + "/notices-" + std::to_string(++mReceivers) + ".txt", arguments);
    }

    // Ends a receiver as the system does, and gives its exit status.
    static int Stop(StandIn& receiver) {
        receiver.Program().Signal(SIGTERM);
        return receiver.Program().Wait();
    }

    static std::vector<std::string> HostArguments(const std::string& open, const std::string& file,
                                                  const std::string& scriptFile, const std::vector<std::string>& actions) {
        std::vector<std::string> arguments{open, file, "--script", scriptFile};
        for (const std::string& action : actions) {
            arguments.push_back("--run");
            arguments.push_back(action);
        }
        arguments.push_back(TROVEL_EXPORT_BUNDLE);
        return arguments;
    }

    HostResult Export(const std::string& open, const std::string& file, const std::string& script,
                      const std::vector<std::string>& actions) {
        return Export({}, open, file, script, actions);
    }

    // The same, with the host's options (--fail, --crash, --save-folder, --events) before the rest.
    HostResult Export(const std::vector<std::string>& options, const std::string& open, const std::string& file,
                      const std::string& script, const std::vector<std::string>& actions) {
        std::vector<std::string> arguments = options;
        for (const std::string& argument : HostArguments(open, file, mHost.Write("script.txt", script), actions))
            arguments.push_back(argument);
        return mHost.Run(arguments);
    }

    HostResult ExportDocument(const std::string& script) {
        return Export("--document", Sample("Brochure.json"), script, {cDocumentAction});
    }

    // A receiver that never takes a notice costs each send of the host this bound, not the
    // product's 3.3 s. Only the host gets it: this process reads the bound once, at its first send,
    // and keeps it for the cases that follow.
    HostResult ExportDocumentWithShortWait(const std::string& script) {
        ScopedEnvironment wait;
        wait.Set("TROVEL_NOTICE_WAIT_MS", "300");
        return ExportDocument(script);
    }

    // The host let go of everything, and no folder of a package read is left in the plug-in's
    // temporary folder.
    void ExpectClean(const HostResult& result) const {
        ::ExpectClean(result);
        const std::string temporary = TemporaryRoot();
        std::error_code error;
        for (auto it = std::filesystem::recursive_directory_iterator(temporary, error);
             it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            EXPECT_NE(0u, it->path().filename().string().rfind("Package", 0)) << it->path();
        }
    }

    static void ExpectNotice(const Line& line, const std::string& job, const std::string& detail) {
        ASSERT_GT(line.size(), static_cast<std::size_t>(cDetail)) << job;
        EXPECT_EQ("accepted", line[cVerdict]) << job;
        EXPECT_EQ(job, line[cJobPath]);
        EXPECT_EQ(cTrovelor, line[cPrinter]);
        EXPECT_EQ("10987", line[cPort]);
        EXPECT_EQ("1", line[cCopies]);
        if (!detail.empty()) {
            EXPECT_EQ(detail, line[cDetail]) << job;
        }
    }

    // The export that a dead, stopped or silent receiver could not take: the PDF stays and the
    // user is asked to launch the Trovelor.
    void ExpectLaunchManually(const HostResult& result) {
        EXPECT_EQ(cErrorShown, result.exit) << result.out << result.errors;
        EXPECT_TRUE(result.Printed(cLaunchManually)) << result.out;
        EXPECT_TRUE(IsFile(OutputOf(cTrovelor) + "/Brochure.pdf")) << result.out;
        ExpectClean(result);
    }

    const Watchdog mWatchdog{std::chrono::seconds(240), "export end to end"};
    Sandbox mSandbox;
    ScopedEnvironment mEnvironment;
    HostRun mHost;
    int mReceivers = 0;
};

TEST_F(ExportEndToEnd, TheWholeDialogGivesThePdfThePackageBothNoticesAndRemembersTheChoices) {
    StandIn receiver;
    ASSERT_TRUE(StartReceiver(receiver));
    const HostResult result = ExportDocument(cWholeDialog);
    ASSERT_EQ(0, result.exit) << result.out << result.errors;
    EXPECT_EQ(std::string::npos, result.out.find("(not possible)")) << result.out;
    EXPECT_EQ(std::string::npos, result.out.find("message ")) << result.out;
    EXPECT_TRUE(result.Printed("script: line 3: type rangeEdit 1-3,5 -> \"1-3,5\"")) << result.out;
    // The dialog and nothing else held the host's modal state, once.
    EXPECT_TRUE(result.Printed("host: modal state 1 acquired, depth 1")) << result.out;
    EXPECT_TRUE(result.Printed("host: modal state 1 released, depth 0")) << result.out;
    ExpectClean(result);

    const std::string pdf = OutputOf(cTrovelor) + "/Brochure.pdf";
    const std::string package = OutputOf(cTrovelor) + "/Brochure Folder";
    EXPECT_TRUE(result.Printed("host: PDF \"" + pdf + "\" written, 4 pages")) << result.out;
    // The boxes as poppler reads them: the trim is the page, the bleed 3 mm (8.50 pt) beyond it.
    const std::string boxes = Shell("pdfinfo -box -f 1 -l 4 '" + pdf + "' 2>&1");
    EXPECT_TRUE(std::regex_search(boxes, std::regex("\nPages: +4\n"))) << boxes;
    std::smatch trim;
    std::smatch bleed;
    ASSERT_TRUE(std::regex_search(boxes, trim, std::regex(R"(Page    4 TrimBox: +([0-9.]+) +([0-9.]+) +([0-9.]+) +([0-9.]+))")))
        << boxes;
    ASSERT_TRUE(std::regex_search(boxes, bleed, std::regex(R"(Page    4 BleedBox: +([0-9.]+) +([0-9.]+) +([0-9.]+) +([0-9.]+))")))
        << boxes;
    EXPECT_NEAR(595.0, std::stod(trim[3]) - std::stod(trim[1]), 0.01);
    EXPECT_NEAR(842.0, std::stod(trim[4]) - std::stod(trim[2]), 0.01);
    for (int edge : {1, 2})
        EXPECT_NEAR(8.50, std::stod(trim[edge]) - std::stod(bleed[edge]), 0.01) << boxes;
    for (int edge : {3, 4})
        EXPECT_NEAR(8.50, std::stod(bleed[edge]) - std::stod(trim[edge]), 0.01) << boxes;
    EXPECT_TRUE(IsFile(package + "/Fonts.txt"));
    EXPECT_TRUE(IsFile(package + "/Report.txt"));
    // The sample is its own file: its copy is that file, byte for byte.
    EXPECT_EQ(packagetest::ReadBytes(Sample("Brochure.json")), packagetest::ReadBytes(package + "/Brochure.json"));

    const std::vector<Line> lines = receiver.AwaitLines(2);
    ASSERT_EQ(2u, lines.size());
    ExpectNotice(lines[0], pdf, "");
    ExpectNotice(lines[1], package, "folder");
    EXPECT_EQ(lines[0][cSender], lines[1][cSender]);
    EXPECT_EQ(std::to_string(receiver.Registration()), lines[0][cRegistration]);

    // The plug-in's preference file keeps the Trovelor picked and the package choice for its GUID.
    const std::string prefs = ReadUTF16AsASCII(mSandbox.Root() +
                                               "/config/Kelvora Prefs Folder/Trovel_DO2024_InDesign/TrovelPlugins.pref");
    EXPECT_TRUE(std::regex_search(prefs, std::regex(R"("ZARidizoUI"\n#BEGINDICT\n[^#]*"LastSelectedPDFSetting" "Proof Press"\n)")))
        << prefs;
    EXPECT_TRUE(std::regex_search(prefs, std::regex(R"("e2e-press"\n#BEGINDICT\n[^#]*"IncludeFilePackageChecked" "true"\n)")))
        << prefs;
    EXPECT_EQ(0, Stop(receiver));
}

TEST_F(ExportEndToEnd, TheSampleBookGoesOutWholeWithItsPackage) {
    StandIn receiver;
    ASSERT_TRUE(StartReceiver(receiver));
    const HostResult result = Export("--book", Sample("Catalogue.json"),
                                     "choose Press Quality\ncheck Include File Package\nbutton OK\n", {cBookAction});
    ASSERT_EQ(0, result.exit) << result.out << result.errors;
    EXPECT_EQ(std::string::npos, result.out.find("message ")) << result.out;
    // A book has no page range: the range controls cannot be used.
    const std::string pdf = OutputOf(cTrovelor) + "/Catalogue.pdf";
    EXPECT_TRUE(result.Printed("host: PDF \"" + pdf + "\" written, 3 chapters, 5 pages")) << result.out;
    EXPECT_TRUE(result.Printed("session PDF preferences: unchanged")) << result.out;
    ExpectClean(result);
    const std::vector<Line> lines = receiver.AwaitLines(2);
    ASSERT_EQ(2u, lines.size());
    ExpectNotice(lines[0], pdf, "");
    ExpectNotice(lines[1], OutputOf(cTrovelor) + "/Catalogue Folder", "folder");
    // The book's file and each chapter's, side by side under their own names: each chapter byte
    // for byte, the book listing them where they are now.
    const std::string package = OutputOf(cTrovelor) + "/Catalogue Folder";
    EXPECT_EQ((std::set<std::string>{"Catalogue.json", "Cover.json", "Papers.json", "Inks.json", "Fonts.txt",
                                     "Report.txt"}),
              Entries(package));
    for (const char* file : {"chapters/Cover.json", "chapters/Papers.json", "chapters/Inks.json"})
        EXPECT_EQ(packagetest::ReadBytes(Sample(file)),
                  packagetest::ReadBytes(package + "/" + std::filesystem::path(file).filename().string()))
            << file;
    std::string book = packagetest::ReadBytes(Sample("Catalogue.json"));
    const std::string listed = R"(["chapters/Cover.json", "chapters/Papers.json", "chapters/Inks.json"])";
    ASSERT_NE(std::string::npos, book.find(listed)) << book;
    book.replace(book.find(listed), listed.size(), R"(["Cover.json", "Papers.json", "Inks.json"])");
    EXPECT_EQ(book, packagetest::ReadBytes(package + "/Catalogue.json"));
    EXPECT_EQ(0, Stop(receiver));
}

// The PDF takes the book's name, the package folder its file's: here they differ.
TEST_F(ExportEndToEnd, ABookNamedOtherThanItsFileNamesItsPdfAndItsPackageApart) {
    StandIn receiver;
    ASSERT_TRUE(StartReceiver(receiver));
    const std::string book = mHost.Write("book-dup.json", "{\"name\": \"Mein Buch.indb\", \"chapters\": [\"" +
                                                              Sample("chapters/Cover.json") + "\"]}");
    const HostResult result =
        Export("--book", book, "choose Press Quality\ncheck Include File Package\nbutton OK\n", {cBookAction});
    ASSERT_EQ(0, result.exit) << result.out << result.errors;
    EXPECT_NE(std::string::npos, result.out.find("host: PDF \"" + OutputOf(cTrovelor) + "/Mein Buch.pdf\" written"))
        << result.out;
    EXPECT_TRUE(IsFolder(OutputOf(cTrovelor) + "/book-dup Folder")) << result.out;
    EXPECT_FALSE(IsFolder(OutputOf(cTrovelor) + "/Mein Buch Folder")) << result.out;
    ExpectClean(result);
    EXPECT_EQ(2u, receiver.AwaitLines(2).size());
    EXPECT_EQ(0, Stop(receiver));
}

std::string Repeat(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

// Every name an export makes follows one rule, in the plug-in and in the host: at most 248 bytes
// (room beside it for a hold or a writer's temporary), cut at its end before its extension and
// before a whole character, and a document's extension once. So a long name exports whole with
// its package, and an untitled one is saved; "é" is two bytes.
TEST_F(ExportEndToEnd, ANameTooLongForAFileIsShortenedAlikeOnEveryRoad) {
    struct Case {
        const char* what;
        std::string document;  // the JSON's name and saved state
        std::string pdf;
        std::string package;
        std::string copy;   // the document's copy in the package
        std::string saved;  // the file an untitled document is saved to
    };
    const std::string x243(243, 'x');
    // A file's name may have 255 bytes; its copy's is fitted as the others are.
    const std::string longLeaf = std::string(250, 'x') + ".indd";
    const Case cases[] = {
        {"a saved document of 300 bytes", "\"name\": \"" + std::string(300, 'x') + ".indd\", \"saved\": true, "
                                          "\"path\": \"" + longLeaf + "\"",
         std::string(244, 'x') + ".pdf", std::string(241, 'x') + " Folder", x243 + ".indd", ""},
        {"an untitled document of 251 x", "\"name\": \"" + std::string(251, 'x') + "\"", x243 + ".pdf",
         std::string(241, 'x') + " Folder", x243 + ".indd", x243 + ".indd"},
        {"an untitled document of 128 two-byte characters", "\"name\": \"" + Repeat("\xC3\xA9", 128) + "\"",
         Repeat("\xC3\xA9", 121) + ".pdf", Repeat("\xC3\xA9", 120) + " Folder", Repeat("\xC3\xA9", 121) + ".indd",
         Repeat("\xC3\xA9", 121) + ".indd"},
        {"an untitled document named with its extension", "\"name\": \"X.indd\"", "X.pdf", "X Folder", "X.indd",
         "X.indd"},
    };
    StandIn receiver;
    ASSERT_TRUE(StartReceiver(receiver));
    std::size_t notices = 0;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(UserOutput());
        const std::string saveFolder = mSandbox.Root() + "/saved-" + std::to_string(++n);
        ASSERT_TRUE(std::filesystem::create_directory(saveFolder));
        // A saved document's file is the one it is read from.
        const std::string document =
                mHost.Write(c.saved.empty() ? longLeaf : "long-" + std::to_string(n) + ".json", "{" + c.document + "}");
        const HostResult result =
                Export({"--save-folder", saveFolder}, "--document", document,
                       "choose Press Quality\ncheck Include File Package\nbutton OK\n", {cDocumentAction});
        ASSERT_EQ(0, result.exit) << result.out << result.errors;
        EXPECT_EQ(std::string::npos, result.out.find("message ")) << result.out;
        ExpectClean(result);
        const std::string output = OutputOf(cTrovelor);
        EXPECT_EQ((std::set<std::string>{c.pdf, c.package}), Entries(output)) << result.out;
        EXPECT_EQ((std::set<std::string>{c.copy, "Fonts.txt", "Report.txt"}), Entries(output + "/" + c.package));
        EXPECT_EQ(c.saved.empty() ? std::set<std::string>{} : std::set<std::string>{c.saved}, Entries(saveFolder));
        notices += 2;
        const std::vector<Line> lines = receiver.AwaitLines(notices);
        ASSERT_EQ(notices, lines.size());
        ExpectNotice(lines[notices - 2], output + "/" + c.pdf, "");
        ExpectNotice(lines[notices - 1], output + "/" + c.package, "folder");
    }
    EXPECT_EQ(0, Stop(receiver));
}

// A package that fails after the PDF was written ends the export with the reason and leaves
// nothing: the PDF goes with the package's beginnings, and no notice goes out for either.
TEST_F(ExportEndToEnd, APdfWhosePackageFailedIsRemoved) {
    StandIn receiver;
    ASSERT_TRUE(StartReceiver(receiver));
    const struct {
        const char* fault;
        const char* reason;
    } cases[] = {{"HostPackageFolder::Write#2", "Unable to execute Create Package command"},
                 {"IPackageReport::RunReport", "Unable to execute Create Package Report command"}};
    for (const auto& c : cases) {
        const char* fault = c.fault;
        SCOPED_TRACE(fault);
        std::filesystem::remove_all(UserOutput());
        const HostResult result =
                Export({"--fail", fault}, "--document", Sample("Brochure.json"),
                       cWholeDialog, {cDocumentAction});
        EXPECT_EQ(1u, PdfsWritten(result).size()) << result.out;
        EXPECT_TRUE(result.Printed(std::string("message \"Export to Trovelor error\": Plug-in Error: ") + c.reason))
                << result.out;
        ExpectClean(result);
        EXPECT_EQ((std::set<std::string>{}), Entries(OutputOf(cTrovelor))) << result.out;
    }
    EXPECT_EQ(0, Stop(receiver));
    EXPECT_TRUE(receiver.Lines().empty());
}

// A saved document's package holds its file, the one the host opened, byte for byte, under the
// file's own name, whatever the document is called. A document whose "path" names another file is
// refused when it is opened, with the reason: nothing of that file goes anywhere, no notice.
TEST_F(ExportEndToEnd, ASavedDocumentsPackageHoldsItsFileOrTheDocumentIsRefused) {
    ASSERT_TRUE(std::filesystem::create_directories(mHost.Folder() / "sub"));
    const struct {
        const char* what;
        std::string leaf;  // where the document's JSON file is
        std::string document;
        std::string pdf;
        std::string package;
        std::string copy;
        std::string named;  // the other file, when the document is refused
    } cases[] = {
        {"named other than its file", "sub/Gamma.indd", R"({"name": "Alpha.indd", "saved": true, "path": "Gamma.indd"})",
         "Alpha.pdf", "Alpha Folder", "Gamma.indd", ""},
        {"named without the extension", "Foo.indd", R"({"name": "Foo", "saved": true, "path": "Foo.indd"})", "Foo.pdf",
         "Foo Folder", "Foo.indd", ""},
        {"naming another file", "saved-3.json", R"({"name": "Alpha.indd", "saved": true, "path": "sub/Gamma.indd"})",
         "", "", "", mHost.Folder() / "sub/Gamma.indd"},
        {"naming a file of the system", "saved-4.json",
         R"({"name": "Innocent.indd", "saved": true, "path": "/etc/passwd"})", "", "", "", "/etc/passwd"},
    };
    StandIn receiver;
    ASSERT_TRUE(StartReceiver(receiver));
    std::size_t notices = 0;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(UserOutput());
        const std::string events = mHost.Folder() / ("events-" + std::to_string(++n) + ".jsonl");
        const std::string file = mHost.Write(c.leaf, c.document);
        const HostResult result =
                Export({"--events", events}, "--document", file,
                       "choose Press Quality\ncheck Include File Package\nbutton OK\n", {cDocumentAction});
        const std::string output = OutputOf(cTrovelor);
        if (!c.copy.empty()) {
            ExpectClean(result);
            ASSERT_EQ(0, result.exit) << result.out << result.errors;
            EXPECT_EQ((std::set<std::string>{c.pdf, c.package}), Entries(output)) << result.out;
            EXPECT_EQ((std::set<std::string>{c.copy, "Fonts.txt", "Report.txt"}), Entries(output + "/" + c.package));
            EXPECT_EQ(packagetest::ReadBytes(file), packagetest::ReadBytes(output + "/" + c.package + "/" + c.copy));
            EXPECT_NE(std::string::npos, ReadFile(events).find("\"event\":\"package-made\",\"files\":[\"" + c.copy +
                                                               "\",\"Fonts.txt\",\"Report.txt\"],\"folder\":\"" +
                                                               output + "/" + c.package + "\""))
                    << ReadFile(events);
            notices += 2;
            EXPECT_EQ(notices, receiver.AwaitLines(notices).size());
            continue;
        }
        EXPECT_EQ(1, result.exit) << result.out << result.errors;
        const std::string reason = file + ": \"path\" names another file than this one: \"" + c.named + "\"";
        EXPECT_TRUE(result.Printed("host: document not opened: " + reason)) << result.out;
        EXPECT_NE(std::string::npos, ReadFile(events).find("\"event\":\"document-not-opened\"")) << ReadFile(events);
        EXPECT_FALSE(IsFolder(output)) << result.out;
    }
    EXPECT_EQ(0, Stop(receiver));
    EXPECT_EQ(notices, receiver.Lines().size()) << "a notice went out for a refused document";
}

// Two runs of the host with one folder for new documents, each saving an untitled "Sections":
// the first file is kept as it was, the second is saved as "Sections 2.indd", and its export and
// package are named after the name it was saved under.
TEST_F(ExportEndToEnd, TwoUntitledDocumentsOfOneNameAreBothSaved) {
    StandIn receiver;
    ASSERT_TRUE(StartReceiver(receiver));
    const std::string saveFolder = mSandbox.Root() + "/saved";
    ASSERT_TRUE(std::filesystem::create_directory(saveFolder));
    const struct {
        const char* text;
        std::string saved;
        std::string pdf;
        std::string package;
    } runs[] = {{"the first", "Sections.indd", "Sections.pdf", "Sections Folder"},
                {"the second", "Sections 2.indd", "Sections 2.pdf", "Sections 2 Folder"}};
    std::size_t notices = 0;
    int n = 0;
    for (const auto& run : runs) {
        SCOPED_TRACE(run.saved);
        const std::string document = mHost.Write("sections-" + std::to_string(++n) + ".json",
                                                 std::string(R"({"name": "Sections", "pages": [{"text": [")") +
                                                         run.text + "\"]}]}");
        const HostResult result =
                Export({"--save-folder", saveFolder}, "--document", document,
                       "choose Press Quality\ncheck Include File Package\nbutton OK\n", {cDocumentAction});
        ASSERT_EQ(0, result.exit) << result.out << result.errors;
        ExpectClean(result);
        EXPECT_TRUE(result.Printed("host: document \"" + run.saved + "\" saved to \"" + saveFolder + "/" + run.saved +
                                   "\""))
            << result.out;
        const std::string output = OutputOf(cTrovelor);
        EXPECT_TRUE(IsFile(output + "/" + run.pdf)) << result.out;
        EXPECT_EQ(packagetest::ReadBytes(saveFolder + "/" + run.saved),
                  packagetest::ReadBytes(output + "/" + run.package + "/" + run.saved));
        notices += 2;
        EXPECT_EQ(notices, receiver.AwaitLines(notices).size());
    }
    EXPECT_EQ((std::set<std::string>{"Sections.indd", "Sections 2.indd"}), Entries(saveFolder));
    EXPECT_NE(std::string::npos, packagetest::ReadBytes(saveFolder + "/Sections.indd").find("the first"));
    EXPECT_NE(std::string::npos, packagetest::ReadBytes(saveFolder + "/Sections 2.indd").find("the second"));
    EXPECT_EQ(0, Stop(receiver));
}

// A book's name is a name, not a path: a "/" in it becomes "_" (a document's name cannot hold one:
// the host refuses it), and what stands before it stays; a long one is shortened as a document's is.
TEST_F(ExportEndToEnd, ABooksNameIsMadeSafeAndShortenedAsADocumentsIs) {
    const struct {
        std::string name;
        std::string pdf;
    } cases[] = {{R"(Mein/Buch: \"x\")", R"(Mein_Buch: "x".pdf)"},
                 {"a/..", "a_..pdf"},
                 {"Mein/Buch.indb", "Mein_Buch.pdf"},
                 {std::string(300, 'b') + ".indb", std::string(244, 'b') + ".pdf"}};
    StandIn receiver;
    ASSERT_TRUE(StartReceiver(receiver));
    std::size_t notices = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pdf);
        std::filesystem::remove_all(UserOutput());
        const std::string book = mHost.Write("book-slash.json", "{\"name\": \"" + c.name + "\", \"chapters\": [\"" +
                                                                    Sample("chapters/Cover.json") + "\"]}");
        const HostResult result = Export("--book", book, "choose Press Quality\nbutton OK\n", {cBookAction});
        ASSERT_EQ(0, result.exit) << result.out << result.errors;
        EXPECT_EQ((std::set<std::string>{c.pdf}), Entries(OutputOf(cTrovelor))) << result.out;
        notices += 1;
        EXPECT_EQ(notices, receiver.AwaitLines(notices).size());
    }
    EXPECT_EQ(0, Stop(receiver));
}

TEST_F(ExportEndToEnd, EscapeExportsNothing) {
    StandIn receiver;
    ASSERT_TRUE(StartReceiver(receiver));
    const HostResult result = ExportDocument("choose Press Quality\nkey Escape\n");
    ASSERT_EQ(0, result.exit) << result.out << result.errors;
    EXPECT_TRUE(PdfsWritten(result).empty()) << result.out;
    EXPECT_FALSE(IsFolder(OutputOf(cTrovelor))) << result.out;
    ExpectClean(result);
    // Every notice is taken before its send returns: none can still be on its way.
    EXPECT_TRUE(receiver.Lines().empty());
    EXPECT_EQ(0, Stop(receiver));
}

// A bleed beyond what the host takes never reaches it: the dialog says so and stays open, and
// the user's Escape ends it with nothing exported, for a document and for a book alike.
TEST_F(ExportEndToEnd, ABleedBeyondTheHostsBoundIsRefusedInTheDialog) {
    StandIn receiver;
    ASSERT_TRUE(StartReceiver(receiver));
    const std::string script = "choose Press Quality\nexpand Options\ncheck Bleed:\ntype bleedAmount 500pt\n"
                               "check Include File Package\nbutton OK\nkey Escape\nkey Escape\n";
    for (const bool book : {false, true}) {
        SCOPED_TRACE(book ? "book" : "document");
        const HostResult result = book ? Export("--book", Sample("Catalogue.json"), script, {cBookAction})
                                       : ExportDocument(script);
        ASSERT_EQ(cErrorShown, result.exit) << result.out << result.errors;
        EXPECT_TRUE(result.Printed("message \"Export as Ambrelled PDF Error\": The bleed must be from 0 pt to 432 pt."))
            << result.out;
        EXPECT_TRUE(PdfsWritten(result).empty()) << result.out;
        EXPECT_FALSE(IsFolder(OutputOf(cTrovelor))) << result.out;
        ExpectClean(result);
    }
    EXPECT_TRUE(receiver.Lines().empty());
    EXPECT_EQ(0, Stop(receiver));
}

// The script driver tells a step it could not take as written: keys the range field refused, and
// OK while the range is not whole (the click would do nothing). The dialog then ends with Escape.
TEST_F(ExportEndToEnd, StepsTheDialogDidNotTakeAreNotPossible) {
    const HostResult result = ExportDocument(
            "choose Press Quality\ncheck rangeRadio\ntype rangeEdit B:2\ntype rangeEdit 2-\nbutton OK\n");
    ASSERT_EQ(0, result.exit) << result.out << result.errors;
    EXPECT_TRUE(result.Printed("script: line 3: type rangeEdit B:2 (not possible) -> \"2\"")) << result.out;
    EXPECT_TRUE(result.Printed("script: line 4: type rangeEdit 2- -> \"2-\"")) << result.out;
    EXPECT_TRUE(result.Printed("script: line 5: button OK (not possible)")) << result.out;
    EXPECT_TRUE(result.Printed("script: no steps left, Escape")) << result.out;
    EXPECT_TRUE(PdfsWritten(result).empty()) << result.out;
    ExpectClean(result);
}

// Two exports in one session: the second dialog preselects the Trovelor and shows the package
// choice remembered from the first, which the user takes back.
TEST_F(ExportEndToEnd, TwoExportsInARowKeepBothPdfs) {
    StandIn receiver;
    ASSERT_TRUE(StartReceiver(receiver));
    const HostResult result = Export("--document", Sample("Brochure.json"),
                                     "choose Press Quality\ncheck Include File Package\nbutton OK\n"
                                     "uncheck Include File Package\nbutton OK\n",
                                     {cDocumentAction, cDocumentAction});
    ASSERT_EQ(0, result.exit) << result.out << result.errors;
    EXPECT_EQ(std::string::npos, result.out.find("(not possible)")) << result.out;
    ExpectClean(result);
    const std::vector<std::string> pdfs = PdfsWritten(result);
    ASSERT_EQ(2u, pdfs.size()) << result.out;
    const std::string output = OutputOf(cTrovelor);
    EXPECT_EQ(output + "/Brochure.pdf", pdfs[0]);
    // The second goes into a new folder beside the first, which stays.
    EXPECT_EQ(output.size() + 1 + 5 + 1 + std::string("Brochure.pdf").size(), pdfs[1].size()) << pdfs[1];
    EXPECT_EQ(output + "/", pdfs[1].substr(0, output.size() + 1)) << pdfs[1];
    EXPECT_EQ("/Brochure.pdf", pdfs[1].substr(output.size() + 6)) << pdfs[1];
    EXPECT_TRUE(IsFile(pdfs[0]));
    EXPECT_TRUE(IsFile(pdfs[1]));
    EXPECT_TRUE(IsFolder(output + "/Brochure Folder"));
    EXPECT_FALSE(IsFolder(pdfs[1].substr(0, output.size() + 6) + "/Brochure Folder")) << "the package was unchecked";
    const std::vector<Line> lines = receiver.AwaitLines(3);
    ASSERT_EQ(3u, lines.size());
    ExpectNotice(lines[0], pdfs[0], "");
    ExpectNotice(lines[1], output + "/Brochure Folder", "folder");
    ExpectNotice(lines[2], pdfs[1], "");
    EXPECT_EQ(0, Stop(receiver));
}

// Two hosts export at the same moment to one receiver: each notice arrives, and only once.
TEST_F(ExportEndToEnd, TwoHostsExportingAtOnceReachOneReceiver) {
    StandIn receiver;
    ASSERT_TRUE(StartReceiver(receiver));
    const std::string script = mHost.Write("script.txt", "choose Press Quality\ncheck Include File Package\nbutton OK\n");
    SpawnedProgram document;
    SpawnedProgram book;
    ASSERT_TRUE(document.Start(TROVEL_HOST, HostArguments("--document", Sample("Brochure.json"), script, {cDocumentAction})));
    ASSERT_TRUE(book.Start(TROVEL_HOST, HostArguments("--book", Sample("Catalogue.json"), script, {cBookAction})));
    std::set<std::string> senders;
    for (SpawnedProgram* host : {&document, &book}) {
        std::string out;
        for (std::string line; host->ReadLine(line, 60000);)
            out += line + "\n";
        EXPECT_EQ(0, host->Wait(60000)) << out;
        EXPECT_NE(std::string::npos, out.find("modal states held: 0\n")) << out;
        EXPECT_NE(std::string::npos, out.find("broken rules: 0")) << out;
        EXPECT_EQ(std::string::npos, out.find("message ")) << out;
        senders.insert(std::to_string(host->Pid()));
    }
    const std::vector<Line> lines = receiver.AwaitLines(4);
    ASSERT_EQ(4u, lines.size());
    std::multiset<std::string> jobs;
    for (const Line& line : lines) {
        EXPECT_EQ("accepted", line[cVerdict]) << line[cJobPath];
        EXPECT_EQ(1u, senders.count(line[cSender])) << line[cSender];
        jobs.insert(line[cJobPath]);
    }
    const std::string output = OutputOf(cTrovelor);
    EXPECT_EQ((std::multiset<std::string>{output + "/Brochure.pdf", output + "/Brochure Folder",
                                          output + "/Catalogue.pdf", output + "/Catalogue Folder"}),
              jobs);
    EXPECT_EQ(0, Stop(receiver));
}

TEST_F(ExportEndToEnd, WithoutAListeningReceiverTheUserIsAskedToLaunchTheTrovelor) {
    // Dead: killed outright, its registration still in the table.
    {
        StandIn receiver;
        ASSERT_TRUE(StartReceiver(receiver));
        receiver.Program().Signal(SIGKILL);
        ASSERT_EQ(100 + SIGKILL, receiver.Program().Wait());
        ExpectLaunchManually(ExportDocumentWithShortWait(cWholeDialog));
        EXPECT_TRUE(receiver.Lines().empty());
        EXPECT_TRUE(RemoveLeftoversOfKilled(receiver.Pid(), receiver.Registration()).empty());
    }
    // Stopped: the notice it did not take in time is taken back, so it never arrives late.
    {
        StandIn receiver;
        ASSERT_TRUE(StartReceiver(receiver));
        LayerScope layer;
        ASSERT_TRUE(layer.Started());
        // Stopped before the export starts, and outside its queue's lock: stopped while reading,
        // it would keep the host out of its queue instead of merely not reading.
        ASSERT_TRUE(StopOutsideItsQueueLock(receiver));
        ExpectLaunchManually(ExportDocumentWithShortWait("choose Press Quality\nbutton OK\n"));
        receiver.Program().Signal(SIGCONT);
        // Message 146 comes after anything still queued: the receiver reads it all.
        EXPECT_EQ(0, receiver.Terminate());
        EXPECT_TRUE(receiver.Lines().empty());
    }
    // Running but never reading.
    {
        StandIn receiver;
        ASSERT_TRUE(StartReceiver(receiver, {"--no-read"}));
        ExpectLaunchManually(ExportDocumentWithShortWait("choose Press Quality\nbutton OK\n"));
        EXPECT_EQ(0, Stop(receiver));
        EXPECT_TRUE(receiver.Lines().empty());
    }
}

TEST_F(ExportEndToEnd, ADamagedPackageExportsNothingAndSaysWhy) {
    packagetest::DamageEntry(Package(cGUID), "PrinterFiles/Press.joboptions");
    StandIn receiver;
    ASSERT_TRUE(StartReceiver(receiver));
    const HostResult result = ExportDocument("choose Press Quality\nbutton OK\n");
    EXPECT_EQ(cErrorShown, result.exit) << result.out << result.errors;
    EXPECT_TRUE(result.Printed("message \"Export to Trovelor error\": Unable to retrieve PDF setting: Proof Press"))
        << result.out;
    EXPECT_TRUE(PdfsWritten(result).empty()) << result.out;
    ExpectClean(result);
    EXPECT_TRUE(receiver.Lines().empty());
    EXPECT_EQ(0, Stop(receiver));
}

// What stands at the Trovelor's place in the user's output folder is not a private folder of the
// user: nothing is written into it or through it, no notice goes out, and the user is told which
// folder and what is wrong with it.
TEST_F(ExportEndToEnd, NothingIsWrittenThroughALinkAForeignOrAnOpenFolderAtTheTrovelorsPlace) {
    struct Case {
        const char* what;
        bool needsRoot;
        const char* reason;  // with the place for %s
        // Plants what stands at the Trovelor's place; gives the folder a write would land in.
        std::function<std::string(const std::string& place, const std::string& elsewhere)> plant;
    };
    const Case cases[] = {
        {"a link to a folder anyone may write into", false, "%s is a symbolic link, not a folder of your own",
         [](const std::string& place, const std::string& elsewhere) {
             EXPECT_EQ(0, mkdir(elsewhere.c_str(), 0777));
             EXPECT_EQ(0, chmod(elsewhere.c_str(), 01777));
             EXPECT_EQ(0, symlink(elsewhere.c_str(), place.c_str()));
             return elsewhere;
         }},
        {"a folder of another user", true, "the folder %s belongs to another user",
         [](const std::string& place, const std::string&) {
             EXPECT_EQ(0, mkdir(place.c_str(), 0755));
             EXPECT_EQ(0, chown(place.c_str(), 47110, 47110));
             return place;
         }},
        {"a folder anyone may write into", false, "others may write into the folder %s",
         [](const std::string& place, const std::string&) {
             EXPECT_EQ(0, mkdir(place.c_str(), 0777));
             EXPECT_EQ(0, chmod(place.c_str(), 0777));
             return place;
         }},
    };
    ASSERT_EQ(0, mkdir(TemporaryRoot().c_str(), 0700));
    ASSERT_EQ(0, mkdir(UserOutput().c_str(), 0700));
    const std::string place = OutputOf(cTrovelor);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && geteuid() != 0) {
            std::printf("skipped: %s needs root to give a folder to another user\n", c.what);
            continue;
        }
        const std::string target = c.plant(place, mSandbox.Root() + "/elsewhere-" + std::to_string(++n));
        struct stat before {};
        ASSERT_EQ(0, lstat(place.c_str(), &before));
        StandIn receiver;
        ASSERT_TRUE(StartReceiver(receiver));
        const HostResult result = ExportDocument(cWholeDialog);
        EXPECT_EQ(cErrorShown, result.exit) << result.out << result.errors;
        std::string reason = c.reason;
        reason.replace(reason.find("%s"), 2, place);
        EXPECT_TRUE(result.Printed(
            "message \"Export to Trovelor error\": Plug-in Error: Unable to retrieve system file data: " + reason))
            << result.out;
        EXPECT_TRUE(PdfsWritten(result).empty()) << result.out;
        EXPECT_TRUE(Entries(target).empty()) << result.out;
        ExpectClean(result);
        // What was planted stands as it was.
        struct stat after {};
        ASSERT_EQ(0, lstat(place.c_str(), &after));
        EXPECT_EQ(before.st_mode, after.st_mode);
        EXPECT_EQ(before.st_uid, after.st_uid);
        EXPECT_EQ(0, Stop(receiver));
        EXPECT_TRUE(receiver.Lines().empty());
        std::filesystem::remove(place);
        EXPECT_EQ((std::set<std::string>{}), Entries(UserOutput())) << "nothing beside it either";
    }
}

// A host killed at any moment of the export leaves no PDF under its name unless it is whole: the
// name is held beside it, and the PDF is written under a temporary name first. The next host's
// start removes what the dead one left in the plug-in's folders, so its export takes the name. The
// package is filled under a hidden name and only a whole one is moved to its name: the dead
// export's half package goes at the next start with its hold, and so does the empty folder that
// held the name. The whole PDF of an export that never finished stays, never announced.
TEST_F(ExportEndToEnd, AHostKilledDuringTheExportLeavesNoCutPdfAndTheNextStartSweepsWhatItLeft) {
    struct Case {
        const char* what;
        const char* crash;    // the host call at which the host is killed
        bool pdfWhole;        // the PDF was in place before
        const char* package;  // what the hidden half package held (names joined by ","), or null when none was begun
    };
    const Case cases[] = {
        {"while the first page is drawn", "HostPdfWriter::DrawPage", false, nullptr},
        {"while the PDF's file is half written", "HostPdfWriter::WriteFile", false, nullptr},
        {"while the package's first file is written, after the PDF", "HostPackageFolder::Write", true, ""},
        {"while the package's second file is written", "HostPackageFolder::Write#2", true, "Brochure.json"},
        {"as the whole package is put in place", "HostPackageFolder::Place", true, "Brochure.json,Fonts.txt,Report.txt"},
        {"as the whole package is put in place", "HostPackageFolder::Place", true, "Brochure.json,Fonts.txt,Report.txt"},
    };
    StandIn receiver;
    ASSERT_TRUE(StartReceiver(receiver));
    const std::string output = OutputOf(cTrovelor);
    const std::string pdf = output + "/Brochure.pdf";
    std::size_t notices = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(UserOutput());
        const HostResult killed =
                Export({"--crash", c.crash}, "--document", Sample("Brochure.json"),
                       cWholeDialog, {cDocumentAction});
        ASSERT_EQ(100 + SIGKILL, killed.exit) << killed.out << killed.errors;
        std::set<std::string> hidden;
        for (const std::string& name : Entries(output))
            if (name[0] == '.')
                hidden.insert(name);
        const std::string package = output + "/Brochure Folder";
        if (c.pdfWhole) {
            EXPECT_TRUE(std::regex_search(Shell("pdfinfo '" + pdf + "' 2>&1"), std::regex("\nPages: +4\n")));
            ASSERT_EQ(2u, hidden.size()) << "the PDF's name was let go once the PDF stood there";
            EXPECT_EQ(1u, hidden.erase(".Brochure Folder.held")) << "the package's hold is left";
            const std::string half = output + "/" + *hidden.begin();
            EXPECT_TRUE(std::regex_match(*hidden.begin(), std::regex("\\.Brochure Folder\\.[A-Za-z0-9]{5}")))
                    << *hidden.begin();
            std::set<std::string> held;
            std::stringstream names(c.package);
            for (std::string name; std::getline(names, name, ',');)
                held.insert(name);
            EXPECT_EQ(held, Entries(half)) << "the package is filled under a hidden name";
            EXPECT_EQ(std::set<std::string>{}, Entries(package)) << "only the export's hold on the name stands there";
        } else {
            EXPECT_FALSE(IsFile(pdf)) << "no PDF that is not whole under its name";
            EXPECT_EQ(1u, hidden.count(".Brochure.pdf.held")) << "the dead export's hold is left";
            // The PDF is written as an unnamed file where the file system has them: then nothing
            // else is left; else the host's hidden temporary too.
            const int unnamed = open(output.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
            EXPECT_EQ(unnamed >= 0 ? 1u : 2u, hidden.size());
            if (unnamed >= 0)
                close(unnamed);
        }
        bool deadSession = false;
        for (const std::string& name : Entries(TemporaryRoot()))
            deadSession = deadSession || IsProcessFolderName(name);
        EXPECT_TRUE(deadSession) << "the killed host's session folder is left";

        const HostResult next = ExportDocument("choose Press Quality\nuncheck Include File Package\nbutton OK\n");
        ASSERT_EQ(0, next.exit) << next.out << next.errors;
        EXPECT_EQ(std::string::npos, next.out.find("message ")) << next.out;
        ExpectClean(next);
        const std::vector<std::string> written = PdfsWritten(next);
        ASSERT_EQ(1u, written.size()) << next.out;
        if (c.pdfWhole)
            EXPECT_NE(pdf, written[0]) << "the whole PDF stays and keeps its name";
        else
            EXPECT_EQ(pdf, written[0]) << "the dead export's hold no longer takes the name";
        for (const std::string& name : Entries(output))
            EXPECT_NE('.', name[0]) << name;
        // The half package went with the hold, and the empty folder that held the name: no
        // package that is not whole is ever seen under its name.
        if (c.package != nullptr) {
            EXPECT_FALSE(IsFolder(package)) << "the dead export's empty package folder went";
        }
        for (const std::string& name : Entries(TemporaryRoot()))
            EXPECT_FALSE(IsProcessFolderName(name)) << name;
        // Only the export that ended sent a notice.
        notices += 1;
        EXPECT_EQ(notices, receiver.AwaitLines(notices).size());
    }
    EXPECT_EQ(0, Stop(receiver));
    // The killed hosts may leave the registration table's segments, which the next session opens
    // again; nothing else of theirs.
    const std::string prefix = ShmTestEnvironment::Prefix();
    for (const std::string& name : ShmTestEnvironment::Leftovers(prefix)) {
        EXPECT_TRUE(name == prefix + "KvoShDGIPC_PP" || name == prefix + "KvoShLGIPC_PP") << name;
        shm_unlink(("/" + name).c_str());
    }
}

// Each host session's folder in the plug-in's temporary root goes with the session; one left by a
// process that ended goes at the next start, but only a real folder of the user's own.
TEST_F(ExportEndToEnd, HostSessionsLeaveNoFolderOfTheirOwnBehind) {
    ASSERT_EQ(0, mkdir(TemporaryRoot().c_str(), 0700));
    const std::string dead = TemporaryRoot() + "/" + std::to_string(EndedProcessID());
    ASSERT_EQ(0, mkdir(dead.c_str(), 0700));
    ASSERT_EQ(0, mkdir((dead + "/Package123456").c_str(), 0700));
    std::ofstream(dead + "/Package123456/Press.joboptions") << "left";
    const std::string elsewhere = mSandbox.Root() + "/elsewhere";
    ASSERT_EQ(0, mkdir(elsewhere.c_str(), 0700));
    std::ofstream(elsewhere + "/kept") << "kept";
    const std::string deadLink = TemporaryRoot() + "/" + std::to_string(EndedProcessID());
    ASSERT_EQ(0, symlink(elsewhere.c_str(), deadLink.c_str()));
    std::string foreign;
    if (geteuid() == 0) {
        foreign = TemporaryRoot() + "/" + std::to_string(EndedProcessID());
        ASSERT_EQ(0, mkdir(foreign.c_str(), 0700));
        ASSERT_EQ(0, chown(foreign.c_str(), 47110, 47110));
    }

    StandIn receiver;
    ASSERT_TRUE(StartReceiver(receiver));
    for (int session = 1; session <= 3; ++session) {
        SCOPED_TRACE("session " + std::to_string(session));
        const HostResult result = ExportDocument("choose Press Quality\nbutton OK\n");
        ASSERT_EQ(0, result.exit) << result.out << result.errors;
        EXPECT_EQ(1u, PdfsWritten(result).size()) << result.out;
        ExpectClean(result);
        std::set<std::string> left;
        for (const std::string& name : Entries(TemporaryRoot()))
            if (IsProcessFolderName(name))
                left.insert(TemporaryRoot() + "/" + name);
        std::set<std::string> expected{deadLink};
        if (!foreign.empty())
            expected.insert(foreign);
        EXPECT_EQ(expected, left);
    }
    EXPECT_EQ((std::set<std::string>{"kept"}), Entries(elsewhere)) << "nothing is removed through a link";
    EXPECT_EQ(3u, receiver.AwaitLines(3).size());
    EXPECT_EQ(0, Stop(receiver));
}

}  // namespace
