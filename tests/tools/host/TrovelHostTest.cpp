// The stand-in host program end to end, with the test plug-in bundle.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include "support/HostRun.h"

namespace {

// A saved document whose "path" names its own file, doc.json, which is the leaf WithDocuments
// writes it under, so it passes the check that refuses a path naming another file.
constexpr const char* cDocument = R"({"name": "Brochure.indd", "saved": true, "path": "doc.json"})";
// The first test prints that this is "Export Document..." and 0x7A0006 is "Export Book...", both
// made by the factory 0x7A0000.
constexpr const char* cDocumentAction = "0x7A0004";
constexpr const char* cBookAction = "0x7A0006";

// Each test has its own HostRun, whose folder holds the inputs written for it. A socket bound by
// Socket is kept in mSocket until TearDown closes it.
class TrovelHostTest : public ::testing::Test {
protected:
    // The bundle, a front document and a book of `chapters` chapters, then `more`.
    std::vector<std::string> WithDocuments(int chapters, std::vector<std::string> more = {}) {
        // The bundle comes first, then the front document. Every chapter of the book is the same
        // doc.json.
        std::vector<std::string> arguments{HostRun::Bundle("TestHost"), "--document", mRun.Write("doc.json", cDocument)};
        std::string list;
        // A separator goes before each name but the first. For 3 chapters the list is "doc.json",
        // "doc.json", "doc.json"; for 0 it is empty, which gives a book without chapters.
        for (int i = 0; i < chapters; ++i)
            list += std::string(i == 0 ? "" : ", ") + "\"doc.json\"";
        arguments.push_back("--book");
        arguments.push_back(mRun.Write("book.json", R"({"name": "Catalogue.indb", "chapters": [)" + list + "]}"));
        // The test's own options go last, so a --run follows the documents it needs.
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    }
    // A named pipe in the run's folder that no one writes to.
    std::string Pipe(const std::string& leaf) {
        const std::string pipe = mRun.Folder() / leaf;
        // The pipe is made only if it is not there yet, because mkfifo fails on a path that exists
        // and a test may ask for the same leaf twice.
        if (access(pipe.c_str(), F_OK) != 0) {
            EXPECT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        }
        return pipe;
    }

