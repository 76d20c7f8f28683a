/*
 * Tests for GTrace, the tracer that a preference file (TraceTest.tpr) in the debug folder switches
 * on and that writes entries to TraceTest.tra beside it. Each test builds a sandbox through the
 * fixture, writes preferences with Prefs/WritePrefs, runs a GTrace, either its own or the one set
 * with SetInstance, and compares the bytes written. Covered here: the entry format, per-category
 * flags, block indenting, how the trace file is chosen, and refusing files that are not the user's
 * own. Also covered: turning off instead of throwing when writing fails, reentrant tracing, stream
 * data, the string-pool hook and many threads at once.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/memory/GAutoPtr.h"
#include "core/streams/GMemoryInStream.h"
#include "core/streams/GMemoryOutStream.h"
#include "core/text/GStringPoolData.h"
#include "core/values/GDateTime.h"
#include "services/filesystem/GFileSystem.h"
#include "services/paths/GPathName.h"
#include "services/tracing/GTrace.h"
#include "services/tracing/GTraceBlock.h"
#include "support/FileFixtures.h"
#include "support/ForkedChild.h"
#include "support/FoundationStartup.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedTempFolder.h"
#include "support/UnprivilegedChild.h"
#include "support/Watchdog.h"

namespace {

// Shared call site; entries show only the leaf "Caller.cpp" and append "@Run" because a function
// name is given.
GCodeLocation const cWhere{"/src/foundation/Caller.cpp", "Run", 42};

// The preference text of a trace preference file with the given groups ("Defaults" included).
std::string Prefs(std::map<std::string, std::map<std::string, std::string>> const& groups) {
    // Lines end in a carriage return, not a line feed; the reader of this format is expected to
    // take that.
    std::string text = "#BEGINPREFS\r";
    for (auto const& [group, keys] : groups) {
        // Each group is a blank line, its quoted name and a quoted key/value dictionary; std::map
        // keeps the groups and keys sorted, so the output is stable.
        text += "\r\"" + group + "\"\r#BEGINDICT\r";
        for (auto const& [key, value] : keys)
            text += "\"" + key + "\" \"" + value + "\"\r";
        text += "#ENDDICT\r";
    }
    return text + "\r#ENDPREFS\r";
}

void WriteAll(std::string const& path, std::string const& bytes) {
    // Binary mode keeps the carriage returns and any UTF-16 bytes exactly as given, and the file
    // is replaced each time.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string Str(GBuffer const& bytes) {
    // Uses the buffer's length rather than a terminator, so embedded zero bytes stay in the
    // string.
    return std::string(reinterpret_cast<char const*>(bytes.GetPtr()), static_cast<size_t>(bytes.GetLength()));
}

// A sandbox: TMPDIR, HOME and XDG_CONFIG_HOME in a fresh folder, the debug folder in it, and the
// running code named "TraceTest" (special path -6), so the files are TraceTest.tpr and .tra.
class GTraceTest : public ::testing::Test {
protected:
    // StartFoundation runs first; the environment and debug folder point all tracer paths into the
    // temporary folder, and the DLL special path names the running code, which gives the file
    // names.
    void SetUp() override {
        StartFoundation();
        mEnv.Set("TMPDIR", mTemp.Path());
        mEnv.Set("HOME", mTemp / "home");
        mEnv.Set("XDG_CONFIG_HOME", mTemp / "home/.config");
        mDebug = mTemp / "KelvoraDebug";
        // Owner-only folder, matching the permissions the tracer is expected to accept.
        ASSERT_EQ(mkdir(mDebug.c_str(), 0700), 0);
        GFileSystem::AddSpecialPath(GFileSystem::cDllPath,
                                    GPathName((mTemp / "Bundle.plugin/Contents/MacOS/TraceTest.so").c_str()));
    }

    void TearDown() override {
        // Clears the global instance and the string-pool hook so no later test writes into a
        // stream from this one.
        GTrace::SetInstance(nullptr);
        GStringPoolData::SetTraceHook(nullptr);
        GFileSystem::RemoveSpecialPath(GFileSystem::cDllPath);
    }

    std::string Debug(std::string const& leaf) const { return mDebug + "/" + leaf; }
    std::string TraceFile() const { return Debug("TraceTest.tra"); }
    // Time off, so that entries can be compared whole.
    void WritePrefs(std::map<std::string, std::map<std::string, std::string>> groups = {}) {
        // emplace does not overwrite, so a caller that sets LogTime itself keeps its value.
        groups["Defaults"].emplace("LogTime", "0");
        WriteAll(Debug("TraceTest.tpr"), Prefs(groups));
    }

    ScopedTempFolder mTemp;
    ScopedEnvironment mEnv;
    std::string mDebug;
};

// With no preference file tracing stays off: calls are silent no-ops, there is no stream, and no
// file is created.
TEST_F(GTraceTest, WithoutPreferenceFileNothingIsWritten) {
    GTrace trace;
    EXPECT_FALSE(trace.IsEnabled());
    trace.Trace<char const*>(GBuffer("Cat"), cWhere, "message");
    trace.TraceAssert("assertion", cWhere);
    EXPECT_EQ(trace.GetStream(), nullptr);
    EXPECT_FALSE(Exists(TraceFile()));
}

// Every entry begins with a line feed; the file is the user's, 0600.
TEST_F(GTraceTest, PreferenceFileTurnsTracingOnAndEntriesAreWhole) {
    WritePrefs();
    {
        GTrace trace;
        ASSERT_TRUE(trace.IsEnabled());
        trace.Trace<char const*>(GBuffer("Cat"), cWhere, "first");
        trace.Trace<GBuffer>(GBuffer("Cat"), GCodeLocation{"NoFolder.cpp", nullptr, 7}, GBuffer("second"));
        trace.TraceAssert("it failed", cWhere);
    }
    // The folder is dropped from file names, "@function" appears only when a function is given,
    // and TraceAssert uses the category "AssertAS".
    EXPECT_EQ(ReadFile(TraceFile()),
              "\n *** Cat Caller.cpp:42@Run first"
              "\n *** Cat NoFolder.cpp:7 second"
              "\n *** AssertAS Caller.cpp:42@Run it failed");
    // The trace file must be private to the effective user.
    struct stat status;
    ASSERT_EQ(stat(TraceFile().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(status.st_uid, geteuid());
}

// The time, when logged, is the clock's hours, minutes and seconds.
TEST_F(GTraceTest, TimeIsWrittenWhenAsked) {
    // The preferences here leave LogTime at its default, so the time is written; LogLocation is
    // off, so the location is left out.
    GDateTime::Initialize();
    WriteAll(Debug("TraceTest.tpr"), Prefs({{"Defaults", {{"LogLocation", "0"}}}}));
    {
        GTrace trace;
        trace.Trace<char const*>(GBuffer("Cat"), cWhere, "timed");
    }
    const std::string text = ReadFile(TraceFile());
    // The expected length is 24: the time takes indexes 10 to 17, with colons at 12 and 15.
    ASSERT_EQ(text.size(), std::string("\n *** Cat hh:mm:ss timed").size()) << text;
    EXPECT_EQ(text.substr(0, 10), "\n *** Cat ");
    EXPECT_EQ(text[12], ':');
    EXPECT_EQ(text[15], ':');
    EXPECT_EQ(text.substr(18), " timed");
}

TEST_F(GTraceTest, CategoryFlagsFollowKindAndGroups) {
    // AssertOnLog in Defaults raises alerts for every category that no group overrides.
    WritePrefs({{"Defaults", {{"AssertOnLog", "true"}}},
                {"QuietDE", {}},
                {"LoudDE", {{"Log", "1"}, {"Assert", "TRUE"}}},
                {"Muted", {{"Log", "FALSE"}}},
                {"Vague", {{"Log", "yes"}, {"Assert", ""}}},
                {"SilentAS", {{"Log", "0"}, {"Assert", "0"}}}});
    GTrace trace;
    // Per-category expectations for whether an entry is logged and whether logging raises an
    // alert.
    struct Case {
        char const* category;
        bool log;
        bool alert;
    } const cases[] = {
        {"Other", true, true},       // ordinary defaults, alert raised by "AssertOnLog"
        {"OtherDE", false, false},   // detail without a group
        {"OtherAS", true, true},     // assertion without a group
        {"QuietDE", false, false},   // a group without keys keeps its kind's defaults
        {"LoudDE", true, true},
        {"Muted", false, true},
        {"Vague", true, true},       // "yes" and "" leave the defaults
        {"SilentAS", false, false},
        {"D", true, true},           // too short to have a kind
        {"de", true, true},          // kinds are upper case
    };
    for (Case const& c : cases) {
        EXPECT_EQ(trace.GetNeedsLogging(GBuffer(c.category)), c.log) << c.category;
        EXPECT_EQ(trace.GetAlertOnLog(GBuffer(c.category)), c.alert) << c.category;
    }
    // The kind comes from a trailing "AS" or "DE": "XAS" and "DE" qualify, while the empty name is
    // ordinary.
    EXPECT_EQ(GTrace::GetCatType(GBuffer("XAS")), GTrace::cAssertion);
    EXPECT_EQ(GTrace::GetCatType(GBuffer("DE")), GTrace::cDetail);
    EXPECT_EQ(GTrace::GetCatType(GBuffer("")), GTrace::cOrdinary);

    // Only LoudDE passes its flags; ShowAssert adds nothing to the file here.
    trace.Trace<char const*>(GBuffer("OtherDE"), cWhere, "dropped");
    trace.Trace<char const*>(GBuffer("Muted"), cWhere, "dropped");
    trace.Trace<char const*>(GBuffer("LoudDE"), cWhere, "kept");
    trace.ShowAssert("no alert", cWhere);
    EXPECT_EQ(ReadFile(TraceFile()), "\n *** LoudDE Caller.cpp:42@Run kept");
}

// A preference file in UTF-16 with its mark; the prefix becomes bytes of the platform's Mac Roman.
TEST_F(GTraceTest, Utf16PreferenceFileAndPlatformPrefix) {
    // The prefix is a single non-ASCII character; location and time are both off, so the entry is
    // just prefix, category and message.
    const std::u16string text = u"#BEGINPREFS\r\r\"Defaults\"\r#BEGINDICT\r\"Prefix\" \"\u00bb\"\r"
                                u"\"LogTime\" \"0\"\r\"LogLocation\" \"0\"\r#ENDDICT\r\r#ENDPREFS\r";
    // Little-endian UTF-16 byte-order mark.
    std::string bytes = "\xff\xfe";
    for (char16_t unit : text) {
        // Low byte first, then high byte, for each UTF-16 unit.
        bytes += static_cast<char>(unit & 0xff);
        bytes += static_cast<char>(unit >> 8);
    }
    WriteAll(Debug("TraceTest.tpr"), bytes);
    {
        GTrace trace;
        trace.Trace<char const*>(GBuffer("Cat"), cWhere, "m");
    }
    // The prefix replaces the default " *** " and, as the test expects, is written as byte 0xC8.
    EXPECT_EQ(ReadFile(TraceFile()), "\n\xc8" "Cat m");
}

TEST_F(GTraceTest, BlocksIndentAndCloseOnTheirInstance) {
    // Prefix ">" and indent ".." make the nesting depth visible: one ".." for each open block.
    WritePrefs({{"Defaults", {{"Prefix", ">"}, {"Indent", ".."}, {"LogLocation", "FALSE"}}}});
    GTrace::SetInstance(new GTrace);
    {
        // Inner is destroyed before outer, so the Ending lines come in reverse order.
        GTraceBlock outer(GBuffer("Cat"), GBuffer("Outer"), cWhere);
        GTraceBlock inner(GBuffer("Cat"), GBuffer("Inner"), cWhere);
        GTrace::GetInstance()->Trace<char const*>(GBuffer("Cat"), cWhere, "inside");
    }
    GTrace::GetInstance()->Trace<char const*>(GBuffer("Cat"), cWhere, "after");
    {
        // A block whose instance is replaced closes nothing on the new one.
        GTraceBlock orphan(GBuffer("Cat"), GBuffer("Orphan"), cWhere);
        // Replacing the instance inside the block means its Ending is never written, and it goes
        // to neither the old trace nor any new one.
        GTrace::SetInstance(nullptr);
    }
    EXPECT_EQ(ReadFile(TraceFile()),
              "\n>Cat Beginning: Outer"
              "\n..>Cat Beginning: Inner"
              "\n....>Cat inside"
              "\n..>Cat Ending: Inner"
              "\n>Cat Ending: Outer"
              "\n>Cat after"
              "\n>Cat Beginning: Orphan");
    // With no instance at all, opening and closing a block must simply do nothing.
    GTraceBlock without(GBuffer("Cat"), GBuffer("None"), cWhere);
}

TEST_F(GTraceTest, AlwaysUseNewFileLeavesTheOldFile) {
    // With AlwaysUseNewFile an existing file is kept and the entry goes to the first free numbered
    // name, " (0)".
    WritePrefs({{"Defaults", {{"AlwaysUseNewFile", "TRUE"}}}});
    WriteAll(TraceFile(), "old run");
    {
        GTrace trace;
        trace.Trace<char const*>(GBuffer("Cat"), cWhere, "new run");
    }
    EXPECT_EQ(ReadFile(TraceFile()), "old run");
    EXPECT_EQ(ReadFile(Debug("TraceTest (0).tra")), "\n *** Cat Caller.cpp:42@Run new run");
}

// Without the flag an existing file of the user is emptied and reused.
TEST_F(GTraceTest, ExistingFileIsReusedFromTheStart) {
    WritePrefs();
    // The old content is longer than the new entry, so the expectation also proves the file was
    // truncated, not just overwritten from the start.
    WriteAll(TraceFile(), "a much longer old run than the new one");
    {
        GTrace trace;
        trace.Trace<char const*>(GBuffer("Cat"), cWhere, "new");
    }
    EXPECT_EQ(ReadFile(TraceFile()), "\n *** Cat Caller.cpp:42@Run new");
}

// Another process holding the trace file (a second host tracing) sends this one to " (0)".
TEST_F(GTraceTest, FileInUseByAnotherProcessGivesNumberedFile) {
    WritePrefs();
    WriteAll(TraceFile(), "");
    const std::string path = TraceFile();
    // The child takes an open-file-description write lock over the whole file (l_len 0), signals,
    // then holds the lock until told to go; it returns 1 if locking failed and 2 if the go never
    // came.
    ForkedChild holder([&path](ForkedChild& self) {
        const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (fd < 0 || fcntl(fd, F_OFD_SETLK, &lock) != 0)
            return 1;
        self.Signal();
        return self.AwaitGo() ? 0 : 2;
    });
    // The trace is created only once the lock is surely held.
    ASSERT_TRUE(holder.AwaitSignal());
    {
        GTrace trace;
        trace.Trace<char const*>(GBuffer("Cat"), cWhere, "beside");
    }
    holder.Go();
    EXPECT_EQ(holder.Wait(), 0);
    // The locked file is left untouched and the entry goes to " (0)".
    EXPECT_EQ(ReadFile(TraceFile()), "");
    EXPECT_EQ(ReadFile(Debug("TraceTest (0).tra")), "\n *** Cat Caller.cpp:42@Run beside");
}

// What another user could plant at the trace file's name is never written through: tracing
// turns off, the caller goes on, and the planted target keeps its bytes.
TEST_F(GTraceTest, PlantedLinksAreRefusedAndTracingTurnsOff) {
    // Each case plants something at the trace file's name that points at or hides another target;
    // victim holds bytes that must survive.
    const std::string victim = mTemp / "victim";
    struct Case {
        char const* name;
        std::function<void(std::string const&)> plant;
    } const cases[] = {
        {"symbolic link to a file", [&](std::string const& at) { ASSERT_EQ(symlink(victim.c_str(), at.c_str()), 0); }},
        {"dangling symbolic link",
         [&](std::string const& at) { ASSERT_EQ(symlink((mTemp / "made-by-link").c_str(), at.c_str()), 0); }},
        {"hard link", [&](std::string const& at) { ASSERT_EQ(link(victim.c_str(), at.c_str()), 0); }},
        {"folder", [&](std::string const& at) { ASSERT_EQ(mkdir(at.c_str(), 0700), 0); }},
    };
    WritePrefs();
    for (Case const& c : cases) {
        // The victim is rewritten for each case, since a hard-link case shares its contents.
        WriteAll(victim, "precious");
        c.plant(TraceFile());
        {
            GTrace trace;
            // The first write finds the file unusable and turns tracing off; the second call must
            // then be a quiet no-op.
            EXPECT_NO_THROW(trace.Trace<char const*>(GBuffer("Cat"), cWhere, "secret")) << c.name;
            EXPECT_FALSE(trace.IsEnabled()) << c.name;
            EXPECT_EQ(trace.GetStream(), nullptr) << c.name;
            EXPECT_NO_THROW(trace.Trace<char const*>(GBuffer("Cat"), cWhere, "again")) << c.name;
        }
        EXPECT_EQ(ReadFile(victim), "precious") << c.name;
        // A dangling link must not make the tracer create its target, nor fall back to a numbered
        // file.
        EXPECT_FALSE(Exists(mTemp / "made-by-link")) << c.name;
        EXPECT_FALSE(Exists(Debug("TraceTest (1).tra"))) << c.name;
        // Removes the planted link or folder itself, so the next case starts from a free name.
        std::filesystem::remove(TraceFile());
    }
}

TEST_F(GTraceTest, FileOfAnotherUserIsRefused) {
    if (!UnprivilegedChild::IsRoot())
        GTEST_SKIP() << "needs root to give the trace file to another user";
    WritePrefs();
    WriteAll(TraceFile(), "theirs");
    // Gives the file to other ids; only root can do this, hence the skip above.
    ASSERT_EQ(chown(TraceFile().c_str(), 65534, 65534), 0);
    {
        GTrace trace;
        EXPECT_NO_THROW(trace.Trace<char const*>(GBuffer("Cat"), cWhere, "secret"));
        EXPECT_FALSE(trace.IsEnabled());
    }
    // The other user's file keeps its bytes.
    EXPECT_EQ(ReadFile(TraceFile()), "theirs");
}

TEST_F(GTraceTest, DebugFolderRemovedAfterStartTurnsTracingOff) {
    WritePrefs();
    GTrace trace;
    ASSERT_TRUE(trace.IsEnabled());
    // The folder disappears after construction, so the failure shows up only at the first write.
    std::filesystem::remove_all(mDebug);
    EXPECT_NO_THROW(trace.Trace<char const*>(GBuffer("Cat"), cWhere, "lost"));
    EXPECT_FALSE(trace.IsEnabled());
    // Turning off must not create the folder again.
    EXPECT_FALSE(Exists(mDebug));
}

TEST_F(GTraceTest, DebugFolderNotWritableTurnsTracingOff) {
    if (!UnprivilegedChild::IsRoot())
        GTEST_SKIP() << "needs root to run the check as another user";
    WritePrefs();
    // The folders are readable but not writable by others, and the preferences readable, so an
    // unprivileged user can switch tracing on but cannot create the trace file.
    ASSERT_EQ(chmod(mTemp.Path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(mDebug.c_str(), 0755), 0);
    ASSERT_EQ(chmod(Debug("TraceTest.tpr").c_str(), 0644), 0);
    const std::string traceFile = TraceFile();
    // Distinct return codes show which step failed: 1 not enabled, 2 threw, 3 still enabled, 4
    // file created.
    const int result = UnprivilegedChild::Run([&traceFile] {
        GTrace trace;
        if (!trace.IsEnabled())
            return 1;
        try {
            trace.Trace<char const*>(GBuffer("Cat"), cWhere, "nowhere");
        } catch (...) {
            return 2;
        }
        if (trace.IsEnabled())
            return 3;
        return Exists(traceFile) ? 4 : 0;
    });
    // 255 is what UnprivilegedChild is taken to return when it cannot drop privileges.
    ASSERT_NE(result, 255) << "could not drop to an unprivileged user";
    EXPECT_EQ(result, 0);
}

// A stream that fails to take an entry turns tracing off instead of throwing into the caller.
TEST_F(GTraceTest, WriteFailureTurnsTracingOff) {
    struct FullStream : GOutStream {
        // Accepts only half of each write; a short count has to be treated as a failure.
        int Write(GBuffer const& data) override { return data.GetLength() / 2; }
    };
    // A given stream bypasses the file, and the trace takes ownership of it.
    GTrace trace(GAutoPtr<GOutStream, GDeletePtr>(new FullStream));
    ASSERT_TRUE(trace.IsEnabled());
    EXPECT_NO_THROW(trace.Trace<char const*>(GBuffer("Cat"), cWhere, "half"));
    EXPECT_FALSE(trace.IsEnabled());
    EXPECT_NO_THROW(trace.Trace<char const*>(GBuffer("Cat"), cWhere, "more"));
}

// A stream that traces while it writes: its own entry is dropped, the outer one is written.
TEST_F(GTraceTest, EntryMadeWhileWritingIsDropped) {
    struct TracingStream : GOutStream {
        GBuffer bytes;
        int Write(GBuffer const& data) override {
            // A reentrant trace on the same instance while an entry is being written; it must be
            // dropped, and the call must return instead of blocking.
            GTrace::GetInstance()->Trace<char const*>(GBuffer("Cat"), cWhere, "inner");
            bytes += data;
            return data.GetLength();
        }
    };
    auto* stream = new TracingStream;
    GTrace::SetInstance(new GTrace(GAutoPtr<GOutStream, GDeletePtr>(stream)));
    GTrace::GetInstance()->Trace<char const*>(GBuffer("Cat"), GCodeLocation{"a.cpp", nullptr, 1}, "outer");
    // The stream is read while the instance that owns it is still set.
    EXPECT_EQ(Str(stream->bytes).find("inner"), std::string::npos);
    EXPECT_NE(Str(stream->bytes).find("outer"), std::string::npos);
    GTrace::SetInstance(nullptr);
}

TEST_F(GTraceTest, StreamDataFollowsOnlyALoggedEntry) {
    // A group named Detail with Log 0 hides that category; the preferences still apply even though
    // the output is a memory stream.
    WritePrefs({{"Detail", {{"Log", "0"}}}});
    GBuffer out;
    GTrace trace(GAutoPtr<GOutStream, GDeletePtr>(new GMemoryOutStream(out)));
    GBuffer data("0123456789");
    GMemoryInStream in(data);
    GBuffer skipped;
    // Moves the input to position 2, so stream data starts at "2".
    in.Read(skipped, 2);

    trace.Trace<char const*>(GBuffer("Cat"), GCodeLocation{"a.cpp", nullptr, 1}, "data:");
    // Follows the logged entry directly, with no separator: four bytes "2345".
    trace.TraceStreamData(&in, 4);
    trace.Trace<char const*>(GBuffer("Detail"), cWhere, "hidden");
    // Follows a suppressed entry, so nothing is written.
    trace.TraceStreamData(&in, 4);
    EXPECT_EQ(Str(out), "\n *** Cat a.cpp:1 data:2345");
    GBuffer next;
    // Reading gives "2" again, so TraceStreamData leaves the input's position where it found it.
    in.Read(next, 1);
    EXPECT_EQ(Str(next), "2");
}

// Skipped string-file tables reach the trace through the string pools' hook.
TEST_F(GTraceTest, StringPoolReportsReachTheTrace) {
    GBuffer out;
    GTrace::SetInstance(new GTrace(GAutoPtr<GOutStream, GDeletePtr>(new GMemoryOutStream(out))));
    // A table with an unknown encoding, which the string pools skip and report.
    GStringPoolDataStruct const rows[] = {{90001, "text"}};
    GStringPoolData::AddStringPoolData(GBuffer("xxXX"), "NoSuchEncoding", rows, 1, false);
    EXPECT_NE(Str(out).find("StringPool"), std::string::npos) << Str(out);
    GTrace::SetInstance(nullptr);
    // With no instance the hook's report has nowhere to go and must not throw.
    EXPECT_NO_THROW(GStringPoolData::AddStringPoolData(GBuffer("xxXX"), "NoSuchEncoding", rows, 1, false));
}

// Eight threads tracing at once: every line whole, none lost, none interleaved.
TEST_F(GTraceTest, ConcurrentThreadsWriteWholeLines) {
    // Location and time are off, so identical messages give identical lines that can be counted.
    WritePrefs({{"Defaults", {{"LogLocation", "0"}}}});
    // Ends a hung run, for example a deadlock between threads, after 60 seconds.
    Watchdog watchdog(std::chrono::seconds(60), "eight threads tracing");
    constexpr int cThreads = 8;
    constexpr int cEntries = 300;
    {
        GTrace::SetInstance(new GTrace);
        std::vector<std::thread> threads;
        for (int t = 0; t < cThreads; ++t) {
            threads.emplace_back([t] {
                // Each thread writes a long line of its own letter, so a torn or interleaved write
                // would show up as an unexpected line.
                const std::string text = "thread " + std::to_string(t) + " " + std::string(200, static_cast<char>('a' + t));
                for (int i = 0; i < cEntries; ++i) {
                    // Each loop writes three lines: Beginning, the message and Ending, which is
                    // 7200 lines in all.
                    GTraceBlock block(GBuffer("Cat"), GBuffer("B"), cWhere);
                    GTrace::TraceToInstance(GBuffer("Cat"), cWhere, GBuffer(text.c_str()));
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        GTrace::SetInstance(nullptr);
    }
    std::istringstream lines(ReadFile(TraceFile()));
    std::string line;
    std::getline(lines, line);
    // Every entry starts with its line feed, so the first line read is empty.
    EXPECT_EQ(line, "");  // every entry starts with its line feed
    std::map<std::string, int> counts;
    while (std::getline(lines, line)) {
        // Strip the block indents, which depend on the other threads' blocks.
        const size_t start = line.find_first_not_of(' ');
        counts[start == std::string::npos ? line : line.substr(start)]++;
    }
    // Exactly ten distinct lines: the eight thread messages plus Beginning and Ending; anything
    // torn would add more.
    EXPECT_EQ(counts.size(), static_cast<size_t>(cThreads + 2));
    EXPECT_EQ(counts["*** Cat Beginning: B"], cThreads * cEntries);
    EXPECT_EQ(counts["*** Cat Ending: B"], cThreads * cEntries);
    for (int t = 0; t < cThreads; ++t) {
        const std::string text = "*** Cat thread " + std::to_string(t) + " " + std::string(200, static_cast<char>('a' + t));
        EXPECT_EQ(counts[text], cEntries) << t;
    }
}

}  // namespace
