/*
 * Tests the host's book export command and book utilities against a three-chapter book the fixture
 * writes as JSON. SetUp writes the chapters and a book listing them, then opens the book in the
 * host. ExportBook first processes the set-PDF-preferences command, then builds the export command
 * from the current book's selected contents. Each test then checks the PDF with poppler, or checks
 * the host's call log for what it said. TearDown ends the host through
 * EndHostAndExpectAllReleased.
 */
#include <sys/stat.h>

#include <cstdio>

#include "hostsdk/commands/HostExportFixture.h"
#include "hostsdk/commands/IBookExportData.h"
#include "hostsdk/documents/IBookContent.h"
#include "hostsdk/documents/IBookContentMgr.h"
#include "hostsdk/documents/IBookManager.h"
#include "hostsdk/documents/IDocumentList.h"
#include "hostsdk/files/HostDocumentFile.h"
#include "hostsdk/host/HostObjectClasses.h"
#include "hostsdk/pdf/Poppler.h"
#include "hostsdk/session/IApplication.h"
#include "hostsdk/session/ISession.h"
#include "hostsdk/utils/IBookUtils.h"
#include "hostsdk/utils/IDocumentUtils.h"
#include "hostsdk/utils/IFrontDocumentUtils.h"
#include "support/UnprivilegedChild.h"

namespace {

using namespace hostsdktest;

class HostBookExportCommandTest : public HostExportFixture {
protected:
    void SetUp() override {
        HostExportFixture::SetUp();
        // Each chapter is named "<chapter>.indd", with a 200 x 300 page size and two pages reading
        // "Chapter <chapter> a" and "... b". A whole-book export is therefore 6 pages, and one of
        // two selected chapters is 2 pages.
        for (const char* chapter : {"one", "two", "three"})
            Write(std::string(chapter) + ".json", std::string(R"({"name": ")") + chapter +
                                                     R"(.indd", "pageSize": [200, 300], "pages": [{"text": ["Chapter )" +
                                                     chapter + R"( a"]}, {"text": ["Chapter )" + chapter + R"( b"]}]})");
        // The selection [2, 0] lists chapter three before chapter one, out of book order.
        // "modified": true gives the save test a flag to see cleared.
        mBookFile = Write("Catalogue.json", R"({"name": "Catalogue.indb", "chapters": ["one.json", "two.json",
                                               "three.json"], "selection": [2, 0], "modified": true})");
        HostBookRecord book;
        std::string error;
        // The ASSERT returns from SetUp before OpenBook when the book cannot be read, so no test
        // runs on a half-opened book.
        ASSERT_TRUE(HostDocumentFile::ReadBook(mBookFile, book, error)) << error;
        mHost->Documents().OpenBook(book);
    }
    void TearDown() override { EndHostAndExpectAllReleased(); }

    // Gives null when the utilities cannot be queried, so callers check the book before using it.
    IBook* CurrentBook() {
        InterfacePtr<IBookUtils> utils(UtilsBoss::QueryUtils<IBookUtils>());
        return utils ? utils->GetCurrentBook(nullptr) : nullptr;
    }

    // Sets the session's preferences and exports the book as a plug-in does.
    ErrorCode ExportBook(bool wholeBook, ClassID format = IBookExportData::cPDFFormat) {
        // The preferences go through a command processed before the export, so they land in the
        // session. ExportsTheSelectedChaptersWithTheSessionsPreferences checks that the session's
        // cropMarks flips from false to true. A missing preferences interface or a failed command
        // ends the export with cFailure before any export command is made.
        InterfacePtr<ICommand> setPrefs(CmdUtils::CreateCommand(HostObjectClasses::cSetPDFExportPrefsCommand));
        InterfacePtr<IPDFExportPrefs> prefs(setPrefs.get(), IPDFExportPrefs::cDefaultIID);
        if (!prefs)
            return cFailure;
        prefs->SetCropMarks(true);
        if (CmdUtils::ProcessCommand(setPrefs.get()) != cSuccess)
            return cFailure;
        InterfacePtr<ICommand> command(CmdUtils::CreateCommand(HostObjectClasses::cBookExportCommand));
        InterfacePtr<IBookExportData> data(command.get(), IBookExportData::cDefaultIID);
        InterfacePtr<IBookUtils> utils(UtilsBoss::QueryUtils<IBookUtils>());
        IBook* book = CurrentBook();
        InterfacePtr<IBookContentMgr> contents(book, IBookContentMgr::cDefaultIID);
        if (!data || !contents)
            return cFailure;
        // The list is bound to the book's content database. GetSelectedContents fills it in book
        // order, which TheBookUtilitiesReportContentsAndSelection checks.
        UIDList selected(contents->GetDataBase());
        utils->GetSelectedContents(book, &selected);
        data->SetBookFile(book->GetFile());
        // With wholeBook true every chapter is exported; with false only the selected ones are.
        data->SetContents(selected, wholeBook);
        data->SetOutputFile(IDFile(PMString(mPdf)), true);
        data->SetExportFormat(format);
        data->SetUIFlags(0xFF);
        return CmdUtils::ProcessCommand(command.get());
    }

    std::string mBookFile;
    std::string mPdf = mFolder / "Catalogue.pdf";
};

