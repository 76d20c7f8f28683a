// The stand-in's --make-trovelor: the real program writes and registers a Trovelor, and the
// plug-in's readers find it in the same sandboxed user's registry.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "plugin/tools/ZARidizoTools.h"
#include "services/preferences/GPrefMemoryModule.h"
#include "support/FileFixtures.h"
#include "support/PrivateMounts.h"
#include "support/SpawnedProgram.h"
#include "support/Watchdog.h"
#include "tools/printer-processor/StandInFixture.h"

using namespace standin;

namespace {

// Encodes the text as UTF-8 and copies exactly the buffer's length of bytes, so the comparisons
// below check the whole encoded name, including the two bytes of "Ü".
std::string Utf8(const GString& text) {
    const GBuffer bytes = text.GetBuffer(GEncodingFallback::Get<GUTF8Encoding>());
    return std::string(reinterpret_cast<const char*>(bytes.GetPtr()), static_cast<size_t>(bytes.GetLength()));
}

// Runs the program to its end; its exit status, and its first output line in line.
int RunToEnd(const std::vector<std::string>& arguments, std::string& line) {
    SpawnedProgram program;
    if (!program.Start(TROVEL_PRINTER_PROCESSOR, arguments))
        return -1;
    // Cleared first, so a run that prints nothing leaves an empty line rather than the caller's
    // earlier text; the result of ReadLine is not checked.
    line.clear();
    // The first line is read before the wait, with its own 15000 bound, so the program's output is
    // taken while it still runs.
    program.ReadLine(line, 15000);
    // Start failing gives -1, and this wait gives the status; any value but 0 fails the callers'
    // ASSERT_EQ.
    return program.Wait(15000);
}

// Runs the program to its end with its output and errors in files; its exit status.
int RunWithOutputIn(const std::vector<std::string>& arguments, const std::string& out, const std::string& errors) {
    // The 15-second bound keeps a run that never ends from holding up the loop of cases below.
    return RunToEndWithOutputIn(TROVEL_PRINTER_PROCESSOR, arguments, out, errors, std::chrono::seconds(15));
}

}  // namespace

TEST(MakeTrovelor, ThePluginReadsWhatTheStandInMade) {
    // Bounds the whole test at 60 seconds, above the two 15-second bounds of the run.
    const Watchdog watchdog(std::chrono::seconds(60), "make trovelor");
    Sandbox sandbox;
    // The file is later compared byte for byte with the copy the plug-in extracts.
    const std::string jobOptions = sandbox.WriteJob("Press Quality.joboptions", "bleedTop = 9\ncropMarks = true\n");
    std::string line;
    // The name holds a non-ASCII letter, so the registry's round trip through UTF-8 is checked;
    // each --setting is a key=value pair read back below.
    ASSERT_EQ(0, RunToEnd({"--make-trovelor", "Press Ü", "--job-options", jobOptions, "--setting", "MarkOffset=2.500000",
                      "--setting", "PrinterMarks=true", "--build", "42", "--guid", "G-1", "--pdf-settings",
                      "High Quality"},
                     line));
    // The package path is built from the sandbox root and the --guid value, e.g. G-1 gives
    // .../Settings/G-1/Package.trovelor.
    const std::string package = sandbox.Root() + "/data/Kelvora/Trovelor/Cache/Settings/G-1/Package.trovelor";
    // The program's first output line is the word "trovelor", a space and the package path.
    EXPECT_EQ("trovelor " + package, line);

    LayerScope layer;
    // The plug-in's readers below are called only once the layer has started.
    ASSERT_TRUE(layer.Started());
    GTable<GString> names;
    ASSERT_TRUE(ZARidizoTools::GetPluginTrovelors(names));
    // Exactly one Trovelor is registered, so names[0] is the one just made.
    ASSERT_EQ(1, names.GetCount());
    EXPECT_EQ("Press Ü", Utf8(names[0]));
    GString text;
    ASSERT_TRUE(ZARidizoTools::GetPDFSettingsName(Text("Press Ü"), text));
    EXPECT_EQ("High Quality", Utf8(text));
    ASSERT_TRUE(ZARidizoTools::GetGUID(Text("Press Ü"), text));
    EXPECT_EQ("G-1", Utf8(text));

    GPrefMemoryModule prefs;
    GPathName extracted;
    int build = 0;
    ZARidizoTools::ExtractedFolder folder;
    // One call fills the extracted path, the preferences, the build number and the folder from the
    // stored package.
    ASSERT_TRUE(ZARidizoTools::GetProjectProperties(Text("Press Ü"), extracted, prefs, build, folder));
    EXPECT_EQ(42, build);
    // Each --setting lands in the PluginSettings group with its value kept as the exact text
    // given.
    EXPECT_EQ("2.500000", Utf8(prefs.Get(GBuffer("PluginSettings"), GBuffer("MarkOffset"))));
    EXPECT_EQ("true", Utf8(prefs.Get(GBuffer("PluginSettings"), GBuffer("PrinterMarks"))));
    const std::string path = Utf8(extracted.GetNativePathString());
    // Only the tail from "/PrinterFiles/" is compared, because the folder above it depends on the
    // sandbox; the job file's name is kept.
    EXPECT_EQ("/PrinterFiles/Press Quality.joboptions", path.substr(path.rfind("/PrinterFiles/")));
    EXPECT_EQ(ReadFile(jobOptions), ReadFile(path));
}

