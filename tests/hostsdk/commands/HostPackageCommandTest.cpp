#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "hostsdk/commands/HostExportFixture.h"
#include "hostsdk/commands/IBookExportData.h"
#include "hostsdk/commands/IBookPackageCommand.h"
#include "hostsdk/commands/IPackageCommand.h"
#include "hostsdk/commands/IPackageReport.h"
#include "hostsdk/documents/HostDocument.h"
#include "hostsdk/documents/IBookContentMgr.h"
#include "hostsdk/files/HostDocumentFile.h"
#include "hostsdk/files/HostFileName.h"
#include "hostsdk/pdf/Poppler.h"
#include "hostsdk/utils/IBookUtils.h"
#include "hostsdk/utils/IDocumentUtils.h"
#include "hostsdk/utils/IFrontDocumentUtils.h"
#include "support/FileFixtures.h"
#include "support/ForkedChild.h"
#include "support/PrivateMounts.h"
#include "support/UnprivilegedChild.h"

namespace {

using namespace hostsdktest;

class HostPackageCommandTest : public HostExportFixture {
protected:
    void SetUp() override {
        HostExportFixture::SetUp();
        mDocument = Open(Write("brochure.json", R"({"name": "Brochure.indd",
            "fonts": [{"name": "DejaVu Sans"}, {"name": "Minion Pro", "missing": true}]})"));
        ASSERT_TRUE(mDocument);
    }
    void TearDown() override {
        mDocument.reset();
        EndHostAndExpectAllReleased();
    }

    // Sets the options as the plug-in does: on, on, on, off, off, off (PDF), on (report), off (IDML).
    template <class I>
    static void Options(I& package) {
        package.SetCopyFonts(true);
        package.SetCopyLinkedGraphics(true);
        package.SetUpdateGraphicLinks(true);
        package.SetIncludeHiddenLayers(false);
        package.SetIgnorePreflightErrors(false);
        package.SetCopyPDF(false);
        package.SetCreateReport(true);
        package.SetCopyIDML(false);
    }

    // Packages the document (by default the brochure) into destination, and runs its report as
    // the plug-in does: the package waits for it.
    ErrorCode Package(const std::string& destination, bool16* reported = nullptr, IDocument* document = nullptr) {
        InterfacePtr<IPackageCommand> package(CreateObject<IPackageCommand>(0x13A09));
        if (!package)
            return cFailure;
        package->SetDocument(document != nullptr ? document : mDocument.get());
        package->SetDestination(IDFile(PMString(destination)));
        Options(*package.get());
        const ErrorCode made = package->Execute();
        InterfacePtr<IPackageReport> report(CreateObject<IPackageReport>(0x13A0B, 0x13A0C));
        const bool16 ran = report ? report->RunReport(package.get(), 0, 0, 1) : 0;
        if (reported != nullptr)
            *reported = ran;
        return made;
    }

    // The names in `folder`, hidden ones too.
    static std::set<std::string> Names(const std::string& folder) {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }

    // Opens a document as `record` describes it and gives it, in front.
    InterfacePtr<IDocument> OpenRecord(const HostDocumentRecord& record) {
        mHost->Documents().OpenDocument(record);
        InterfacePtr<IFrontDocumentUtils> front(UtilsBoss::QueryUtils<IFrontDocumentUtils>());
        return InterfacePtr<IDocument>(front ? front->QueryFrontDocument() : nullptr);
    }

    static HostDocumentRecord Untitled(const std::string& name, const std::string& text) {
        HostDocumentRecord record;
        record.name = name;
        record.pages[0].text = {text};
        return record;
    }

    // The last event of that name, with its facts; empty when there was none.
    static HostCallEntry LastEvent(const std::string& event) {
        HostCallEntry found;
        for (const HostCallEntry& entry : HostCallLog::Entries())
            if (entry.event == event)
                found = entry;
        return found;
    }
    static std::string FactOf(const HostCallEntry& entry, const std::string& name) {
        for (const HostEventFact& fact : entry.facts)
            if (fact.name == name)
                return fact.value;
        return "<none>";
    }

    // The first page's first paragraph of the document file `file`.
    static std::string TextOf(const std::string& file) {
        HostDocumentRecord read;
        std::string error;
        if (!HostDocumentFile::ReadDocument(file, read, error) || read.pages.empty() || read.pages[0].text.empty())
            return "<unread: " + error + ">";
        return read.pages[0].text[0];
    }