// With chapters three and one selected, the PDF has 4 pages in book order. Page 1 is "Chapter one
// a" and page 3 is "Chapter three a".
TEST_F(HostBookExportCommandTest, ExportsTheSelectedChaptersWithTheSessionsPreferences) {
    EXPECT_FALSE(mHost->SessionPdfSettings().cropMarks);
    ASSERT_EQ(ExportBook(false), cSuccess);
    EXPECT_TRUE(mHost->SessionPdfSettings().cropMarks);
    ASSERT_EQ(poppler::PageCount(mPdf), 4);
    EXPECT_NE(poppler::Text(mPdf, 1).find("Chapter one a"), std::string::npos);
    EXPECT_NE(poppler::Text(mPdf, 3).find("Chapter three a"), std::string::npos);
    // The crop marks' room: 6 points offset and 18 long on each side.
    auto boxes = poppler::Boxes(mPdf, 4);
    // The media width is 200 + 2 × (6 + 18) = 248 points, and the trim box starts 24 points in.
    EXPECT_NEAR(boxes["MediaBox"].Width(), 248, 0.01);
    EXPECT_NEAR(boxes["TrimBox"].x1, 24, 0.01);
    // The whole book is 6 pages, and page 3 is the first page of chapter two.
    ASSERT_EQ(ExportBook(true), cSuccess);
    EXPECT_EQ(poppler::PageCount(mPdf), 6);
    EXPECT_NE(poppler::Text(mPdf, 3).find("Chapter two a"), std::string::npos);
}

// Chapter two is opened before its file is rewritten to a single "Changed" page. The export still
// gives 6 pages with "Chapter two a" on page 3, so the open document was used rather than the
// file.
TEST_F(HostBookExportCommandTest, AChapterOpenInTheHostIsExportedAsItStands) {
    InterfacePtr<IDocument> open = Open(mFolder / "two.json");
    ASSERT_TRUE(open);
    // Changed on disk after it was opened: the open document counts.
    Write("two.json", R"({"name": "two.indd", "pages": [{"text": ["Changed"]}]})");
    ASSERT_EQ(ExportBook(true), cSuccess);
    EXPECT_EQ(poppler::PageCount(mPdf), 6);
    EXPECT_NE(poppler::Text(mPdf, 3).find("Chapter two a"), std::string::npos);
}

