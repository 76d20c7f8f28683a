// The job hand-off end to end: the real stand-in program in a private sandbox, notices sent by
// this process through the job notifier.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include "common/ToolEventLog.h"

#include "printerprocessor/ipc/GPPIPCManager.h"
#include "support/FileFixtures.h"
#include "support/ShmTestEnvironment.h"
#include "support/Watchdog.h"
#include "tools/printer-processor/StandInFixture.h"

using namespace standin;

namespace {

// The actor name as it stands in the UTF-16LE registry file.
std::string AsUTF16LE(const std::string& ascii) {
    // Each byte becomes the low byte of a code unit whose high byte is zero, so "PP" becomes the
    // four bytes P, 0, P, 0; this gives UTF-16LE only for ASCII input, which the actor name is.
    std::string out;
    for (const char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// Writes the notice's dictionary text itself (quoted keys and values between #BEGINDICT and
// #ENDDICT, separated by carriage returns), so the job path reaches the receiver exactly as given,
// without the normalising a GPPJobInfo would apply.
GBuffer RawNotice(const std::string& jobPath) {
    const std::string text = "#BEGINDICT\r\"UserName\" \"carol\"\r\"JobPath\" \"" + jobPath +
                             "\"\r\"PrinterName\" \"P\"\r\"PortName\" \"1\"\r\"CopyCount\" \"1\"\r#ENDDICT\r";
    return GBuffer(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
}

}  // namespace

// One notice arrives once with every field intact, the registry entry comes and goes with the
// receiver, and no shared-memory name survives the test.
TEST(PrinterProcessor, NoticeArrivesOnceWithItsFieldsAndTerminateEndsItCleanly) {
    const Watchdog watchdog(std::chrono::seconds(60), "end-to-end notice");
    Sandbox sandbox;
    // The blank checks that a path with a space arrives whole; the five bytes of "%PDF-" are the
    // "5" expected as the line's detail.
    const std::string job = sandbox.WriteJob("Job 1.pdf", "%PDF-");
    {
        LayerScope layer;
        ASSERT_TRUE(layer.Started());
        StandIn receiver;
        ASSERT_TRUE(receiver.Start(sandbox.Out() + "/notices.txt"));

        // The registry lives under the sandbox root, since the fixture points the configuration
        // folders into the sandbox.
        const std::string registry = sandbox.Root() + "/config/Kelvora Prefs Folder/Printer Processor/KelvoraPrinterProcessor.prefs";
        // The pid in the name ties the entry to this receiver, so an entry of some other receiver
        // cannot satisfy the checks below.
        const std::string actor = AsUTF16LE("PrinterProcessor " + std::to_string(receiver.Pid()));
        EXPECT_NE(ReadFile(registry).find(actor), std::string::npos) << "actor registered in the sandbox";

        // Quotes and a backslash in the user name must survive the notice's quoting and the
        // output's escaping; Split undoes the latter, so the expected field is the same text.
        const GPPJobInfo info(Text("alice \"A\" \\ x"), GPathName(Text(job)), Text("Proof"), Text("10987"), 1, GString());
        // True only when the receiver read this very record within the send's wait; how soon it
        // does is the notice benchmark's to say.
        EXPECT_TRUE(Notify(info));

        const std::vector<Line> lines = receiver.AwaitLines(1);
        ASSERT_EQ(lines.size(), 1u);
        // In Field order: this process as sender, the registration, verdict, user, path, printer,
        // port, copies "1", an empty printer ID and the job's size in bytes.
        const Line expected = {std::to_string(getpid()), std::to_string(receiver.Registration()), "accepted",
                               "alice \"A\" \\ x", job, "Proof", "10987", "1", "", "5"};
        EXPECT_EQ(lines[0], expected);

        EXPECT_EQ(receiver.Terminate(), 0);
        // Read again after the exit, so a line written late would also be counted.
        EXPECT_EQ(receiver.Lines().size(), 1u) << "nothing duplicated";
        EXPECT_EQ(ReadFile(registry).find(actor), std::string::npos) << "actor removed at the end";
        // The receiver removed its registration on exit, so the send finds no reader and reports
        // false.
        EXPECT_FALSE(Notify(info)) << "nobody listens any more";
    }
    // Checked after the layer scope ends, so the sender's own references are gone too.
    EXPECT_TRUE(ShmTestEnvironment::Leftovers(ShmTestEnvironment::Prefix()).empty());
}

// Neither invalid notice may be queued: the valid one sent after them must be the receiver's first
// and only line.
TEST(PrinterProcessor, InvalidNoticeIsSentToNobody) {
    const Watchdog watchdog(std::chrono::seconds(60), "invalid notice");
    Sandbox sandbox;
    const std::string job = sandbox.WriteJob("job.pdf", "x");
    LayerScope layer;
    StandIn receiver;
    ASSERT_TRUE(receiver.Start(sandbox.Out() + "/notices.txt"));

    const GPPJobInfo noCopies(Text("bob"), GPathName(Text(job)), Text("P"), Text("1"), 0, GString());
    const GPPJobInfo noUser(GString(), GPathName(Text(job)), Text("P"), Text("1"), 1, GString());
    EXPECT_FALSE(Notify(noCopies));
    EXPECT_FALSE(Notify(noUser));
    EXPECT_TRUE(Notify(Notice("bob", job)));
    const std::vector<Line> lines = receiver.AwaitLines(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0][cUser], "bob");
    EXPECT_EQ(receiver.Terminate(), 0);
    EXPECT_EQ(receiver.Lines().size(), 1u);
}

TEST(PrinterProcessor, JobPathsAreConfinedToTheOutputFolder) {
    const Watchdog watchdog(std::chrono::seconds(60), "confinement");
    Sandbox sandbox;
    const std::string out = sandbox.Out();
    sandbox.WriteJob("inside.pdf", "1234");
    // A folder inside the output folder, accepted with the detail "folder".
    mkdir((out + "/package").c_str(), 0700);
    ASSERT_EQ(symlink("/etc", (out + "/etc-link").c_str()), 0);
    ASSERT_EQ(symlink("/etc/hostname", (out + "/file-link").c_str()), 0);
    // This link resolves back inside the output folder, yet a path through it is still refused for
    // its link.
    ASSERT_EQ(symlink(out.c_str(), (out + "/self-link").c_str()), 0);
    LayerScope layer;
    StandIn receiver;
    ASSERT_TRUE(receiver.Start(out + "/notices.txt", {"--folder", out}));

    // A notice normalises its path; a hostile sender writes the text itself.
    struct Case {
        std::string path;
        // Raw cases keep dot components and relative paths, which a normalised notice would not
        // carry. The "-sibling" case shares the folder's text as a prefix but lies outside it.
        bool raw;
        const char* verdict;
        const char* detail;
    } const cases[] = {
        {out + "/inside.pdf", false, "accepted", "4"},
        {out + "/package", false, "accepted", "folder"},
        {out + "/missing.pdf", false, "missing", "missing"},
        {"/etc/passwd", false, "refused", "outside folder"},
        {out + "/../out/inside.pdf", true, "refused", "dot component"},
        {out + "/./inside.pdf", true, "refused", "dot component"},
        {"out/inside.pdf", true, "refused", "not absolute"},
        {out + "/etc-link/passwd", false, "refused", "symbolic link"},
        {out + "/file-link", false, "refused", "symbolic link"},
        {out + "/self-link/inside.pdf", false, "refused", "symbolic link"},
        {out + "-sibling/x.pdf", false, "refused", "outside folder"},
        {out, false, "refused", "the folder itself"},
    };
    // The receiver writes one line per notice in arrival order, so lines[i] answers cases[i].
    for (const Case& c : cases) {
        if (c.raw)
            EXPECT_TRUE(GPPIPCManager::GetInstance()->SendOnceRaw(receiver.Pid(), 145, RawNotice(c.path))) << c.path;
        else
            EXPECT_TRUE(Notify(Notice("carol", c.path))) << c.path;
    }
    const std::vector<Line> lines = receiver.AwaitLines(std::size(cases));
    ASSERT_EQ(lines.size(), std::size(cases));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Each line has every field, so indexing by cVerdict and cDetail stays in range.
        ASSERT_EQ(lines[i].size(), static_cast<std::size_t>(cFieldCount));
        EXPECT_EQ(lines[i][cVerdict], cases[i].verdict) << cases[i].path;
        EXPECT_EQ(lines[i][cDetail], cases[i].detail) << cases[i].path;
    }
    EXPECT_EQ(receiver.Terminate(), 0);
}

namespace {

// Runs the program with its standard error joined to its output; its exit status and all it wrote.
int RunJoined(const std::vector<std::string>& arguments, std::string& text) {
    // Under sh -c the program becomes $0 and the arguments $1 onward; exec makes the exit status
    // the program's own, and 2>&1 puts its error output, where usage may go, into the text read
    // here.
    std::vector<std::string> shell = {"-c", "exec \"$0\" \"$@\" 2>&1", TROVEL_PRINTER_PROCESSOR};
    shell.insert(shell.end(), arguments.begin(), arguments.end());
    SpawnedProgram program;
    // -1 when the shell cannot be started at all.
    if (!program.Start("/bin/sh", shell))
        return -1;
    text.clear();
    // Each read waits up to ten seconds; the loop ends when no more line comes.
    for (std::string line; program.ReadLine(line, 10000);)
        text += line + "\n";
    return program.Wait(10000);
}

}  // namespace

TEST(PrinterProcessor, BadArgumentsEndWithUsage) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, {"--output"}, {"--output", "x", "--read-after", "soon"}, {"--bogus"},
          {"--output", "x", "--no-read", "--read-after", "5"}, {"--output", "x", "extra"},
          {"--output", "x", "--guid", "g"}, {"--make-trovelor", "P", "--job-options", "j", "--events", "e"}}) {
        std::string text;
        EXPECT_EQ(RunJoined(arguments, text), 2) << text;
        // The leading newline requires some line, such as an error message, before the usage line.
        EXPECT_NE(text.find("\nusage: PrinterProcessor --output FILE"), std::string::npos) << text;
    }
}