    // A socket in the run's folder, bound by the test and closed when the test ends.
    std::string Socket(const std::string& leaf) {
        const std::string path = mRun.Folder() / leaf;
        // bind puts a socket file at the path, so the host finds a socket there rather than a
        // regular file.
        mSocket = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address is zero-filled and the path must be shorter than sun_path, so a terminating
        // zero is always left after the copy.
        EXPECT_LT(path.size(), sizeof address.sun_path);
        std::copy(path.begin(), path.end(), address.sun_path);
        EXPECT_EQ(bind(mSocket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        return path;
    }
    void TearDown() override {
        // mSocket stays -1 unless Socket was called.
        if (mSocket >= 0)
            close(mSocket);
    }

    HostRun mRun;
    int mSocket = -1;
};

TEST_F(TrovelHostTest, LoadsStartsOnceAndShowsDisabledActionsWithoutDocuments) {
    // --calls prints each host call the plug-in makes, which the checks below search.
    const HostResult result = mRun.Run({HostRun::Bundle("TestHost"), "--calls"});
    ASSERT_EQ(result.exit, 0) << result.out << result.errors;
    EXPECT_TRUE(result.Printed("host: factory 0x7A0000 registered, size 16")) << result.out;
    EXPECT_TRUE(result.Printed("loaded plug-in \"TestHost\" 0x7A0000"));
    // Two start-up classes ran the service: the second found both actions and added nothing.
    EXPECT_TRUE(result.Printed("started: 2 actions, 2 menu items"));
    // Only the text from the second start-up's first call onward is searched, so the AddAction and
    // AddMenuItem calls of the first start-up are not seen.
    const std::string second = result.out.substr(result.out.find("call: Startup 0x7A0002"));
    EXPECT_EQ(second.find("AddAction"), std::string::npos);
    EXPECT_EQ(second.find("AddMenuItem"), std::string::npos);
    // The second start-up learns through IsValidAction that the book action is already there, so
    // it adds nothing.
    EXPECT_NE(second.find("call: IActionManager::IsValidAction 0x7A0006"), std::string::npos);
    // Each action line gives its state, its shortcut with its context, its menu and its position
    // in that menu.
    EXPECT_TRUE(result.Printed(
        "action 0x7A0004 \"Export Document...\" disabled, shortcut Opt+Shift+E in \"DefaultContext\", menu \"Main:&File\" at 1301"));
    EXPECT_TRUE(result.Printed(
        "action 0x7A0006 \"Export Book...\" disabled, shortcut Opt+Shift+B in \"DefaultContext\", menu \"BookPanelPopup\" at 1101"));
    ExpectClean(result);
}

TEST_F(TrovelHostTest, ReadsTheScript) {
    // The comment line is not counted: two steps remain.
    const HostResult result =
        mRun.Run({HostRun::Bundle("TestHost"), "--script", mRun.Write("script.txt", "# choices\nchoose Trovelor A\nbutton OK\n")});
    ASSERT_EQ(result.exit, 0) << result.out << result.errors;
    EXPECT_TRUE(result.Printed("script: 2 steps")) << result.out;
}

TEST_F(TrovelHostTest, FrontDocumentAndBookWithChaptersEnableTheActions) {
    // No "selection" key is given, so no chapter is selected.
    const HostResult result = mRun.Run(WithDocuments(2));
    ASSERT_EQ(result.exit, 0) << result.out << result.errors;
    EXPECT_TRUE(result.Printed("host: book \"Catalogue.indb\" opened, 2 chapters, 0 selected"));
    EXPECT_NE(result.out.find("action 0x7A0004 \"Export Document...\" enabled"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("action 0x7A0006 \"Export Book...\" enabled"), std::string::npos);
}

// An action asked for that the host did not run is not a run that went well: status 4.
TEST_F(TrovelHostTest, BookWithoutChaptersLeavesTheBookActionDisabled) {
    // A book with 0 chapters leaves the book action disabled. Asking to run it gives status 4, a
    // line on the output and an error.
    const HostResult result = mRun.Run(WithDocuments(0, {"--run", cBookAction}));
    ASSERT_EQ(result.exit, 4) << result.out << result.errors;
    EXPECT_NE(result.out.find("action 0x7A0006 \"Export Book...\" disabled"), std::string::npos) << result.out;
    EXPECT_TRUE(result.Printed("run 0x7A0006: disabled, not run"));
    EXPECT_NE(result.errors.find("trovel-host: action 0x7A0006 \"Export Book...\" is disabled: it was not run"),
              std::string::npos)
        << result.errors;
    ExpectClean(result);
}

TEST_F(TrovelHostTest, RunningActionsShowsNestedModalStatesAndAlerts) {
    // --unit 0x1206 appears in the alert's text. 0x7A0000, the factory's ID, runs too and shows
    // the plug-in's version.
    const HostResult result =
        mRun.Run(WithDocuments(3, {"--unit", "0x1206", "--run", cDocumentAction, "--run", cBookAction, "--run", "0x7A0000"}));
    ASSERT_EQ(result.exit, 0) << result.out << result.errors;
    // The whole text must appear in one piece: the second modal state is acquired inside the first
    // and released first, so depth goes 1, 2, 1, 0, with the alert at depth 2.
    const std::string expected =
        "run 0x7A0004\n"
        "host: modal state 1 acquired, depth 1\n"
        "host: modal state 2 acquired, depth 2\n"
        "host: alert \"Unit 0x1206\" buttons \"OK\" \"Cancel\" default 1 icon 2, answered 1\n"
        "host: modal state 2 released, depth 1\n"
        "host: modal state 1 released, depth 0\n"
        "run 0x7A0006\n"
        "host: alert \"Book of 3 chapters\" buttons \"OK\" default 1 icon 1, answered 1\n"
        "run 0x7A0000\n"
        "host: alert \"TestHost version 24\" buttons \"OK\" default 1 icon 1, answered 1\n";
    EXPECT_NE(result.out.find(expected), std::string::npos) << result.out;
    ExpectClean(result);
}

// The events a script reads: each a JSON object on a line, in the order things happened, the
// modal states and alerts of the run as the log shows them, the last one the end with its status.
TEST_F(TrovelHostTest, TheRunsEventsAreJsonLinesInTheOrderThingsHappened) {
    const std::string events = mRun.Folder() / "events.jsonl";
    const HostResult result = mRun.Run(WithDocuments(3, {"--run", cDocumentAction, "--events", events}));
    ASSERT_EQ(result.exit, 0) << result.out << result.errors;
    std::vector<QJsonObject> lines;
    std::ifstream in(events);
    // Each line is added before its parse is checked, so a line that is not JSON stops the test
    // and is shown.
    for (std::string line; std::getline(in, line);) {
        QJsonParseError error{};
        lines.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(line), &error).object());
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line;
    }
    std::vector<std::string> names;
    // time_us must never go down from one event to the next. It is read as a double because that
    // is how QJsonValue holds a number.
    double last = 0;
    for (const QJsonObject& event : lines) {
        EXPECT_EQ(event["program"].toString(), "trovel-host");
        EXPECT_GE(event["time_us"].toDouble(), last);
        last = event["time_us"].toDouble();
        names.push_back(event["event"].toString().toStdString());
    }
    // Document and book open before the run. The run's two acquisitions, its alert and its two
    // releases follow, and host-ended comes last.
    const std::vector<std::string> expected = {"document-opened",     "book-opened",          "modal-state-acquired",
                                               "modal-state-acquired", "alert",                "modal-state-released",
                                               "modal-state-released", "host-ended"};
    EXPECT_EQ(names, expected);
    ASSERT_EQ(lines.size(), expected.size());
    EXPECT_EQ(lines[0]["name"].toString(), "Brochure.indd");
    EXPECT_EQ(lines[0]["state"].toString(), "saved");
    EXPECT_EQ(lines[1]["chapters"].toInt(), 3);
    // The fourth event is the second acquisition, so its depth is 2.
    EXPECT_EQ(lines[3]["depth"].toInt(), 2);
    // Without --unit, the alert text the test expects is "Unit 0x1201".
    EXPECT_EQ(lines[4]["text"].toString(), "Unit 0x1201");
    // The end event carries the exit status and the counts of references left and broken rules,
    // all 0 here.
    EXPECT_EQ(lines.back()["exit"].toInt(), 0);
    EXPECT_EQ(lines.back()["references_left"].toInt(), 0);
    EXPECT_EQ(lines.back()["broken_rules"].toInt(), 0);

    // A refused input: its reason as an event, then the end with the status.
    const std::string refused = mRun.Folder() / "refused.jsonl";
    // Its name is not UTF-8: the reason shows it escaped, and the line is still JSON.
    const HostResult bad = mRun.Run({HostRun::Bundle("TestHost"), "--document", mRun.Write("bad\xFF.json", "[1, 2]"),
                                     "--events", refused});
    // Status 1 means an input could not be used.
    EXPECT_EQ(bad.exit, 1) << bad.errors;
    std::ifstream refusedIn(refused);
    std::string first;
    std::string second;
    std::string opened;
    // Three lines are expected in order: the refusal of the document, the host's error, and the
    // end.
    ASSERT_TRUE(std::getline(refusedIn, opened) && std::getline(refusedIn, first) && std::getline(refusedIn, second));
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(opened)).object()["event"].toString(),
              "document-not-opened");
    const QJsonObject error = QJsonDocument::fromJson(QByteArray::fromStdString(first)).object();
    EXPECT_EQ(error["event"].toString(), "host-error");
    // "\\xFF" in the source is a backslash followed by xFF, so the reason holds the byte written
    // as text. The line still parsed as JSON.
    EXPECT_EQ(error["reason"].toString().toStdString(), mRun.Folder() / "bad\\xFF.json: is not a JSON object") << first;
    EXPECT_EQ(error["exit"].toInt(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(second)).object()["event"].toString(), "host-ended");
}