    InterfacePtr<IDocument> mDocument;
};

TEST_F(HostPackageCommandTest, APackageHoldsTheDocumentItsFontsAndTheReport) {
    ASSERT_TRUE(mDocument);
    const std::string folder = mFolder / "Brochure Folder";
    bool16 reported = 0;
    ASSERT_EQ(Package(folder, &reported), cSuccess);
    EXPECT_EQ(reported, 1);
    // The document was opened from its file: that file is its copy, byte for byte.
    EXPECT_EQ(ReadFile(folder + "/brochure.json"), ReadFile(mFolder / "brochure.json"));
    // The document has no text: its PDF draws in no font (HostPackageFontsTest).
    EXPECT_EQ(ReadFile(folder + "/Fonts.txt"), "Minion Pro (missing)\n");
    const std::string report = ReadFile(folder + "/Report.txt");
    EXPECT_NE(report.find("Document: Brochure.indd"), std::string::npos) << report;
    EXPECT_NE(report.find("Copy fonts: on\nCopy linked graphics: on\nUpdate graphic links: on\n"
                          "Include hidden layers: off\nIgnore preflight errors: off\nCreate report: on\n"
                          "Copy IDML: off\nCopy PDF: off\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("Files:\n  brochure.json: the document's file\n"), std::string::npos) << report;
    EXPECT_EQ(report.find("unsaved changes"), std::string::npos) << report;
    // It appeared whole, with its report, and says so with its files; nothing hidden is left.
    const HostCallEntry made = LastEvent("package-made");
    EXPECT_EQ(FactOf(made, "folder"), folder);
    ASSERT_EQ(made.facts.size(), 2u);
    EXPECT_EQ(made.facts[1].name, "files");
    EXPECT_EQ(made.facts[1].list, (std::vector<std::string>{"brochure.json", "Fonts.txt", "Report.txt"}));
    EXPECT_EQ(Names(mFolder.Path()), (std::set<std::string>{"Brochure Folder", "brochure.json"}));
}

// The package appears under its name only once whole, its report in it: till then it is filled
// under a hidden name beside it, and the caller's empty folder holds the name. It never replaces
// what was put at the name meanwhile, and a report that fails says why and leaves nothing.
TEST_F(HostPackageCommandTest, APackageAppearsOnlyWholeAndNeverReplacesAnother) {
    const std::string folder = mFolder / "Brochure Folder";
    const auto waiting = [&](const std::string& destination) {
        InterfacePtr<IPackageCommand> package(CreateObject<IPackageCommand>(0x13A09));
        package->SetDocument(mDocument.get());
        package->SetDestination(IDFile(PMString(destination)));
        Options(*package.get());
        EXPECT_EQ(package->Execute(), cSuccess);
        return package;
    };
    const auto hidden = [&] {
        std::set<std::string> names;
        for (const std::string& name : Names(mFolder.Path()))
            if (name[0] == '.')
                names.insert(name);
        return names;
    };
    InterfacePtr<IPackageReport> report(CreateObject<IPackageReport>(0x13A0B, 0x13A0C));
    ASSERT_TRUE(report);
    {
        InterfacePtr<IPackageCommand> package = waiting(folder);
        EXPECT_FALSE(std::filesystem::exists(folder)) << "no package before its report";
        const std::set<std::string> filling = hidden();
        ASSERT_EQ(filling.size(), 1u);
        EXPECT_EQ(Names(mFolder / *filling.begin()), (std::set<std::string>{"brochure.json", "Fonts.txt"}));
        // Someone else's package took the name meanwhile: it stays, and this one is not made.
        ASSERT_TRUE(std::filesystem::create_directory(folder));
        WriteFile(folder + "/theirs.txt", "theirs");
        EXPECT_EQ(report->RunReport(package.get(), 0, 0, 1), 0);
        EXPECT_EQ(FactOf(LastEvent("package-not-made"), "reason"), folder + " exists already");
        EXPECT_EQ(Names(folder), (std::set<std::string>{"theirs.txt"}));
        EXPECT_EQ(hidden(), std::set<std::string>{});
    }
    std::filesystem::remove_all(folder);
    {
        // A report that cannot be written fails the package with the reason.
        ASSERT_TRUE(std::filesystem::create_directory(folder));
        InterfacePtr<IPackageCommand> package = waiting(folder);
        HostFaults::Reset();
        HostFaults::Arm("HostPackageFolder::Write", 1);
        EXPECT_EQ(report->RunReport(package.get(), 0, 0, 1), 0);
        HostFaults::Reset();
        const HostCallEntry failed = LastEvent("package-not-made");
        EXPECT_EQ(FactOf(failed, "reason"), "Report.txt could not be written");
        EXPECT_EQ(failed.text, "package not made: Report.txt could not be written");
        EXPECT_FALSE(std::filesystem::exists(folder)) << "the caller's empty folder goes with it";
        EXPECT_EQ(hidden(), std::set<std::string>{});
    }
    {
        // A package whose report never runs never appears.
        InterfacePtr<IPackageCommand> package = waiting(folder);
    }
    EXPECT_EQ(FactOf(LastEvent("package-not-made"), "reason"), "its report was never run");
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_EQ(hidden(), std::set<std::string>{});
}

// A saved document with changes its file does not hold: the package's copy is the file, and the
// report, which describes the document as shown, says so.
TEST_F(HostPackageCommandTest, TheReportSaysWhenTheCopyLacksTheDocumentsUnsavedChanges) {
    HostDocumentRecord record;
    record.name = "Changed.indd";
    record.saved = true;
    record.modified = true;
    record.path = Write("changed.json", R"({"name": "Changed.indd", "saved": true, "path": "changed.json"})");
    InterfacePtr<IDocument> document = OpenRecord(record);
    ASSERT_TRUE(document);
    const std::string folder = mFolder / "Changed Folder";
    bool16 reported = 0;
    ASSERT_EQ(Package(folder, &reported, document.get()), cSuccess);
    EXPECT_EQ(reported, 1);
    EXPECT_EQ(ReadFile(folder + "/changed.json"), ReadFile(record.path));
    const std::string report = ReadFile(folder + "/Report.txt");
    EXPECT_NE(report.find(" pt\nThe document has unsaved changes, which its copy in this package does not hold.\n\n"
                          "Files:\n"),
              std::string::npos)
        << report;
}

TEST_F(HostPackageCommandTest, APackageNotMadeWholeLeavesNoFolder) {
    ASSERT_TRUE(mDocument);
    const std::string folder = mFolder / "Brochure Folder";
    std::filesystem::create_directory(folder);
    std::ofstream(folder + "/mine.txt") << "mine";
    bool16 reported = 1;
    EXPECT_EQ(Package(folder, &reported), cFailure);
    EXPECT_EQ(reported, 0);
    EXPECT_EQ(ReadFile(folder + "/mine.txt"), "mine");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
    EXPECT_EQ(Package(mFolder / "absent/Brochure Folder"), cFailure);
    HostFaults::Arm("HostPackageFolder::Write", 2);
    EXPECT_EQ(Package(mFolder / "Other Folder"), cFailure);
    EXPECT_FALSE(std::filesystem::exists(mFolder / "Other Folder"));
    HostFaults::Reset();
    HostFaults::Arm("CreateObject", 0);
    EXPECT_EQ(Package(mFolder / "Other Folder"), cFailure);
    EXPECT_FALSE(std::filesystem::exists(mFolder / "Other Folder"));
}

// An empty folder at the destination is the caller's hold on the name: the package fills it, and
// a package not made whole removes it.
TEST_F(HostPackageCommandTest, AnEmptyFolderAtTheDestinationIsTakenOver) {
    ASSERT_TRUE(mDocument);
    const std::string folder = mFolder / "Brochure Folder";
    std::filesystem::create_directory(folder);
    ASSERT_EQ(Package(folder), cSuccess);
    EXPECT_TRUE(std::filesystem::exists(folder + "/brochure.json"));
    const std::string other = mFolder / "Other Folder";
    std::filesystem::create_directory(other);
    HostFaults::Reset();
    HostFaults::Arm("HostPackageFolder::Write", 2);
    EXPECT_EQ(Package(other), cFailure);
    EXPECT_FALSE(std::filesystem::exists(other));
}

TEST_F(HostPackageCommandTest, ABookPackageHoldsTheBookAndItsChapters) {
    Write("one.json", R"({"name": "one.indd", "fonts": [{"name": "DejaVu Serif"}]})");
    Write("two.json", R"({"name": "two.indd", "fonts": [{"name": "DejaVu Serif"}, {"name": "Gill", "missing": true}]})");
    HostBookRecord book;
    std::string error;
    ASSERT_TRUE(HostDocumentFile::ReadBook(
        Write("Catalogue.indb", R"({"name": "Catalogue.indb", "chapters": ["one.json", "two.json"]})"), book, error));
    mHost->Documents().OpenBook(book);
    InterfacePtr<IBookUtils> utils(UtilsBoss::QueryUtils<IBookUtils>());
    InterfacePtr<IBookPackageCommand> package(CreateObject<IBookPackageCommand>(0x13A10, 0x13A11));
    ASSERT_TRUE(package);
    package->SetBook(utils->GetCurrentBook(nullptr));
    const std::string folder = mFolder / "Catalogue Folder";
    package->SetDestination(IDFile(PMString(folder)));
    Options(*package.get());
    ASSERT_EQ(package->Execute(), cSuccess);
    // Each copy is its file, byte for byte.
    for (const char* leaf : {"Catalogue.indb", "one.json", "two.json"})
        EXPECT_EQ(ReadFile(folder + "/" + leaf), ReadFile(mFolder / leaf)) << leaf;
    EXPECT_EQ(ReadFile(folder + "/Fonts.txt"), "Gill (missing)\n");
    EXPECT_NE(package->Execute(), cSuccess);
    EXPECT_EQ(HostCallLog::Violations(), 1);
}

TEST_F(HostPackageCommandTest, AnUntitledDocumentIsSavedIntoTheHostsFolder) {
    HostDocumentRecord record;
    record.name = "Untitled-1";
    mHost->Documents().OpenDocument(record);
    InterfacePtr<IFrontDocumentUtils> front(UtilsBoss::QueryUtils<IFrontDocumentUtils>());
    InterfacePtr<IDocument> untitled(front->QueryFrontDocument());
    InterfacePtr<IDocumentUtils> utils(UtilsBoss::QueryUtils<IDocumentUtils>());
    ASSERT_TRUE(untitled && utils);
    EXPECT_FALSE(untitled->IsSaved());
    EXPECT_NE(utils->DoSave(untitled.get()), cSuccess);
    EXPECT_FALSE(untitled->IsSaved());
    mHost->SetSaveFolder(mFolder.Path());
    HostFaults::Arm("IDocumentUtils::DoSave", 2);
    EXPECT_NE(utils->DoSave(untitled.get()), cSuccess);
    ASSERT_EQ(utils->DoSave(untitled.get()), cSuccess);
    EXPECT_TRUE(untitled->IsSaved());
    EXPECT_TRUE(std::filesystem::exists(mFolder / "Untitled-1.indd"));
    // Saved, it goes by its file's name: its copy in a package is that file's.
    EXPECT_EQ(untitled->GetName(), PMString("Untitled-1.indd"));
    ASSERT_EQ(Package(mFolder / "Untitled-1 Folder", nullptr, untitled.get()), cSuccess);
    EXPECT_TRUE(std::filesystem::exists(mFolder / "Untitled-1 Folder/Untitled-1.indd"));
    // The saved file holds no path of this machine: a copy of it elsewhere, changed, is its own
    // document, and its package copies that copy.
    const std::string savedText = ReadFile(mFolder / "Untitled-1.indd");
    EXPECT_EQ(savedText.find(mFolder.Path()), std::string::npos) << savedText;
    ASSERT_TRUE(std::filesystem::create_directory(mFolder / "elsewhere"));
    std::string changed = savedText;
    changed.replace(changed.find("\"pages\""), 7, "\"layers\": [], \"pages\"");
    WriteFile(mFolder / "elsewhere/Untitled-1.indd", changed);
    InterfacePtr<IDocument> copy = Open(mFolder / "elsewhere/Untitled-1.indd");
    ASSERT_TRUE(copy);
    ASSERT_EQ(Package(mFolder / "Copy Folder", nullptr, copy.get()), cSuccess);
    EXPECT_EQ(ReadFile(mFolder / "Copy Folder/Untitled-1.indd"), changed);
    // A saved document saves to its own file; its unsaved changes are then saved.
    auto* brochure = dynamic_cast<HostDocument*>(mDocument.get());
    ASSERT_NE(brochure, nullptr);
    brochure->Record()->modified = true;
    ASSERT_EQ(utils->DoSave(mDocument.get()), cSuccess);
    EXPECT_FALSE(brochure->Record()->modified);
    HostDocumentRecord saved;
    std::string error;
    EXPECT_TRUE(HostDocumentFile::ReadDocument(mFolder / "brochure.json", saved, error)) << error;
    EXPECT_FALSE(saved.modified);
}

// A name too long for a file, or one already ending in the document's extension, is saved under
// the host's one rule for a document's file (HostFileName), and its copy in a package is named the
// same way: a saved document's too.
TEST_F(HostPackageCommandTest, ALongOrExtendedNameIsSavedAndPackagedUnderTheOneRule) {
    const std::string folder = mFolder / "new";
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    mHost->SetSaveFolder(folder);
    InterfacePtr<IDocumentUtils> utils(UtilsBoss::QueryUtils<IDocumentUtils>());
    ASSERT_TRUE(utils);
    // The file system takes 255 bytes: a saved document's file may have a name past the bound.
    const std::string longFile = mFolder / (std::string(250, 'y') + ".indd");
    WriteFile(longFile, "the long one");
    const struct {
        std::string name;
        bool saved;
        std::string file;
    } cases[] = {
        {"X.indd", false, "X.indd"},
        {std::string(251, 'x'), false, std::string(243, 'x') + ".indd"},
        {std::string(300, 'y') + ".indd", true, std::string(243, 'y') + ".indd"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        HostDocumentRecord record;
        record.name = c.name;
        record.saved = c.saved;
        if (c.saved)
            record.path = longFile;
        mHost->Documents().OpenDocument(record);
        InterfacePtr<IFrontDocumentUtils> front(UtilsBoss::QueryUtils<IFrontDocumentUtils>());
        InterfacePtr<IDocument> document(front->QueryFrontDocument());
        ASSERT_TRUE(document);
        if (!c.saved) {
            ASSERT_EQ(utils->DoSave(document.get()), cSuccess);
            EXPECT_TRUE(std::filesystem::exists(folder + "/" + c.file));
            EXPECT_EQ(document->GetName(), PMString(c.file));
        }
        const std::string package = mFolder / ("package-" + std::to_string(++n));
        ASSERT_EQ(Package(package, nullptr, document.get()), cSuccess);
        EXPECT_TRUE(std::filesystem::exists(package + "/" + c.file));
    }
}

// A record made in code has not been read from a file whose name was checked: saving it still
// writes nothing outside the folder for new documents, nor a file named by blanks alone.
TEST_F(HostPackageCommandTest, AnUntitledDocumentWhoseNameIsNoFileNameIsNotSaved) {
    const std::string folder = mFolder / "new";
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    mHost->SetSaveFolder(folder);
    InterfacePtr<IDocumentUtils> utils(UtilsBoss::QueryUtils<IDocumentUtils>());
    ASSERT_TRUE(utils);
    for (const char* name : {"../escaped", "sub/escaped", "..", "   ", " \t\xE3\x80\x80"}) {
        SCOPED_TRACE(name);
        HostDocumentRecord record;
        record.name = name;
        mHost->Documents().OpenDocument(record);
        InterfacePtr<IFrontDocumentUtils> front(UtilsBoss::QueryUtils<IFrontDocumentUtils>());
        InterfacePtr<IDocument> untitled(front->QueryFrontDocument());
        ASSERT_TRUE(untitled);
        EXPECT_NE(utils->DoSave(untitled.get()), cSuccess);
        const HostCallEntry said = HostCallLog::Entries().back();
        EXPECT_EQ(said.event, "document-not-saved");
        EXPECT_NE(said.text.find("is not a file name"), std::string::npos) << said.text;
        EXPECT_FALSE(untitled->IsSaved());
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    EXPECT_EQ(Listing(), (std::vector<std::string>{"brochure.json", "new"}));
}

// Saving an untitled document never replaces what stands in the folder, whether an earlier save
// made it or not: the next free number goes before the extension, as on a desktop, and the
// document is then known by the name it was saved under.
TEST_F(HostPackageCommandTest, SavesIntoOneFolderKeepEveryFileAndTakeTheNextFreeNumber) {
    const std::string folder = mFolder / "new";
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    mHost->SetSaveFolder(folder);
    InterfacePtr<IDocumentUtils> utils(UtilsBoss::QueryUtils<IDocumentUtils>());
    ASSERT_TRUE(utils);
    const auto save = [&](const HostDocumentRecord& record, const std::string& file) {
        SCOPED_TRACE(file);
        InterfacePtr<IDocument> document = OpenRecord(record);
        ASSERT_TRUE(document);
        ASSERT_EQ(utils->DoSave(document.get()), cSuccess);
        EXPECT_EQ(document->GetName(), PMString(file));
        const HostCallEntry saved = LastEvent("document-saved");
        EXPECT_EQ(FactOf(saved, "name"), file);
        EXPECT_EQ(FactOf(saved, "file"), folder + "/" + file);
        EXPECT_EQ(TextOf(folder + "/" + file), record.pages[0].text[0]);
    };
    save(Untitled("Sections", "first"), "Sections.indd");
    save(Untitled("Sections", "second"), "Sections 2.indd");
    // A name taken by a folder or a link that leads nowhere is taken too.
    ASSERT_TRUE(std::filesystem::create_directory(folder + "/Sections 3.indd"));
    std::filesystem::create_symlink(folder + "/nowhere", folder + "/Sections 4.indd");
    save(Untitled("Sections.indd", "third"), "Sections 5.indd");
    // A long name makes room for its number.
    save(Untitled(std::string(251, 'x'), "long"), std::string(243, 'x') + ".indd");
    save(Untitled(std::string(251, 'x'), "long again"), std::string(241, 'x') + " 2.indd");
    EXPECT_EQ(TextOf(folder + "/Sections.indd"), "first");
    EXPECT_EQ(TextOf(folder + "/Sections 2.indd"), "second");
    EXPECT_TRUE(std::filesystem::is_empty(folder + "/Sections 3.indd"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/nowhere"));
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"Sections.indd", "Sections 2.indd", "Sections 3.indd", "Sections 4.indd",
                                            "Sections 5.indd", std::string(243, 'x') + ".indd",
                                            std::string(241, 'x') + " 2.indd"}));
}

// A save that finds its name and many numbered ones taken writes its file once, for the first
// free name: the names taken are passed over, not written to one after another.
TEST_F(HostPackageCommandTest, ASaveAmongManyTakenNamesWritesItsFileOnce) {
    const std::string folder = mFolder / "new";
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    mHost->SetSaveFolder(folder);
    constexpr int cTaken = 300;
    for (int number = 1; number <= cTaken; ++number)
        WriteFile(folder + "/" + HostFileName::Numbered("Sections.indd", number), "mine");
    InterfacePtr<IDocumentUtils> utils(UtilsBoss::QueryUtils<IDocumentUtils>());
    InterfacePtr<IDocument> document = OpenRecord(Untitled("Sections", "new"));
    ASSERT_TRUE(utils && document);
    HostCallLog::Clear();
    ASSERT_EQ(utils->DoSave(document.get()), cSuccess);
    const std::string saved = folder + "/Sections " + std::to_string(cTaken + 1) + ".indd";
    std::vector<std::string> written;
    for (const std::string& call : HostCallLog::Calls())
        if (call.rfind("HostNewFile::Commit ", 0) == 0)
            written.push_back(call);
    EXPECT_EQ(written, std::vector<std::string>{"HostNewFile::Commit " + saved});
    EXPECT_EQ(TextOf(saved), "new");
    EXPECT_EQ(ReadFile(folder + "/Sections.indd"), "mine");
    EXPECT_EQ(ReadFile(folder + "/Sections " + std::to_string(cTaken) + ".indd"), "mine");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), cTaken + 1);
}

// Hosts in several processes, let go at once, each saving an untitled "Sections" into one folder:
// every document gets a file of its own, none is lost.
TEST_F(HostPackageCommandTest, SavesAtOnceFromSeveralProcessesLoseNone) {
    const std::string folder = mFolder / "new";
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    mHost->SetSaveFolder(folder);
    constexpr int cSavers = 6;
    std::vector<std::unique_ptr<ForkedChild>> savers;
    for (int i = 0; i < cSavers; ++i)
        savers.push_back(std::make_unique<ForkedChild>([&, i](ForkedChild& self) {
            InterfacePtr<IDocument> document = OpenRecord(Untitled("Sections", "saver " + std::to_string(i)));
            InterfacePtr<IDocumentUtils> utils(UtilsBoss::QueryUtils<IDocumentUtils>());
            self.Signal();
            if (!document || !utils || !self.AwaitGo())
                return 2;
            return utils->DoSave(document.get()) == cSuccess ? 0 : 1;
        }));
    for (auto& saver : savers)
        ASSERT_TRUE(saver->AwaitSignal());
    for (auto& saver : savers)
        saver->Go();
    for (auto& saver : savers)
        EXPECT_EQ(0, saver->Wait());
    std::set<std::string> texts;
    std::set<std::string> expected;
    for (int i = 0; i < cSavers; ++i) {
        expected.insert("saver " + std::to_string(i));
        texts.insert(TextOf(folder + "/" + HostFileName::Numbered("Sections.indd", i + 1)));
    }
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(cSavers, std::distance(std::filesystem::directory_iterator(folder), {})) << "a temporary file is left";
}

// A saved document's copy in its package is its file, byte for byte, under the file's own name,
// whatever the document is called. A file that is not there, cannot be read or is no file fails
// the package with the reason, as an event, and nothing of the package is left.
TEST_F(HostPackageCommandTest, ASavedDocumentsCopyIsItsFileOrThePackageFailsWithTheReason) {
    ASSERT_TRUE(std::filesystem::create_directories(mFolder / "docs/sub"));
    // Larger than any document file the host reads, every byte value in it.
    std::string bytes(3 * (1 << 20) + 17, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 7919u) >> 3);
    WriteFile(mFolder / "docs/sub/Gamma.indd", bytes);
    WriteFile(mFolder / "docs/Foo.indd", "foo's file");
    WriteFile(mFolder / "docs/Fonts.txt", "a document file named like the fonts list");
    WriteFile(mFolder / "docs/Report.txt", "a document file named like the report");
    ASSERT_TRUE(std::filesystem::create_directory(mFolder / "docs/Folder.indd"));
    std::filesystem::create_symlink(mFolder / "docs/sub/Gamma.indd", mFolder / "docs/Link.indd");
    std::filesystem::create_symlink(mFolder / "docs/nowhere", mFolder / "docs/Dangling.indd");
    std::filesystem::create_symlink(mFolder / "docs/Folder.indd", mFolder / "docs/ToFolder.indd");
    ASSERT_EQ(mkfifo((mFolder / "docs/Pipe.indd").c_str(), 0600), 0);
    const std::string docs = mFolder / "docs";
    const struct {
        const char* what;
        const char* name;
        std::string path;
        std::string copy;    // the copy's name when the package is made
        std::string reason;  // else the reason
    } cases[] = {
        {"named other than its file", "Alpha.indd", docs + "/sub/Gamma.indd", "Gamma.indd", ""},
        {"named without the extension", "Foo", docs + "/Foo.indd", "Foo.indd", ""},
        {"a link to its file", "Alpha.indd", docs + "/Link.indd", "Link.indd", ""},
        {"missing", "Beta.indd", docs + "/sub/Beta.indd", "",
         "the document's file \"" + docs + "/sub/Beta.indd\" cannot be read: No such file or directory"},
        {"a folder", "Folder.indd", docs + "/Folder.indd", "",
         "the document's file \"" + docs + "/Folder.indd\" is a folder"},
        {"a link that leads nowhere", "Alpha.indd", docs + "/Dangling.indd", "",
         "the document's file \"" + docs + "/Dangling.indd\" cannot be read: No such file or directory"},
        {"a link to a folder", "Alpha.indd", docs + "/ToFolder.indd", "",
         "the document's file \"" + docs + "/ToFolder.indd\" is a folder"},
        {"a pipe", "Alpha.indd", docs + "/Pipe.indd", "", "the document's file \"" + docs + "/Pipe.indd\" is not a file"},
        {"a path holding U+0000", "Alpha.indd", docs + "/Foo.indd" + std::string(1, '\0') + "x", "",
         "the document's file \"" + docs + "/Foo.indd" + std::string(1, '\0') +
                 "x\" cannot be read: it holds the character U+0000"},
        {"named like the fonts list", "Alpha.indd", docs + "/Fonts.txt", "Fonts 2.txt", ""},
        {"named like the report", "Alpha.indd", docs + "/Report.txt", "Report 2.txt", ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HostDocumentRecord record;
        record.name = c.name;
        record.saved = true;
        record.path = c.path;
        InterfacePtr<IDocument> document = OpenRecord(record);
        ASSERT_TRUE(document);
        const std::string folder = mFolder / ("Package " + std::to_string(++n));
        bool16 reported = 0;
        const ErrorCode made = Package(folder, &reported, document.get());
        if (!c.copy.empty()) {
            ASSERT_EQ(made, cSuccess);
            EXPECT_EQ(reported, 1);
            EXPECT_EQ(ReadFile(folder + "/" + c.copy), ReadFile(c.path));
            std::set<std::string> names;
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                names.insert(entry.path().filename().string());
            EXPECT_EQ(names, (std::set<std::string>{c.copy, "Fonts.txt", "Report.txt"}));
            EXPECT_NE(ReadFile(folder + "/Report.txt").find("  " + c.copy + ": the document's file\n"),
                      std::string::npos);
            continue;
        }
        EXPECT_EQ(made, cFailure);
        EXPECT_EQ(reported, 0);
        EXPECT_FALSE(std::filesystem::exists(folder));
        const HostCallEntry failed = LastEvent("package-not-made");
        EXPECT_EQ(FactOf(failed, "reason"), c.reason);
        EXPECT_EQ(FactOf(failed, "folder"), folder);
        EXPECT_EQ(failed.text, "package not made: " + c.reason);
    }
    EXPECT_EQ(ReadFile(mFolder / "docs/Fonts.txt"), "a document file named like the fonts list");
}

// A document that was never saved has no file to copy.
TEST_F(HostPackageCommandTest, AnUntitledDocumentHasNoCopyToMake) {
    InterfacePtr<IDocument> document = OpenRecord(Untitled("Untitled-2", "text"));
    ASSERT_TRUE(document);
    EXPECT_EQ(Package(mFolder / "Untitled-2 Folder", nullptr, document.get()), cFailure);
    EXPECT_FALSE(std::filesystem::exists(mFolder / "Untitled-2 Folder"));
    EXPECT_EQ(FactOf(LastEvent("package-not-made"), "reason"),
              "the document \"Untitled-2\" has no file: it was never saved");
}

// A file the user may not read fails the package with the system's reason.
TEST_F(HostPackageCommandTest, ADocumentFileThatMayNotBeReadFailsThePackage) {
    if (!UnprivilegedChild::IsRoot())
        GTEST_SKIP() << "needs root to run the check as another user";
    ASSERT_EQ(chmod(mFolder.Path().c_str(), 0755), 0);
    const std::string out = mFolder / "out";
    ASSERT_TRUE(std::filesystem::create_directory(out));
    ASSERT_EQ(chmod(out.c_str(), 0777), 0);
    const std::string file = mFolder / "Secret.indd";
    WriteFile(file, "not for others");
    HostDocumentRecord record;
    record.name = "Secret.indd";
    record.saved = true;
    record.path = file;
    InterfacePtr<IDocument> document = OpenRecord(record);
    ASSERT_TRUE(document);
    const int status = UnprivilegedChild::Run([&] {
        if (Package(out + "/Secret Folder", nullptr, document.get()) != cFailure)
            return 1;
        if (FactOf(LastEvent("package-not-made"), "reason") !=
            "the document's file \"" + file + "\" cannot be read: Permission denied")
            return 2;
        return std::filesystem::exists(out + "/Secret Folder") ? 3 : 0;
    });
    EXPECT_EQ(status, 0);
}

// A book's package copies the book's file and each chapter's side by side: a chapter listed twice
// once, two chapter files of one name both; the book's copy lists them by their copies' names. A
// book or chapter file that cannot be read fails the package and leaves nothing.
TEST_F(HostPackageCommandTest, ABookPackageCopiesItsFilesOrFailsWithTheReason) {
    ASSERT_TRUE(std::filesystem::create_directories(mFolder / "a"));
    ASSERT_TRUE(std::filesystem::create_directories(mFolder / "b"));
    Write("a/one.json", R"({"name": "one.indd",   "fonts": [{"name": "DejaVu Serif"}]})");
    Write("b/one.json", R"({"name": "other one.indd"})");
    Write("two.json", "{\"name\": \"two.indd\"}\n\n");
    std::filesystem::create_directory_symlink(mFolder / "a", mFolder / "linked");
    InterfacePtr<IBookUtils> utils(UtilsBoss::QueryUtils<IBookUtils>());
    ASSERT_TRUE(utils);
    const struct {
        const char* what;
        std::string book;
        std::vector<std::string> copies;  // the chapters' copies, each once
        std::vector<std::string> listed;  // the chapters the book's copy lists
        std::string reason;
    } cases[] = {
        {"one chapter listed twice", R"({"name": "Cat.indb", "chapters": ["a/one.json", "two.json", "a/one.json"]})",
         {"one.json", "two.json"}, {"one.json", "two.json", "one.json"}, ""},
        {"one chapter reached through a linked folder", R"({"name": "Cat.indb", "chapters": ["a/one.json",
         "linked/one.json"]})", {"one.json"}, {"one.json", "one.json"}, ""},
        {"two chapter files of one name", R"({"name": "Cat.indb", "chapters": ["a/one.json", "b/one.json"]})",
         {"one.json", "one 2.json"}, {"one.json", "one 2.json"}, ""},
        {"a chapter file named like the report", R"({"name": "Cat.indb", "chapters": ["Report.txt"]})",
         {"Report 2.txt"}, {"Report 2.txt"}, ""},
        {"a chapter missing", R"({"name": "Cat.indb", "chapters": ["two.json", "absent.json"]})", {}, {},
         mFolder / "absent.json: cannot be read: No such file or directory"},
    };
    Write("Report.txt", R"({"name": "Report.indd"})");
    // The book's file is the one read: a book naming another is refused before any package.
    HostBookRecord other;
    std::string refused;
    EXPECT_FALSE(HostDocumentFile::ReadBook(
        Write("book.json", R"({"name": "Cat.indb", "path": "Cat.indb", "chapters": ["two.json"]})"), other, refused));
    EXPECT_NE(refused.find("\"path\" names another file than this one"), std::string::npos) << refused;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HostBookRecord book;
        std::string error;
        ASSERT_TRUE(HostDocumentFile::ReadBook(Write("book.json", c.book), book, error)) << error;
        mHost->Documents().OpenBook(book);
        InterfacePtr<IBookPackageCommand> package(CreateObject<IBookPackageCommand>(0x13A10, 0x13A11));
        ASSERT_TRUE(package);
        package->SetBook(utils->GetCurrentBook(nullptr));
        const std::string folder = mFolder / ("Book " + std::to_string(++n));
        package->SetDestination(IDFile(PMString(folder)));
        Options(*package.get());
        if (c.copies.empty()) {
            EXPECT_EQ(package->Execute(), cFailure);
            EXPECT_FALSE(std::filesystem::exists(folder));
            EXPECT_EQ(FactOf(LastEvent("package-not-made"), "reason"), c.reason);
            continue;
        }
        ASSERT_EQ(package->Execute(), cSuccess);
        std::set<std::string> names{"book.json", "Fonts.txt", "Report.txt"};
        names.insert(c.copies.begin(), c.copies.end());
        EXPECT_EQ(Names(folder), names);
        // The book's copy opens in the package, its chapters there.
        HostBookRecord copy;
        ASSERT_TRUE(HostDocumentFile::ReadBook(folder + "/book.json", copy, error)) << error;
        std::vector<std::string> listed;
        for (const std::string& chapter : c.listed)
            listed.push_back(folder + "/" + chapter);
        EXPECT_EQ(copy.chapters, listed);
        if (names.count("one.json") != 0) {
            EXPECT_EQ(ReadFile(folder + "/one.json"), ReadFile(mFolder / "a/one.json"));
        }
        if (names.count("one 2.json") != 0) {
            EXPECT_EQ(ReadFile(folder + "/one 2.json"), ReadFile(mFolder / "b/one.json"));
            // The report tells the two apart, and says how the book's copy differs.
            const std::string report = ReadFile(folder + "/Report.txt");
            EXPECT_NE(report.find("Files:\n  book.json: the book's file, its chapters listed by their copies' names\n"
                                  "  one.json: chapter 1 \"one.indd\"\n  one 2.json: chapter 2 \"other one.indd\"\n"),
                      std::string::npos)
                << report;
        }
        EXPECT_EQ(FactOf(LastEvent("package-made"), "folder"), folder);
    }
}