TEST(PrinterProcessor, HelpListsEveryOption) {
    std::string text;
    EXPECT_EQ(RunJoined({"--help"}, text), 0);
    // An rfind at position 0 tests for a prefix: for --help the usage line must come first, with
    // no error before it.
    EXPECT_EQ(text.rfind("usage: PrinterProcessor --output FILE", 0), 0u) << text;
    for (const char* option : {"--output FILE", "--folder DIR", "--events FILE", "--no-read", "--read-after MS",
                               "--die-holding-lock", "--stop-holding-lock", "--register-twice", "--make-trovelor NAME",
                               "--job-options FILE", "--setting KEY=VALUE", "--build N", "--guid GUID",
                               "--pdf-settings TEXT", "--package FILE", "--help"})
        EXPECT_NE(text.find(option), std::string::npos) << option;
}

// The event file: "ready", then each notice with its fields, stamped on the clock this process
// reads too, between the moment it was sent and the moment its line was seen.
TEST(PrinterProcessor, EachNoticeIsAnEventOnTheMonotonicClock) {
    const Watchdog watchdog(std::chrono::seconds(60), "notice events");
    Sandbox sandbox;
    const std::string job = sandbox.WriteJob("Job 1.pdf", "%PDF-");
    const std::string events = sandbox.Out() + "/events.jsonl";
    LayerScope layer;
    ASSERT_TRUE(layer.Started());
    StandIn receiver;
    ASSERT_TRUE(receiver.Start(sandbox.Out() + "/notices.txt", {"--events", events}));
    // Taken before the first send and after both lines appear, these bound every event's time; the
    // bound holds only if the receiver stamps events on the same monotonic clock ToolEventLog
    // reads here.
    const std::int64_t sent = ToolEventLog::NowMicroseconds();
    EXPECT_TRUE(Notify(Notice("alice", job)));
    // No --folder is given, yet this path is expected below to be refused.
    EXPECT_TRUE(Notify(Notice("bob", "/etc/passwd")));
    ASSERT_EQ(receiver.AwaitLines(2).size(), 2u);
    const std::int64_t seen = ToolEventLog::NowMicroseconds();
    EXPECT_EQ(receiver.Terminate(), 0);
    std::vector<QJsonObject> lines;
    std::ifstream in(events);
    for (std::string line; std::getline(in, line);)
        lines.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(line)).object());
    // One "ready" event and one event per notice.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["event"].toString(), "ready");
    EXPECT_EQ(lines[0]["registration"].toInt(), receiver.Registration());
    EXPECT_EQ(lines[0]["pid"].toInt(), receiver.Pid());
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(lines[i]["event"].toString(), "notice");
        EXPECT_EQ(lines[i]["program"].toString(), "PrinterProcessor");
        EXPECT_EQ(lines[i]["sender"].toInt(), getpid());
        EXPECT_TRUE(lines[i]["written"].toBool());
        // The time is read as a double, the type JSON numbers have in QJsonValue; microsecond
        // counts stay exact below 2^53.
        const auto time = static_cast<std::int64_t>(lines[i]["time_us"].toDouble());
        EXPECT_GE(time, sent);
        EXPECT_LE(time, seen);
    }
    // Events keep the order in which the notices were sent.
    EXPECT_LE(lines[1]["time_us"].toDouble(), lines[2]["time_us"].toDouble());
    EXPECT_EQ(lines[1]["user"].toString(), "alice");
    EXPECT_EQ(lines[1]["job"].toString().toStdString(), job);
    EXPECT_EQ(lines[1]["verdict"].toString(), "accepted");
    // "5" is the byte count of "%PDF-".
    EXPECT_EQ(lines[1]["detail"].toString(), "5");
    EXPECT_EQ(lines[2]["verdict"].toString(), "refused");
}