// Job options the host could not read, a package folder that is not there, or a package name that
// something has already: nothing is made and nothing registered, the error says why, and what
// held the name is as it was.
TEST(MakeTrovelor, WhatCannotMakeAWorkingTrovelorMakesNothing) {
    const Watchdog watchdog(std::chrono::seconds(60), "make trovelor");
    Sandbox sandbox;
    const std::string good = sandbox.WriteJob("good.joboptions", "spreads = true\n");
    // The explicit length of 15 keeps the embedded zero byte, so the check below sees any change
    // to this file.
    const std::string kept = sandbox.WriteJob("kept.trovelor", std::string("not a package\0\n", 15));
    const std::string folder = sandbox.Out() + "/folder.trovelor";
    // An empty folder: the rmdir at the end succeeds only if no run wrote into it.
    ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
    const std::string link = sandbox.Out() + "/link.trovelor";
    // A link to nothing, so a write that followed the link would create "nowhere" rather than
    // fail.
    ASSERT_EQ(0, symlink("nowhere", link.c_str()));
    // Job options that are no small regular file are refused at once, never read on and on.
    const std::string pipe = sandbox.Out() + "/pipe.joboptions";
    ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));
    const std::string sparse = sandbox.Out() + "/sparse.joboptions";
    // The comma operator first creates an empty file through a temporary stream, then truncate
    // stretches it to 3 GiB (3 << 30) without writing data, far past the 64 KiB limit.
    ASSERT_EQ(0, truncate((std::ofstream(sparse), sparse.c_str()), off_t(3) << 30));
    // name labels failures, options follow "--make-trovelor Press", and error must appear
    // somewhere in the error output.
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::string error;
    } const cases[] = {
        {"missing job options",
         {"--job-options", sandbox.Out() + "/missing.joboptions"},
         "cannot read the job options " + sandbox.Out() + "/missing.joboptions: cannot be read: No such file or directory"},
        {"a pipe as job options",
         {"--job-options", pipe},
         "cannot read the job options " + pipe + ": is not a regular file (a named pipe)"},
        {"a device as job options",
         {"--job-options", "/dev/zero"},
         "cannot read the job options /dev/zero: is not a regular file (a device)"},
        {"a folder as job options",
         {"--job-options", sandbox.Out()},
         "cannot read the job options " + sandbox.Out() + ": is not a regular file (a folder)"},
        {"a huge sparse file as job options", {"--job-options", sparse}, sparse + " does not read as job options: larger than 64 KiB"},
        {"a system file as job options",
         {"--job-options", "/etc/passwd"},
         "/etc/passwd does not read as job options: line 1: not a known key and a value"},
        {"a key out of range",
         {"--job-options", sandbox.WriteJob("wide.joboptions", "bleedTop = 900\n")},
         "wide.joboptions does not read as job options: line 1: the value of bleedTop is out of its range"},
        {"a package in a folder that does not exist",
         {"--job-options", good, "--package", sandbox.Out() + "/absent/dir/p.trovelor"},
         "--package: the folder " + sandbox.Out() + "/absent/dir does not exist"},
        {"a package over a file", {"--job-options", good, "--package", kept}, kept + " exists already: nothing was written"},
        {"a package onto a folder", {"--job-options", good, "--package", folder}, folder + " is a folder: nothing was written"},
        {"a package over a link to nothing",
         {"--job-options", good, "--package", link},
         link + " exists already: nothing was written"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"--make-trovelor", "Press"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const std::string out = sandbox.Out() + "/stdout";
        const std::string errors = sandbox.Out() + "/stderr";
        // Every case exits with 1 and prints nothing on standard output.
        EXPECT_EQ(1, RunWithOutputIn(arguments, out, errors)) << c.name;
        EXPECT_EQ("", ReadFile(out)) << c.name;
        EXPECT_NE(std::string::npos, ReadFile(errors).find(c.error)) << c.name << ": " << ReadFile(errors);
    }
    struct stat status {};
    // stat fails only if --package made no folder on the way.
    EXPECT_NE(0, stat((sandbox.Out() + "/absent").c_str(), &status)) << "a folder was made for --package";
    EXPECT_EQ(std::string("not a package\0\n", 15), ReadFile(kept));
    char target[16] = {};
    // readlink does not end its text with a zero, so one byte is kept free; 7 is the length of
    // "nowhere", showing the link was not replaced.
    EXPECT_EQ(7, readlink(link.c_str(), target, sizeof target - 1));
    EXPECT_STREQ("nowhere", target);
    EXPECT_EQ(0, rmdir(folder.c_str())) << "the folder is no longer empty";
    // A registry that was never written reads as empty, which also passes the check below.
    std::ifstream registry(sandbox.Root() + "/config/Kelvora Prefs Folder/Printer Processor/KelvoraPrinterProcessor.prefs");
    std::string records((std::istreambuf_iterator<char>(registry)), std::istreambuf_iterator<char>());
    // Looks for "Press" with a zero byte after each letter, as UTF-16LE stores it; the count 9 is
    // given because the literal holds zero bytes.
    EXPECT_EQ(std::string::npos, records.find("P\0r\0e\0s\0s", 0, 9));
}