// An untitled document is saved under its name in the save folder: a name that is a path is
// refused when the document is opened, with the reason as the host's error, and nothing is saved.
// So is a document whose "path" names another file than its own, which would be copied into its
// package: nothing of that file goes anywhere.
TEST_F(TrovelHostTest, ADocumentWhoseNameIsNoFileNameIsRefusedAndNothingIsSaved) {
    ScopedEnvironment environment;
    // The PDF path is set so the checks at the end can show no export wrote it.
    environment.Set("TROVEL_TEST_PDF", mRun.Folder() / "out.pdf");
    environment.Set("QT_QPA_PLATFORM", "offscreen");
    const std::string save = mRun.Folder() / "save";
    // The save folder starts empty; the rmdir at the end succeeds only if it is still empty.
    ASSERT_EQ(mkdir(save.c_str(), 0700), 0);
    // other.json exists and can be read, so refusing a "path" of other.json is about naming
    // another file, not about a missing one.
    mRun.Write("other.json", R"({"name": "Other.indd", "saved": true, "path": "other.json"})");
    struct Case {
        const char* keys;
        std::string reason;
    };
    // The relative path "other.json" is resolved against the document's folder, which is why its
    // reason holds the run folder joined to it.
    const Case cases[] = {
        {R"("name": "../escaped")", "\"name\" is not a file name: \"../escaped\" holds a \"/\""},
        {R"("name": "Reports/escaped")", "\"name\" is not a file name: \"Reports/escaped\" holds a \"/\""},
        {R"("name": "Innocent.indd", "saved": true, "path": "/etc/passwd")",
         "\"path\" names another file than this one: \"/etc/passwd\""},
        {R"("name": "Innocent.indd", "saved": true, "path": "other.json")",
         "\"path\" names another file than this one: \"" + mRun.Folder() / "other.json\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        const std::string events = mRun.Folder() / "events.jsonl";
        // The events file is removed first, so the lines read belong to this case's run.
        std::remove(events.c_str());
        // Every case rewrites escaped.json, with two pages added after the case's keys.
        const std::string document = mRun.Write("escaped.json", std::string("{") + c.keys + R"(, "pages": [{}, {}]})");
        const HostResult result = mRun.Run({HostRun::Bundle("TestHost"), "--document", document, "--save-folder", save,
                                            "--run", cDocumentAction, "--events", events});
        EXPECT_EQ(result.exit, 1) << result.out << result.errors;
        // The same reason goes to the errors, to the printed output and, below, to both the
        // not-opened event and the error event.
        EXPECT_NE(result.errors.find("trovel-host: " + document + ": " + c.reason), std::string::npos) << result.errors;
        EXPECT_TRUE(result.Printed("host: document not opened: " + document + ": " + c.reason)) << result.out;
        std::ifstream in(events);
        std::string opened;
        std::string first;
        ASSERT_TRUE(std::getline(in, opened) && std::getline(in, first));
        const QJsonObject refused = QJsonDocument::fromJson(QByteArray::fromStdString(opened)).object();
        EXPECT_EQ(refused["event"].toString(), "document-not-opened");
        EXPECT_EQ(refused["file"].toString().toStdString(), document);
        EXPECT_EQ(refused["reason"].toString().toStdString(), document + ": " + c.reason);
        const QJsonObject error = QJsonDocument::fromJson(QByteArray::fromStdString(first)).object();
        EXPECT_EQ(error["event"].toString(), "host-error");
        EXPECT_EQ(error["reason"].toString().toStdString(), document + ": " + c.reason);
        EXPECT_EQ(result.out.find("root:"), std::string::npos) << result.out;
    }
    struct stat info {};
    // From the save folder, "../escaped" would land in the run folder as escaped.indd. Neither it
    // nor the PDF may exist.
    EXPECT_NE(stat((mRun.Folder() / "escaped.indd").c_str(), &info), 0);
    EXPECT_NE(stat((mRun.Folder() / "out.pdf").c_str(), &info), 0);
    EXPECT_EQ(rmdir(save.c_str()), 0) << "the save folder is not empty";
}

// A book whose chapter is a book, or the book itself, was once opened as a book of blank
// untitled documents and exported: the host refuses it as it refuses other unusable books,
// naming the chapter, and nothing is opened, run or written.
TEST_F(TrovelHostTest, ABookWhoseChapterIsABookOrItselfIsRefused) {
    ScopedEnvironment environment;
    environment.Set("TROVEL_TEST_PDF", mRun.Folder() / "out.pdf");
    // doc.json is an untitled document of six pages; inner.json is a book whose one chapter is
    // doc.json.
    mRun.Write("doc.json", R"({"name": "Six.indd", "pages": [{}, {}, {}, {}, {}, {}]})");
    mRun.Write("inner.json", R"({"name": "Inner.indb", "chapters": ["doc.json"]})");
    struct Case {
        const char* leaf;
        const char* text;
        const char* reason;
    };
    // One book has a chapter that is another book, the other lists itself. Each reason is the text
    // after the run folder and "/" in the chapter's path.
    const Case cases[] = {
        {"nested.json", R"({"name": "Nested.indb", "chapters": ["inner.json"]})", "inner.json\" is a book, not a document"},
        {"self.json", R"({"name": "Self.indb", "chapters": ["self.json"]})", "self.json\" is the book itself"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leaf);
        const std::string events = mRun.Folder() / "events.jsonl";
        std::remove(events.c_str());
        const std::string book = mRun.Write(c.leaf, c.text);
        const HostResult result =
            mRun.Run({HostRun::Bundle("TestHost"), "--book", book, "--run", cBookAction, "--events", events});
        EXPECT_EQ(result.exit, 1) << result.out << result.errors;
        // For self.json this gives "<book>: chapter \"<folder>/self.json\" is the book itself":
        // the chapter named by its resolved path.
        const std::string reason = book + ": chapter \"" + mRun.Folder().Path() + "/" + c.reason;
        EXPECT_NE(result.errors.find("trovel-host: " + reason), std::string::npos) << result.errors;
        std::ifstream in(events);
        std::string first;
        // The error is the first event: nothing was opened before it.
        ASSERT_TRUE(std::getline(in, first));
        const QJsonObject error = QJsonDocument::fromJson(QByteArray::fromStdString(first)).object();
        EXPECT_EQ(error["event"].toString(), "host-error");
        EXPECT_EQ(error["reason"].toString().toStdString(), reason);
        EXPECT_EQ(error["exit"].toInt(), 1);
        // The book action was never run and no PDF was written.
        EXPECT_EQ(result.out.find("run 0x7A0006"), std::string::npos) << result.out;
        struct stat info {};
        EXPECT_NE(stat((mRun.Folder() / "out.pdf").c_str(), &info), 0);
    }
}

TEST_F(TrovelHostTest, HelpListsEveryOptionAndAWrongCommandLineEndsWithTheUsage) {
    // --help needs no bundle and ends with status 0. The usage must be the first line of the
    // output.
    const HostResult help = mRun.Run({"--help"});
    EXPECT_EQ(help.exit, 0);
    EXPECT_EQ(help.out.rfind("usage: trovel-host [options] BUNDLE | --check FILE [--events FILE]\n", 0), 0u) << help.out;
    for (const char* option : {"--document FILE", "--book FILE", "--run ID", "--unit ID", "--fail NAME[#N]",
                               "--script FILE", "--save-folder DIR", "--pace MS", "--events FILE", "--calls", "--check FILE",
                               "--help"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    // Each status says what it means; 4 is not "all went well".
    EXPECT_NE(help.out.find("4 none of these, but an action asked for was disabled, or the plug-in showed an error "
                            "message"),
              std::string::npos)
        << help.out;
    EXPECT_TRUE(help.errors.empty()) << help.errors;
    // An unknown option, a pace that is no number and two bundles each end with status 2. The
    // usage goes to the errors and nothing to the output, even when a bundle is given.
    for (const std::vector<std::string>& wrong :
         {std::vector<std::string>{"--frobnicate"}, {"--pace", "soon", "B.plugin"}, {"A.plugin", "B.plugin"}}) {
        const HostResult result = mRun.Run(wrong);
        EXPECT_EQ(result.exit, 2) << wrong[0];
        EXPECT_NE(result.errors.find("usage: trovel-host"), std::string::npos) << result.errors;
        EXPECT_TRUE(result.out.empty()) << result.out;
    }
}

TEST_F(TrovelHostTest, PlugInMisbehaviourIsReportedAndFailsTheRun) {
    struct Case {
        const char* misbehaviour;
        const char* printed;
    };
    const Case cases[] = {
        {"leak", "references left: 1"},
        {"keep-modal", "modal states held: 2"},
        {"out-of-order", "host: broken rule: modal state 1 released before modal state 2"},
    };
    for (const Case& c : cases) {
        // Each case passes a misbehaviour name as Run's second argument. Each must end with status
        // 3, print what was left, and say the host was left unclean.
        const HostResult result = mRun.Run(WithDocuments(1, {"--run", cDocumentAction}), c.misbehaviour);
        EXPECT_EQ(result.exit, 3) << c.misbehaviour << "\n" << result.out;
        EXPECT_TRUE(result.Printed(c.printed)) << c.misbehaviour << "\n" << result.out;
        EXPECT_NE(result.errors.find("the plug-in left the host unclean"), std::string::npos) << result.errors;
    }
}

TEST_F(TrovelHostTest, AnExceptionFromThePlugInIsCaughtAndFailsTheRun) {
    // The plug-in's exception is caught in the host. The message names the call and the action,
    // and the status is 3.
    const HostResult result = mRun.Run(WithDocuments(1, {"--run", cDocumentAction}), "throw");
    EXPECT_EQ(result.exit, 3);
    EXPECT_NE(result.errors.find("exception from DoAction 0x7A0004: the test plug-in throws"), std::string::npos)
        << result.errors;
    ExpectClean(result);
}

TEST_F(TrovelHostTest, AnActionWhoseComponentCouldNotBeMadeIsNotRun) {
    // create#3 fails the third creation: the action's component 0x7A0000 is not made, so action
    // 0x7A0004 is not run, and the status is 3.
    const HostResult result = mRun.Run(WithDocuments(1, {"--fail", "create#3", "--run", cDocumentAction}));
    EXPECT_EQ(result.exit, 3) << result.out << result.errors;
    EXPECT_NE(result.errors.find("action component 0x7A0000: creating implementation 0x7A0000 failed"), std::string::npos)
        << result.errors;
    EXPECT_NE(result.errors.find("action 0x7A0004: its component 0x7A0000 was not created"), std::string::npos)
        << result.errors;
    ExpectClean(result);
}

TEST_F(TrovelHostTest, InjectedFailuresReachThePlugIn) {
    struct Case {
        std::vector<std::string> faults;
        const char* printed;
        int exit;
    };
    // Failing IMenuManager or the session leaves the start-ups adding nothing, yet the status is
    // 0. Failing only the second AddAction shows its arguments ending in "injected failure".
    // Failing the second modal-state acquisition still releases the first, back to depth 0.
    const Case cases[] = {
        {{"--fail", "IMenuManager"}, "started: 0 actions, 0 menu items", 0},
        {{"--fail", "GetExecutionContextSession"}, "started: 0 actions, 0 menu items", 0},
        // The first start-up's second AddAction fails; the second start-up adds it.
        {{"--fail", "IActionManager::AddAction#2", "--calls"}, "call: IActionManager::AddAction 0x7A0000 0x7A0006 \"\" "
                                                              "\"KBSCE Palette Menus: Book: \" 0 1 0 1 -> injected failure", 0},
        // Without a front document the action asked for is disabled, and not run.
        {{"--fail", "IFrontDocumentUtils::QueryFrontDocument", "--run", cDocumentAction}, "run 0x7A0004: disabled, not run", 4},
        {{"--fail", "IModalDialogUtils::AcquireModalDialogState#2", "--run", cDocumentAction},
         "host: modal state 1 released, depth 0", 0},
    };
    for (const Case& c : cases) {
        const HostResult result = mRun.Run(WithDocuments(1, c.faults));
        // c.faults[1] is the call name given after --fail, shown when a case fails.
        EXPECT_EQ(result.exit, c.exit) << c.faults[1] << "\n" << result.out << result.errors;
        EXPECT_TRUE(result.Printed(c.printed)) << c.faults[1] << "\n" << result.out;
        ExpectClean(result);
    }
}

TEST_F(TrovelHostTest, UnusableInputGivesClearErrorsAndExitStatus) {
    // empty.plugin has no library; broken.plugin has a .so that holds text, so loading it fails.
    mkdir((mRun.Folder() / "empty.plugin").c_str(), 0700);
    mkdir((mRun.Folder() / "broken.plugin").c_str(), 0700);
    mkdir((mRun.Folder() / "broken.plugin/Contents").c_str(), 0700);
    mkdir((mRun.Folder() / "broken.plugin/Contents/MacOS").c_str(), 0700);
    mRun.Write("broken.plugin/Contents/MacOS/Broken.so", "not a library");
    const std::string bundle = HostRun::Bundle("TestHost");
    struct Case {
        std::vector<std::string> arguments;
        int exit;
        std::string error;
    };
    // Status 1 means an input could not be used, including an action ID that parses but is
    // unknown. Status 2 means a command line that could not be parsed. Pipe and Socket make their
    // files while the list is built, before any run.
    const std::vector<Case> cases = {
        {{mRun.Folder() / "missing.plugin"}, 1, "missing.plugin: no such folder"},
        {{mRun.Folder() / "empty.plugin"}, 1, "empty.plugin: no library (.so) in Contents/MacOS"},
        {{mRun.Folder() / "broken.plugin"}, 1, "Broken.so"},
        {{HostRun::Bundle("NoEntry")}, 1, "NoEntry.so exports no GetPlugIn"},
        {{bundle, "--document", mRun.Write("bad.json", "{\n  \"name\": \"A\",\n  \"saved\" true\n}")}, 1,
         "bad.json: is not JSON (line 3"},
        {{bundle, "--document", mRun.Write("noname.json", "{\"saved\": false}")}, 1,
         "noname.json: \"name\" must be a text that is not empty"},
        {{bundle, "--book", mRun.Write("badbook.json", "{\"name\": \"B\", \"chapters\": [\"a\"], \"selection\": [1]}")}, 1,
         "badbook.json: \"selection\" holds something that is not the index of a chapter"},
        {{bundle, "--document", mRun.Folder() / "absent.json"}, 1, "absent.json: cannot be read"},
        // Refused at once, without waiting for a writer of the pipe.
        {{bundle, "--document", Pipe("pipe.json")}, 1, "pipe.json: is not a regular file (a named pipe)"},
        {{bundle, "--document", mRun.Folder().Path()}, 1, ": is not a regular file (a folder)"},
        {{bundle, "--document", Socket("socket.json")}, 1, "socket.json: is not a regular file (a socket)"},
        {{bundle, "--script", mRun.Write("script.txt", "button OK\n=oops\n")}, 1, "script.txt line 2"},
        {{bundle, "--run", "0x7A0010"}, 1, "action 0x7A0010 is unknown"},
        {{bundle, "--run", "E"}, 2, "--run: not an ID: E"},
        {{bundle, "--fail", "Name#0"}, 2, "--fail: not NAME or NAME#N: Name#0"},
        // A name no host call has, beside one that is right: nothing runs, and the names are listed.
        {{bundle, "--fail", "IMenuManager", "--fail", "Bogus#2"}, 2,
         "--fail: no host call is named Bogus; the names are CAlert::ModalAlert, "},
        {{bundle, "--fail", "IMenuManager::AddMenuItems"}, 2, "IMenuManager, IMenuManager::AddMenuItem, IModalDialogUtils"},
        {{bundle, "--frobnicate"}, 2, "Unknown option 'frobnicate'"},
        {{bundle, "--document"}, 2, "Missing value after '--document'"},
        {{bundle, bundle}, 2, "one bundle only"},
        {{}, 2, "no bundle given"},
    };
    for (const Case& c : cases) {
        const HostResult result = mRun.Run(c.arguments);
        EXPECT_EQ(result.exit, c.exit) << c.error << "\n" << result.errors;
        // Only a part of each error is matched, so a case gives just the words it checks.
        EXPECT_NE(result.errors.find(c.error), std::string::npos) << c.error << "\n" << result.errors;
    }
}

// A file name is bytes: a document and a book under names that are not UTF-8 open by those bytes,
// and the book's export reads its chapter from the book's folder.
TEST_F(TrovelHostTest, ADocumentAndABookUnderNamesThatAreNotUtf8Open) {
    ScopedEnvironment environment;
    environment.Set("TROVEL_TEST_PDF", mRun.Folder() / "out.pdf");
    environment.Set("QT_QPA_PLATFORM", "offscreen");
    // The folder's name, and the document's below, hold a byte that is not UTF-8.
    ASSERT_EQ(mkdir((mRun.Folder() / "caf\xE9").c_str(), 0700), 0);
    mRun.Write("caf\xE9/Cover.json", R"({"name": "Cover.indd", "saved": true, "path": "Cover.json"})");
    // The chapter "Cover.json" is relative, so it is found only if it is read from the book's
    // folder.
    const std::string book = mRun.Write("caf\xE9/book.json", R"({"name": "Caf.indb", "chapters": ["Cover.json"]})");
    const std::string document = mRun.Write("u\xFF.json", R"({"name": "U.indd"})");
    const HostResult result =
            mRun.Run({HostRun::Bundle("TestHost"), "--document", document, "--book", book, "--run", cBookAction});
    EXPECT_EQ(result.exit, 0) << result.out << result.errors;
    EXPECT_TRUE(result.Printed("host: book \"Caf.indb\" opened, 1 chapter, 0 selected")) << result.out;
    EXPECT_NE(result.out.find("host: document \"U.indd\" opened"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("cannot be read"), std::string::npos) << result.out;
    // The PDF exists only if the book's chapter was read and exported.
    EXPECT_TRUE(std::filesystem::exists(mRun.Folder() / "out.pdf")) << result.out;
}

// Two hosts started at once, each saving an untitled "Sections" into one folder: neither file is
// lost, the one that came second is "Sections 2.indd", and each holds its own document.
TEST_F(TrovelHostTest, TwoHostsSavingOneNameAtOnceKeepBothFiles) {
    ScopedEnvironment environment;
    environment.Set("QT_QPA_PLATFORM", "offscreen");
    const std::string save = mRun.Folder() / "save";
    ASSERT_EQ(mkdir(save.c_str(), 0700), 0);
    SpawnedProgram hosts[2];
    // Both hosts are started before either is waited for, so their saves can overlap. Each gets
    // its own PDF path, set just before its start.
    for (int i = 0; i < 2; ++i) {
        const std::string n = std::to_string(i + 1);
        environment.Set("TROVEL_TEST_PDF", mRun.Folder() / ("out-" + n + ".pdf"));
        const std::string document =
            mRun.Write("sections-" + n + ".json", R"({"name": "Sections", "pages": [{"text": ["host )" + n + "\"]}]}");
        ASSERT_TRUE(hosts[i].Start(TROVEL_HOST, {HostRun::Bundle("TestHost"), "--document", document, "--save-folder",
                                                 save, "--run", cDocumentAction}));
    }
    for (SpawnedProgram& host : hosts) {
        std::string out;
        // All of a host's output is read before Wait; ReadLine gives up after 60 seconds without a
        // line.
        for (std::string line; host.ReadLine(line, 60000);)
            out += line + "\n";
        EXPECT_EQ(0, host.Wait(60000)) << out;
        EXPECT_NE(out.find("alert \"Exported\""), std::string::npos) << out;
    }
    std::set<std::string> texts;
    for (const char* leaf : {"Sections.indd", "Sections 2.indd"}) {
        const std::string text = ReadFile(save + "/" + leaf);
        // Each saved file is mapped to the host whose text it holds. A file holding neither is
        // kept whole, so the set differs and the failure shows it.
        texts.insert(text.find("host 1") != std::string::npos ? "host 1"
                     : text.find("host 2") != std::string::npos ? "host 2"
                                                                : text);
    }
    EXPECT_EQ(texts, (std::set<std::string>{"host 1", "host 2"}));
    const std::vector<std::string> expected{"Sections 2.indd", "Sections.indd"};
    std::vector<std::string> names;
    // The listing must be exactly the two names, so no temporary file may be left.
    for (const auto& entry : std::filesystem::directory_iterator(save))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, expected);
}

// A host killed while it saves an untitled document, its file whole but not yet named, leaves
// nothing in the folder where the file system has unnamed files (else a hidden temporary only):
// never a file under a document's name.
TEST_F(TrovelHostTest, AHostKilledWhileSavingLeavesNoFileUnderTheName) {
    ScopedEnvironment environment;
    environment.Set("TROVEL_TEST_PDF", mRun.Folder() / "out.pdf");
    environment.Set("QT_QPA_PLATFORM", "offscreen");
    const std::string untitled = mRun.Write("untitled.json", R"({"name": "Big", "pages": [{}, {}]})");
    const std::string save = mRun.Folder() / "save";
    ASSERT_EQ(mkdir(save.c_str(), 0700), 0);
    const HostResult result = mRun.Run({HostRun::Bundle("TestHost"), "--document", untitled, "--save-folder", save,
                                        "--crash", "HostNewFile::Commit", "--run", cDocumentAction});
    EXPECT_EQ(result.exit, 100 + SIGKILL) << result.out << result.errors;
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(save))
        left.push_back(entry.path().filename().string());
    // This asks whether the save folder's file system can make unnamed files. If it can, nothing
    // may be left; otherwise only one hidden temporary starting ".Big.indd." may be left.
    const int unnamed = open(save.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (unnamed >= 0) {
        close(unnamed);
        EXPECT_EQ(left, std::vector<std::string>{});
    } else {
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0].rfind(".Big.indd.", 0), 0u) << left[0];
    }
}