TEST_F(HostBookExportCommandTest, FailuresLeaveNoPdf) {
    // In turn: an unknown export format, a chapter that is not JSON, and a fault armed in
    // HostPdfWriter::DrawPage. Each must fail, and PageCount of -1 shows that no readable PDF
    // stands at mPdf.
    EXPECT_EQ(ExportBook(false, 0x1234), cFailure);
    Write("three.json", "not JSON");
    EXPECT_EQ(ExportBook(false), cFailure);
    HostFaults::Arm("HostPdfWriter::DrawPage", 2);
    EXPECT_EQ(ExportBook(true), cFailure);
    EXPECT_EQ(poppler::PageCount(mPdf), -1);
    InterfacePtr<ICommand> command(CmdUtils::CreateCommand(HostObjectClasses::cBookExportCommand));
    InterfacePtr<IBookExportData> data(command.get(), IBookExportData::cDefaultIID);
    // The last command names a book file, other.json, that the host never opened, and sets no
    // contents at all.
    data->SetBookFile(IDFile(PMString(mFolder / "other.json")));
    data->SetOutputFile(IDFile(PMString(mPdf)), true);
    data->SetExportFormat(IBookExportData::cPDFFormat);
    EXPECT_EQ(CmdUtils::ProcessCommand(command.get()), cFailure);
    EXPECT_EQ(poppler::PageCount(mPdf), -1);
}

// A chapter that became a book after the book was opened is not exported as a blank document:
// the export fails and names it.
TEST_F(HostBookExportCommandTest, AChapterThatIsABookIsNotExported) {
    // Chapter three is rewritten as a book after the catalogue was opened, and it stays in the
    // selection.
    Write("three.json", R"({"name": "Inner.indb", "chapters": ["one.json"]})");
    HostCallLog::Clear();
    EXPECT_EQ(ExportBook(false), cFailure);
    EXPECT_EQ(poppler::PageCount(mPdf), -1);
    // The last log entry is the failure event, and its text names the chapter's path and why it is
    // refused.
    const HostCallEntry said = HostCallLog::Entries().back();
    EXPECT_EQ(said.event, "book-export-failed");
    EXPECT_NE(said.text.find(mFolder / "three.json" + ": is a book (it lists \"chapters\"), not a document"),
              std::string::npos)
        << said.text;
}

// Chapters without pages add none; when no chapter exported has any, the export fails and says
// so. A chapter's sheet past the size readers take is written, with the host's warning.
TEST_F(HostBookExportCommandTest, ChaptersWithoutPagesAddNoneAndALargeSheetIsWarnedOf) {
    // The selection is chapters three and one, which both now have no pages, so nothing is
    // exported and the log's last text says why.
    Write("one.json", R"({"name": "one.indd", "pages": []})");
    Write("three.json", R"({"name": "three.indd", "pages": []})");
    HostCallLog::Clear();
    EXPECT_EQ(ExportBook(false), cFailure);
    EXPECT_EQ(poppler::PageCount(mPdf), -1);
    EXPECT_EQ(HostCallLog::Entries().back().text, "book export failed: the chapters exported have no pages");

    // Crop marks: 24 points on every side of the 14400 points of chapter two's width.
    Write("two.json", R"({"name": "two.indd", "pageSize": [14400, 300], "pages": [{}, {}]})");
    HostCallLog::Clear();
    ASSERT_EQ(ExportBook(true), cSuccess);
    EXPECT_EQ(poppler::PageCount(mPdf), 2);
    std::vector<std::string> warned;
    for (const HostCallEntry& entry : HostCallLog::Entries())
        if (entry.event == "sheet-too-large")
            warned.push_back(entry.text);
    const std::string said = " of \"two.indd\": its sheet is 14448 x 348 pt, larger than the 14400 pt that PDF "
                             "readers and RIPs take";
    EXPECT_EQ(warned, (std::vector<std::string>{"page 1" + said, "page 2" + said}));
}