// A registry on a full disk: the run ends with the system's reason, and the package it had
// written goes again, as a Trovelor nobody can pick.
TEST(MakeTrovelor, ARegistryOnAFullDiskSaysWhyAndLeavesNoPackage) {
    const Watchdog watchdog(std::chrono::seconds(60), "make trovelor");
    Sandbox sandbox;
    const std::string good = sandbox.WriteJob("good.joboptions", "spreads = true\n");
    const std::string package = sandbox.Out() + "/p.trovelor";
    RUN_WITH_PRIVATE_MOUNTS([&] {
        const std::string config = sandbox.Root() + "/config";
        // An 8 KiB temporary file system now stands where the registry is written.
        ASSERT_TRUE(PrivateMounts::MountTemporary(config, "size=8k"));
        // 8192 bytes fill that space, so the registry write fails with no space left.
        std::ofstream(config + "/fill", std::ios::binary) << std::string(8192, 'x');
        const std::string out = sandbox.Out() + "/stdout";
        const std::string errors = sandbox.Out() + "/stderr";
        EXPECT_EQ(1, RunWithOutputIn({"--make-trovelor", "Press", "--job-options", good, "--package", package}, out,
                                     errors));
        // The whole error output must be this one line, the system's reason included.
        EXPECT_EQ("PrinterProcessor: the registry could not be written, so Press was not made: No space left on device\n",
                  ReadFile(errors));
        struct stat status {};
        // lstat rather than stat, so a link left at the package path also counts as left behind.
        EXPECT_NE(0, lstat(package.c_str(), &status)) << "the package was left";
    });
}
