#include <filesystem>

#include "hostsdk/commands/HostExportFixture.h"
#include "hostsdk/commands/IBookPackageCommand.h"
#include "hostsdk/commands/IPackageCommand.h"
#include "hostsdk/commands/IPackageReport.h"
#include "hostsdk/documents/HostDocument.h"
#include "hostsdk/files/HostDocumentFile.h"
#include "hostsdk/utils/IBookUtils.h"
#include "hostsdk/utils/IDocumentUtils.h"
#include "hostsdk/utils/IFrontDocumentUtils.h"
#include "support/FileFixtures.h"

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

    // Packages the document (by default the brochure) into destination.
    ErrorCode Package(const std::string& destination, bool16* reported = nullptr, IDocument* document = nullptr) {
        InterfacePtr<IPackageCommand> package(CreateObject<IPackageCommand>(0x13A09));
        if (!package)
            return cFailure;
        package->SetDocument(document != nullptr ? document : mDocument.get());
        package->SetDestination(IDFile(PMString(destination)));
        Options(*package.get());
        const ErrorCode made = package->Execute();
        if (reported != nullptr) {
            InterfacePtr<IPackageReport> report(CreateObject<IPackageReport>(0x13A0B, 0x13A0C));
            *reported = report ? report->RunReport(package.get(), 0, 0, 1) : 0;
        }
        return made;
    }

    InterfacePtr<IDocument> mDocument;
};

TEST_F(HostPackageCommandTest, APackageHoldsTheDocumentItsFontsAndTheReport) {
    ASSERT_TRUE(mDocument);
    const std::string folder = mFolder / "Brochure Folder";
    bool16 reported = 0;
    ASSERT_EQ(Package(folder, &reported), cSuccess);
    EXPECT_EQ(reported, 1);
    HostDocumentRecord copy;
    std::string error;
    ASSERT_TRUE(HostDocumentFile::ReadDocument(folder + "/Brochure.indd", copy, error)) << error;
    EXPECT_EQ(copy.fonts.size(), 2u);
    // The document has no text: its PDF draws in no font (HostPackageFontsTest).
    EXPECT_EQ(ReadFile(folder + "/Fonts.txt"), "Minion Pro (missing)\n");
    const std::string report = ReadFile(folder + "/Report.txt");
    EXPECT_NE(report.find("Document: Brochure.indd"), std::string::npos) << report;
    EXPECT_NE(report.find("Copy fonts: on\nCopy linked graphics: on\nUpdate graphic links: on\n"
                          "Include hidden layers: off\nIgnore preflight errors: off\nCreate report: on\n"
                          "Copy IDML: off\nCopy PDF: off\n"),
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
    EXPECT_TRUE(std::filesystem::exists(folder + "/Brochure.indd"));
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
    EXPECT_TRUE(std::filesystem::exists(folder + "/Catalogue.indb"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/one.json"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/two.json"));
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
            record.path = mFolder / "saved.json";
        mHost->Documents().OpenDocument(record);
        InterfacePtr<IFrontDocumentUtils> front(UtilsBoss::QueryUtils<IFrontDocumentUtils>());
        InterfacePtr<IDocument> document(front->QueryFrontDocument());
        ASSERT_TRUE(document);
        ASSERT_EQ(utils->DoSave(document.get()), cSuccess);
        if (!c.saved) {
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

}  // namespace