// A book's package is a working copy of the book, whatever folders its chapters come from: two
// chapter files of one name in two folders, and one named by its absolute path, which also names
// itself so. The book in the package opens in the host and exports the same pages with the same
// text as the book itself.
TEST_F(HostPackageCommandTest, APackagedBookOpensAndExportsAsTheBookItself) {
    for (const char* folder : {"a", "b", "c"})
        ASSERT_TRUE(std::filesystem::create_directory(mFolder / folder));
    Write("a/Intro.json", R"({"name": "Intro.indd", "saved": true, "path": "Intro.json", "pageSize": [300, 400],
                              "pages": [{"text": ["Alpha opens"]}]})");
    Write("b/Intro.json", R"({"name": "Intro.indd", "saved": true, "path": "Intro.json", "pageSize": [300, 400],
                              "pages": [{"text": ["Beta opens"]}, {"text": ["Beta goes on"]}]})");
    const std::string outro = mFolder / "c/Outro.json";
    Write("c/Outro.json", "{\"name\": \"Outro.indd\", \"saved\": true, \"path\": \"" + outro +
                                  "\", \"pages\": [{\"text\": [\"Gamma ends\"]}]}");
    InterfacePtr<IBookUtils> utils(UtilsBoss::QueryUtils<IBookUtils>());
    ASSERT_TRUE(utils);
    // Exports the current book whole, as the plug-in does.
    const auto exportBook = [&](const std::string& pdf) {
        InterfacePtr<ICommand> command(CmdUtils::CreateCommand(HostObjectClasses::cBookExportCommand));
        InterfacePtr<IBookExportData> data(command.get(), IBookExportData::cDefaultIID);
        IBook* book = utils->GetCurrentBook(nullptr);
        InterfacePtr<IBookContentMgr> contents(book, IBookContentMgr::cDefaultIID);
        if (!data || !contents)
            return cFailure;
        data->SetBookFile(book->GetFile());
        data->SetContents(UIDList(contents->GetDataBase()), true);
        data->SetOutputFile(IDFile(PMString(pdf)), true);
        data->SetExportFormat(IBookExportData::cPDFFormat);
        data->SetUIFlags(0xFF);
        return CmdUtils::ProcessCommand(command.get());
    };
    const auto pages = [](const std::string& pdf) {
        std::vector<std::string> texts;
        for (int page = 1; page <= poppler::PageCount(pdf); ++page)
            texts.push_back(poppler::Text(pdf, page));
        return texts;
    };
    HostBookRecord book;
    std::string error;
    ASSERT_TRUE(HostDocumentFile::ReadBook(
            Write("Cat.json", "{\"name\": \"Cat.indb\", \"chapters\": [\"a/Intro.json\", \"b/Intro.json\", \"" + outro +
                                      "\"]}"),
            book, error))
            << error;
    mHost->Documents().OpenBook(book);
    InterfacePtr<IBookPackageCommand> package(CreateObject<IBookPackageCommand>(0x13A10, 0x13A11));
    ASSERT_TRUE(package);
    package->SetBook(utils->GetCurrentBook(nullptr));
    const std::string folder = mFolder / "Cat Folder";
    package->SetDestination(IDFile(PMString(folder)));
    Options(*package.get());
    ASSERT_EQ(package->Execute(), cSuccess);
    ASSERT_EQ(exportBook(mFolder / "original.pdf"), cSuccess);

    HostBookRecord copy;
    ASSERT_TRUE(HostDocumentFile::ReadBook(folder + "/Cat.json", copy, error)) << error;
    mHost->Documents().OpenBook(copy);
    ASSERT_EQ(exportBook(mFolder / "copy.pdf"), cSuccess) << FactOf(LastEvent("book-export-failed"), "reason");
    const std::vector<std::string> original = pages(mFolder / "original.pdf");
    ASSERT_EQ(original.size(), 4u);
    EXPECT_NE(original[1].find("Beta opens"), std::string::npos) << original[1];
    EXPECT_EQ(pages(mFolder / "copy.pdf"), original);
    // Each copy differs from its file where it must, and the report says where.
    EXPECT_EQ(ReadFile(folder + "/Intro.json"), ReadFile(mFolder / "a/Intro.json"));
    const std::string report = ReadFile(folder + "/Report.txt");
    EXPECT_NE(report.find("  Cat.json: the book's file, its chapters listed by their copies' names\n"
                          "  Intro.json: chapter 1 \"Intro.indd\"\n"
                          "  Intro 2.json: chapter 2 \"Intro.indd\", its \"path\" names this copy\n"
                          "  Outro.json: chapter 3 \"Outro.indd\", its \"path\" names this copy\n"),
              std::string::npos)
            << report;
}