TEST_F(HostBookExportCommandTest, TheBookUtilitiesReportContentsAndSelection) {
    IBook* book = CurrentBook();
    ASSERT_NE(book, nullptr);
    InterfacePtr<IBookUtils> utils(UtilsBoss::QueryUtils<IBookUtils>());
    InterfacePtr<IBookContentMgr> contents(book, IBookContentMgr::cDefaultIID);
    UIDList selected(contents->GetDataBase());
    // Two of the three contents are selected, and both counts come from the same book.
    EXPECT_EQ(utils->GetSelectedContents(book, &selected), 2);
    EXPECT_EQ(utils->GetContentCount(book), 3);
    // Selected in book order, whatever the order of the selection.
    EXPECT_EQ(selected.At(0), contents->GetNthContent(0));
    EXPECT_EQ(selected.At(1), contents->GetNthContent(2));
    InterfacePtr<IBookContent> third(
        InterfaceCast<IBookContent>(contents->GetDataBase()->Instantiate(selected.At(1), IBookContent::cDefaultIID)));
    ASSERT_TRUE(third);
    EXPECT_EQ(third->GetContentFile().GetFileName(), PMString("three.json"));
    // An index past the last content gives 0 and counts one violation in the call log, the one
    // checked below.
    EXPECT_EQ(contents->GetNthContent(3), 0u);
    EXPECT_EQ(HostCallLog::Violations(), 1);
}

TEST_F(HostBookExportCommandTest, TheCurrentBookChangesAndAModifiedBookSaves) {
    HostBookRecord other;
    other.name = "Other.indb";
    other.path = mFolder / "Other.json";
    // Opening a second book makes it the current active book, so the catalogue has to be found by
    // its file and made current again.
    mHost->Documents().OpenBook(other);
    InterfacePtr<IBookManager> books(GetExecutionContextSession(), IBookManager::cDefaultIID);
    ASSERT_TRUE(books);
    EXPECT_EQ(books->GetCurrentActiveBook()->GetName(), PMString("Other.indb"));
    IBook* catalogue = books->FindBook(IDFile(PMString(mBookFile)));
    ASSERT_NE(catalogue, nullptr);
    books->SetCurrentActiveBook(catalogue);
    EXPECT_EQ(books->GetCurrentActiveBook(), catalogue);
    EXPECT_EQ(books->FindBook(IDFile(PMString(mFolder / "absent.json"))), nullptr);
    EXPECT_TRUE(catalogue->IsModified());
    // Saving to the book's own file clears IsModified, and reading the file back shows the saved
    // record is not modified and still has 3 chapters.
    ASSERT_EQ(catalogue->Save(catalogue->GetFile()), cSuccess);
    EXPECT_FALSE(catalogue->IsModified());
    HostBookRecord saved;
    std::string error;
    ASSERT_TRUE(HostDocumentFile::ReadBook(mBookFile, saved, error)) << error;
    EXPECT_FALSE(saved.modified);
    EXPECT_EQ(saved.chapters.size(), 3u);
    // A save that fails says why, as an event a script reads.
    std::vector<HostCallEntry> told;
    // The echo keeps only entries that carry an event, so told holds just the failed save's event.
    HostCallLog::SetEcho([&told](HostCallEntry const& entry) {
        if (!entry.event.empty())
            told.push_back(entry);
    });
    // A folder that does not exist makes the save fail with one book-not-saved event. Its two
    // facts are the book's name and a reason holding the system error text.
    EXPECT_NE(catalogue->Save(IDFile(PMString(mFolder / "absent/b.json"))), cSuccess);
    HostCallLog::SetEcho(nullptr);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].event, "book-not-saved");
    ASSERT_EQ(told[0].facts.size(), 2u);
    EXPECT_EQ(told[0].facts[0].value, "Catalogue.indb");
    EXPECT_NE(told[0].facts[1].value.find("No such file or directory"), std::string::npos) << told[0].facts[1].value;

    // A folder the user may read but not write: the book stays unsaved, and the event says why.
    // Run by a child that dropped root, which may write anywhere.
    if (UnprivilegedChild::IsRoot()) {
        // Mode 0755 lets users other than the owner read the folder but not write it. This only
        // holds when the test runs as root, as the IsRoot check ensures.
        ASSERT_EQ(0, chmod(mFolder.Path().c_str(), 0755));
        // The lambda's return is the result: 2 if the save wrongly succeeded, 1 if the reason
        // lacks the "cannot be written" text for Catalogue.json, 0 otherwise.
        const int result = UnprivilegedChild::Run([&] {
            std::string reason;
            HostCallLog::SetEcho([&reason](HostCallEntry const& entry) {
                if (entry.event == "book-not-saved")
                    reason = entry.facts.back().value;
            });
            const bool saved = catalogue->Save(catalogue->GetFile()) == cSuccess;
            HostCallLog::SetEcho(nullptr);
            if (saved)
                return 2;
            if (reason.find("Catalogue.json: cannot be written: ") == std::string::npos) {
                std::fprintf(stderr, "the reason told: %s\n", reason.c_str());
                return 1;
            }
            return 0;
        });
        EXPECT_EQ(result, 0);
    }
}