// A book one of whose chapters is a named pipe opens at once, and its export ends at once with
// what the chapter is, without waiting for a writer of the pipe.
TEST_F(TrovelHostTest, ABookWhoseChapterIsAPipeIsExportedNoFurtherThanThatChapter) {
    ScopedEnvironment environment;
    environment.Set("TROVEL_TEST_PDF", mRun.Folder() / "out.pdf");
    environment.Set("QT_QPA_PLATFORM", "offscreen");
    mRun.Write("one.json", R"({"name": "One.indd"})");
    const std::string pipe = Pipe("pipe.json");
    // The pipe is the second chapter, so the export reaches it after one.json. No writer ever
    // opens it.
    const std::string book = mRun.Write("b.json", R"({"name": "B.indb", "chapters": ["one.json", "pipe.json"]})");
    const HostResult result = mRun.Run({HostRun::Bundle("TestHost"), "--book", book, "--run", cBookAction});
    EXPECT_TRUE(result.Printed("host: book \"B.indb\" opened, 2 chapters, 0 selected")) << result.out;
    EXPECT_NE(result.out.find(pipe + ": is not a regular file (a named pipe)"), std::string::npos) << result.out;
    // The export ended at the pipe, so no PDF was written.
    EXPECT_FALSE(std::filesystem::exists(mRun.Folder() / "out.pdf"));
}