// The package copies the file the host opened the document from, never what its path reaches
// later: a file moved away and a link to another file put in its place change nothing. A document
// saved again is then its new file.
TEST_F(HostPackageCommandTest, ThePackageHoldsTheFileTheHostOpened) {
    const std::string file = Write("chg.json", R"({"name": "Chg.indd", "saved": true, "path": "chg.json"})");
    const std::string opened = ReadFile(file);
    InterfacePtr<IDocument> document = Open(file);
    ASSERT_TRUE(document);
    WriteFile(mFolder / "secret.txt", "not the document");
    ASSERT_EQ(rename(file.c_str(), (mFolder / "chg.moved").c_str()), 0);
    std::filesystem::create_symlink(mFolder / "secret.txt", file);
    ASSERT_EQ(Package(mFolder / "Chg Folder", nullptr, document.get()), cSuccess);
    EXPECT_EQ(ReadFile(mFolder / "Chg Folder/chg.json"), opened);
    EXPECT_NE(ReadFile(mFolder / "Chg Folder/Report.txt").find("  chg.json: the document's file\n"), std::string::npos);
    // Saved again, over its path: the file written is the document's from then on.
    std::filesystem::remove(file);
    auto* chg = dynamic_cast<HostDocument*>(document.get());
    ASSERT_NE(chg, nullptr);
    chg->Record()->pages[0].text = {"saved again"};
    InterfacePtr<IDocumentUtils> utils(UtilsBoss::QueryUtils<IDocumentUtils>());
    ASSERT_EQ(utils->DoSave(document.get()), cSuccess);
    WriteFile(mFolder / "chg.moved", "moved, changed");
    ASSERT_EQ(Package(mFolder / "Again Folder", nullptr, document.get()), cSuccess);
    EXPECT_EQ(TextOf(mFolder / "Again Folder/chg.json"), "saved again");
}