TEST_F(HostBookExportCommandTest, OpeningAChapterThatWasOpenGivesTheUsersDocument) {
    InterfacePtr<IDocument> users = Open(mFolder / "one.json");
    ASSERT_TRUE(users);
    HostCallLog::Clear();
    InterfacePtr<IOpenDocumentUtils> open(UtilsBoss::QueryUtils<IOpenDocumentUtils>());
    InterfacePtr<IDocumentUtils> documents(UtilsBoss::QueryUtils<IDocumentUtils>());
    UIDRef fresh;
    // Chapter two is opened fresh, then chapter one is asked for again while the user already has
    // it open.
    ASSERT_EQ(open->OpenDocument(IDFile(PMString(mFolder / "two.json")), &fresh, 0, 0, 0), cSuccess);
    UIDRef opened;
    ASSERT_EQ(open->OpenDocument(IDFile(PMString(mFolder / "one.json")), &opened, 0, 0, 0), cSuccess);
    // The second open gives the user's own document database, not a new one, so the host still
    // holds 2 documents.
    EXPECT_EQ(opened.GetDataBase(), users->GetDocDataBase());
    EXPECT_EQ(mHost->Documents().DocumentCount(), 2u);
    // The open document came to the front; the list of open documents keeps the order of opening
    // otherwise, the front one last.
    InterfacePtr<IFrontDocumentUtils> front(UtilsBoss::QueryUtils<IFrontDocumentUtils>());
    InterfacePtr<IDocument> inFront(front->QueryFrontDocument());
    EXPECT_EQ(inFront->GetDocDataBase(), users->GetDocDataBase());
    InterfacePtr<IApplication> application(GetExecutionContextSession()->QueryApplication());
    InterfacePtr<IDocumentList> list(application->QueryDocumentList());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->GetDocCount(), 2);
    // The list keeps opening order, with the re-opened chapter one moved to last as the front
    // document. Indexes 2 and -1 are out of range and give null.
    EXPECT_EQ(list->GetNthDoc(0)->GetDocDataBase(), fresh.GetDataBase());
    EXPECT_EQ(list->GetNthDoc(1)->GetDocDataBase(), users->GetDocDataBase());
    EXPECT_EQ(list->GetNthDoc(2), nullptr);
    EXPECT_EQ(list->GetNthDoc(-1), nullptr);
    EXPECT_EQ(documents->DoClose(fresh, 0, 1, 1), cSuccess);
    // Closing the chapter's reference also closes the user's document, since both refer to the
    // same document.
    EXPECT_EQ(documents->DoClose(opened, 0, 1, 1), cSuccess);
    // Closing the chapter closed the user's document too: the log tells which was open before.
    EXPECT_FALSE(mHost->Documents().IsOpen(mFolder / "one.json"));
    bool wasOpen = false;
    for (const HostCallEntry& entry : HostCallLog::Entries())
        wasOpen = wasOpen || entry.text == "document \"one.indd\" was open already, brought to the front";
    EXPECT_TRUE(wasOpen);
    // Closing the already-closed fresh document fails, and that is the one violation counted.
    // Opening a file that does not exist also fails.
    EXPECT_NE(documents->DoClose(fresh, 0, 1, 1), cSuccess);
    EXPECT_EQ(HostCallLog::Violations(), 1);
    EXPECT_NE(open->OpenDocument(IDFile(PMString(mFolder / "absent.json")), &fresh, 0, 0, 0), cSuccess);
}

}  // namespace