TEST_F(TrovelHostTest, ThePlugInsExportsWriteRealPdfsAndChangedSessionPreferencesShow) {
    const std::string pdf = mRun.Folder() / "out.pdf";
    ScopedEnvironment environment;
    environment.Set("TROVEL_TEST_PDF", pdf);
    environment.Set("QT_QPA_PLATFORM", "offscreen");
    mRun.Write("three.json", R"({"name": "Three.indd", "pages": [{}, {}, {}]})");
    const std::string untitled = mRun.Write("untitled.json", R"({"name": "Untitled-1", "pages": [{}, {}]})");
    // Without --save-folder, the untitled document is not saved, so it is not exported, yet the
    // status is 0.
    HostResult result = mRun.Run({HostRun::Bundle("TestHost"), "--document", untitled, "--run", cDocumentAction});
    // No folder for new documents: the untitled document is not saved, so not exported.
    EXPECT_EQ(result.exit, 0) << result.out << result.errors;
    EXPECT_NE(result.out.find("alert \"Not exported\""), std::string::npos) << result.out;
    // With a save folder, "Untitled-1" is saved as "Untitled-1.indd" and exported.
    result = mRun.Run({HostRun::Bundle("TestHost"), "--document", untitled, "--save-folder", mRun.Folder().Path(),
                       "--run", cDocumentAction});
    EXPECT_NE(result.out.find("host: document \"Untitled-1.indd\" saved to"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("alert \"Exported\""), std::string::npos) << result.out;
    // A document export leaves the session's PDF preferences as they were; the book export below
    // changes them.
    EXPECT_TRUE(result.Printed("session PDF preferences: unchanged")) << result.out;
    struct stat info {};
    ASSERT_EQ(stat(pdf.c_str(), &info), 0);
    // Three pages from three.json plus two from untitled.json give the 2 chapters and 5 pages
    // printed below.
    const std::string book = mRun.Write("b.json", R"({"name": "B.indb", "chapters": ["three.json", "untitled.json"]})");
    result = mRun.Run({HostRun::Bundle("TestHost"), "--book", book, "--run", cBookAction});
    EXPECT_EQ(result.exit, 0) << result.out << result.errors;
    EXPECT_NE(result.out.find("host: PDF \"" + pdf + "\" written, 2 chapters, 5 pages"), std::string::npos)
        << result.out;
    EXPECT_TRUE(result.Printed("session PDF preferences: changed")) << result.out;
    ExpectClean(result);
}

}  // namespace