// A package's folder and files get the modes the user's umask gives new ones, as a package is
// handed on to others.
TEST_F(HostPackageCommandTest, APackageTakesTheModesOfTheUsersUmask) {
    const struct {
        mode_t mask;
        int folder;
        int file;
    } cases[] = {{022, 0755, 0644}, {077, 0700, 0600}, {002, 0775, 0664}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        const ScopedUmask mask(c.mask);
        const std::string folder = mFolder / ("Masked " + std::to_string(c.mask));
        ASSERT_EQ(Package(folder), cSuccess);
        EXPECT_EQ(ModeOf(folder), c.folder);
        for (const std::string& name : Names(folder))
            EXPECT_EQ(ModeOf(folder + "/" + name), c.file) << name;
    }
}

// A package is put under its name only while nothing else stands there: an empty folder put at
// the name while the package waits for its report stays, and so does one put in place of the
// caller's own empty folder; the package then fails with the reason.
TEST_F(HostPackageCommandTest, APackageNeverTakesTheNameOfAFolderPutThereWhileItIsMade) {
    InterfacePtr<IPackageReport> report(CreateObject<IPackageReport>(0x13A0B, 0x13A0C));
    ASSERT_TRUE(report);
    const struct {
        const char* what;
        bool held;  // the caller holds the name with an empty folder
        std::function<void(const std::string& folder, const std::string& hidden)> meanwhile;
        std::string reason;  // after the destination
    } cases[] = {
        {"an empty folder put at the name", false,
         [](const std::string& folder, const std::string&) { std::filesystem::create_directory(folder); },
         " exists already"},
        {"the caller's empty folder put in another's place", true,
         [](const std::string& folder, const std::string&) {
             std::filesystem::remove(folder);
             std::filesystem::create_directory(folder);
         },
         " exists already"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = mFolder / ("Brochure Folder " + std::to_string(++n));
        if (c.held) {
            ASSERT_TRUE(std::filesystem::create_directory(folder));
        }
        InterfacePtr<IPackageCommand> package(CreateObject<IPackageCommand>(0x13A09));
        package->SetDocument(mDocument.get());
        package->SetDestination(IDFile(PMString(folder)));
        Options(*package.get());
        ASSERT_EQ(package->Execute(), cSuccess);
        std::string hidden;
        for (const std::string& name : Names(mFolder.Path()))
            if (name.rfind(".Brochure Folder " + std::to_string(n) + ".", 0) == 0)
                hidden = mFolder / name;
        ASSERT_FALSE(hidden.empty());
        c.meanwhile(folder, hidden);
        EXPECT_EQ(report->RunReport(package.get(), 0, 0, 1), 0);
        EXPECT_EQ(FactOf(LastEvent("package-not-made"), "reason"), folder + c.reason);
        EXPECT_TRUE(std::filesystem::is_directory(folder));
        EXPECT_TRUE(std::filesystem::is_empty(folder));
        EXPECT_FALSE(std::filesystem::exists(hidden));
    }
}

// A disk that fills while the package is made fails it with the system's reason, naming the
// file as the package will hold it, never the hidden folder it is filled in; nothing is left.
TEST_F(HostPackageCommandTest, AFullDiskNamesThePackagesFile) {
    const std::string disk = mFolder / "disk";
    ASSERT_TRUE(std::filesystem::create_directory(disk));
    WriteFile(mFolder / "Big.indd", std::string(256 * 1024, 'b'));
    HostDocumentRecord record;
    record.name = "Big.indd";
    record.saved = true;
    record.path = mFolder / "Big.indd";
    InterfacePtr<IDocument> document = OpenRecord(record);
    ASSERT_TRUE(document);
    const int status = PrivateMounts::Run([&] {
        ASSERT_TRUE(PrivateMounts::MountTemporary(disk, "size=64k"));
        EXPECT_EQ(Package(disk + "/Big Folder", nullptr, document.get()), cFailure);
        EXPECT_EQ(FactOf(LastEvent("package-not-made"), "reason"),
                  disk + "/Big Folder/Big.indd: cannot be written: No space left on device");
        EXPECT_TRUE(std::filesystem::is_empty(disk));
    });
    if (status == PrivateMounts::cUnavailable)
        GTEST_SKIP() << "no private mount can be made here";
    EXPECT_EQ(status, 0);
}

}  // namespace
