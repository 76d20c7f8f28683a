// Every failure of the document and book exports, each raised by the host failure behind it: the
// exact text the user reads, no host reference kept, no PDF left, the user's open documents and
// the session's PDF preferences as they were.
#include <gtest/gtest.h>

#include "hostsdk/documents/HostBook.h"
#include "plugin-host/export/ExportActionFixture.h"
#include "plugin-host/export/GIDCSPExportBookAction.h"

using namespace exporttest;

namespace {

// Chooses what Check opens. Book and ModifiedBook open a two-chapter book and use the book action;
// Document and UntitledDocument open a three-page brochure, and UntitledDocument leaves it
// unsaved.
enum class Subject { Document, UntitledDocument, Book, ModifiedBook };
// PDF runs SaveAsPDF with the request, while Package runs CreatePackage into the same output
// folder.
enum class Step { PDF, Package };

// One row of the table: the host fault to arm, the fonts every opened document carries, and the
// exact error text the action must report.
struct Failure {
    char const* name;
    Subject subject;
    Step step;
    // With no fault armed, the failure must come from the fonts alone, as in the missing-font
    // rows.
    std::string fault;  // "" for none
    // For a book, each chapter gets the same list, so one missing font is reported once per
    // chapter.
    std::vector<std::string> fonts;  // of every document; "!" marks a missing one
    std::string message;
};

// Every expected message starts with this prefix, and the rows build on these constants so shared
// texts stay identical.
std::string const cErrorPrefix = "Plug-in Error: ";
std::string const cNotFound = cErrorPrefix + "PDF Export command not found";
std::string const cFailed = cErrorPrefix + "Unable to execute PDF Export command";
std::string const cNoPrefs = cErrorPrefix + "Unable to retrieve PDF Export preferences";
std::string const cJobOptions = cErrorPrefix +
    "Unable to read job options. Reselect the job options setting under the Printer tab and recreate the "
    "Trovelor again.";
// The singular header is used for exactly one missing font and the plural for more. After it, each
// font is listed on its own line as "    n. name", and for a book each chapter's list is preceded
// by a "\nChapterN.indd : " line.
std::string const cOneFont = cErrorPrefix + "Font is Missing! Correct the following font and try again:";
std::string const cFonts = cErrorPrefix + "Fonts are Missing! Correct the following fonts and try again:";
std::string const cNoBook = cErrorPrefix + "Book is either empty or invalid.";

// Each row's name becomes the gtest case name through the generator at the end, so names must be
// unique and use only letters and digits.
Failure const cFailures[] = {
    // The document's PDF.
    {"DocumentPdfCommandNotCreated", Subject::Document, Step::PDF, "CmdUtils::CreateCommand", {}, cNotFound},
    {"DocumentPdfNoPreferences", Subject::Document, Step::PDF, "IPDFExportPrefs", {}, cNoPrefs},
    {"DocumentPdfJobOptionsUnreadable",
     Subject::Document, Step::PDF, "IPDFExportPrefs::ReadJobOptions", {}, cJobOptions},
    {"DocumentPdfNoSystemFileData",
     Subject::Document, Step::PDF, "ISysFileData", {}, cErrorPrefix + "Unable to retrieve system file data"},
    {"DocumentPdfNoFrontDocument",
     Subject::Document, Step::PDF, "IFrontDocumentUtils::QueryFrontDocument", {}, cErrorPrefix + "No current document"},
    {"UntitledDocumentNotSaved", Subject::UntitledDocument, Step::PDF, "IDocumentUtils::DoSave", {},
     cErrorPrefix + "Unable to save current document. Save the document and try again."},
    {"DocumentPdfNoPageList", Subject::Document, Step::PDF, "IPageList", {}, cErrorPrefix + "Pages"},
    {"DocumentPdfNoExportData", Subject::Document, Step::PDF, "IPDFExportData", {}, cNotFound},
    {"DocumentPdfOneFontMissing",
     Subject::Document, Step::PDF, "", {"DejaVu Sans", "!Futura Bold"}, cOneFont + "\n    1. Futura Bold\n"},
    {"DocumentPdfTwoFontsMissing",
     Subject::Document, Step::PDF, "", {"!Minion", "!Futura Bold"}, cFonts + "\n    1. Minion\n    2. Futura Bold\n"},
    {"DocumentPdfCommandFails", Subject::Document, Step::PDF, "CmdUtils::ProcessCommand", {}, cFailed},
    {"DocumentPdfPageNotDrawn", Subject::Document, Step::PDF, "HostPdfWriter::DrawPage#2", {}, cFailed},
    {"DocumentPdfTextNotDrawn", Subject::Document, Step::PDF, "HostPdfPainter::DrawText#2", {}, cFailed},
    // The document's package.
    {"DocumentPackageCommandNotCreated",
     Subject::Document, Step::Package, "CreateObject#1", {}, cErrorPrefix + "Create Package command not found"},
    {"DocumentPackageNoFrontDocument", Subject::Document, Step::Package, "IFrontDocumentUtils::QueryFrontDocument", {},
     cErrorPrefix + "No current document"},
    {"DocumentPackageCommandFails", Subject::Document, Step::Package, "IPackageCommand::Execute", {},
     cErrorPrefix + "Unable to execute Create Package command"},
    {"DocumentPackageReportCommandNotCreated",
     Subject::Document, Step::Package, "CreateObject#2", {}, cErrorPrefix + "Create Package Report command not found"},
    {"DocumentPackageReportFails", Subject::Document, Step::Package, "IPackageReport::RunReport", {},
     cErrorPrefix + "Unable to execute Create Package Report command"},
    // The book's PDF.
    {"BookPdfNoBookManager", Subject::Book, Step::PDF, "IBookManager", {}, cNoBook},
    {"BookPdfChapterNotOpened",
     Subject::Book, Step::PDF, "IOpenDocumentUtils::OpenDocument#2", {}, cErrorPrefix + "Unable to open document."},
    {"BookPdfChapterInvalid", Subject::Book, Step::PDF, "IDataBase::Instantiate#4", {},
     cErrorPrefix + "Invalid document."},
    // A book whose changes cannot be saved is not exported as last saved.
    {"ModifiedBookNotSaved", Subject::ModifiedBook, Step::PDF, "IBook::Save", {},
     cErrorPrefix + "Unable to save current book. Save the book and try again."},
    {"BookPdfFontMissingInEveryChapter",
     Subject::Book, Step::PDF, "", {"!Minion"}, cFonts + "\nChapter1.indd : \n    1. Minion\n"
                                                "\nChapter2.indd : \n    1. Minion\n"},
    {"BookPdfFirstCommandNotCreated", Subject::Book, Step::PDF, "CmdUtils::CreateCommand#1", {}, cNoPrefs},
    {"BookPdfSecondCommandNotCreated", Subject::Book, Step::PDF, "CmdUtils::CreateCommand#2", {}, cNoPrefs},
    {"BookPdfNoPreferences", Subject::Book, Step::PDF, "IPDFExportPrefs", {}, cNoPrefs},
    {"BookPdfJobOptionsUnreadable", Subject::Book, Step::PDF, "IPDFExportPrefs::ReadJobOptions", {}, cJobOptions},
    {"BookPdfPreferencesCommandFails", Subject::Book, Step::PDF, "CmdUtils::ProcessCommand#1", {}, cNoPrefs},
    {"BookPdfExportCommandNotCreated", Subject::Book, Step::PDF, "CmdUtils::CreateCommand#3", {}, cNotFound},
    {"BookPdfNoExportData", Subject::Book, Step::PDF, "IBookExportData", {}, cNotFound},
    {"BookPdfExportCommandFails", Subject::Book, Step::PDF, "CmdUtils::ProcessCommand#2", {}, cFailed},
    {"BookPdfPageNotDrawn", Subject::Book, Step::PDF, "HostPdfWriter::DrawPage#3", {}, cFailed},
    {"BookPdfTextNotDrawn", Subject::Book, Step::PDF, "HostPdfPainter::DrawText#3", {}, cFailed},
    // The book's package.
    {"BookPackageCommandNotCreated",
     Subject::Book, Step::Package, "CreateObject", {}, cErrorPrefix + "Create Package command not found"},
    {"BookPackageNoBookManager", Subject::Book, Step::Package, "IBookManager", {}, cNoBook},
    {"BookPackageCommandFails", Subject::Book, Step::Package, "IBookPackageCommand::Execute", {},
     cErrorPrefix + "Unable to execute Create Package command"},
};

// Makes gtest print a case by its name instead of the raw bytes of the struct.
void PrintTo(Failure const& failure, std::ostream* os) { *os << failure.name; }

class ExportFailures : public ExportActionFixture, public ::testing::WithParamInterface<Failure> {
protected:
    // Builds the subject, snapshots the host, arms the fault, runs one export step and then checks
    // that it failed without changing anything.
    void Check(Failure const& failure) {
        std::unique_ptr<GIDCSPSaveAsAction> action;
        std::string userOpen;
        if (failure.subject == Subject::Book || failure.subject == Subject::ModifiedBook) {
            action = std::make_unique<GIDCSPExportBookAction>();
            // The book's selection is left empty here.
            OpenBook("Catalogue.indb", {Document("Chapter1.indd", 2, failure.fonts),
                                        Document("Chapter2.indd", 2, failure.fonts)});
            // A modified book has to be saved before it can be exported, and that save is where
            // the IBook::Save fault strikes.
            if (failure.subject == Subject::ModifiedBook)
                HostBook::Of(mHost->Documents().FindBook(mSandbox.Root() + "/Catalogue.indb"))->Record()->modified = true;
            // The user has the second chapter open.
            userOpen = mSandbox.Root() + "/Chapter2.indd.json";
            std::string error;
            // The user has this chapter open, so the action's font check must not close it, even
            // after a failure.
            ASSERT_NE(nullptr, mHost->Documents().OpenDocumentFile(userOpen, error)) << error;
        } else {
            action = std::make_unique<GIDCSPSaveAsAction>();
            HostDocumentRecord const document = Document("Brochure.indd", 3, failure.fonts);
            if (failure.subject == Subject::UntitledDocument)
                mHost->Documents().OpenDocument(document);
            else
                OpenSaved(document);
        }
        // Crop marks are turned on for this request only; the session comparison below shows they
        // were not written into the host's session.
        GCPTSaveAsProperties request(T("Press"));
        request.GetPluginSettings()->SetMarkTrimAllow(true);
        // These are taken before the export so the afterwards checks can compare the PDF session
        // settings and the number of open documents.
        HostPdfSettings const session = mHost->SessionPdfSettings();
        std::size_t const documents = mHost->Documents().DocumentCount();
        // Clearing here keeps the setup's own host calls out of the log this export is judged by.
        HostCallLog::Clear();
        // The fault is armed only after setup, so it strikes the export rather than the fixture's
        // opening of documents.
        if (!failure.fault.empty()) {
            ASSERT_TRUE(HostFaults::Arm(failure.fault));
        }
        // The baseline includes the host's references to the documents and book just opened; any
        // reference beyond these after the export was kept by the plug-in.
        MarkReferences();
        bool const done = failure.step == Step::PDF ? action->SaveAsPDF(request, Folder())
                                                    : action->CreatePackage(Folder());
        // Resetting at once lets the host calls made by the checks below run without the fault.
        HostFaults::Reset();
        EXPECT_FALSE(done);
        // The whole message is compared, including the prefix and the font list's line breaks.
        EXPECT_EQ(failure.message, U8(action->GetLastError()));
        ExpectNoReferenceLeft();
        // Even on failure, the session's PDF settings must be back to exactly the snapshot.
        EXPECT_TRUE(mHost->SessionPdfSettings() == session);
        EXPECT_EQ(documents, mHost->Documents().DocumentCount());
        if (!userOpen.empty()) {
            EXPECT_TRUE(mHost->Documents().IsOpen(userOpen));
        }
        EXPECT_EQ(0, HostCallLog::Violations());
        // Nor a name held for the PDF or the package.
        for (std::string const& name : Listing(mFolder)) {
            std::string const path = mFolder + "/" + name;
            EXPECT_EQ(std::string::npos, name.find(".pdf")) << name;
            EXPECT_FALSE(std::filesystem::is_directory(path) && std::filesystem::is_empty(path)) << name;
        }
        // A failed PDF export must not record a result path, so a caller reading GetSaveAsPDF
        // finds nothing.
        if (failure.step == Step::PDF) {
            EXPECT_TRUE(action->GetSaveAsPDF().IsEmpty());
        }
    }
};

}  // namespace

TEST_P(ExportFailures, IsRenderedAndLeavesNothingBehind) { Check(GetParam()); }

// Every row of cFailures runs as its own case, named by its name field.
INSTANTIATE_TEST_SUITE_P(EachHostFailure, ExportFailures, ::testing::ValuesIn(cFailures),
                         [](::testing::TestParamInfo<Failure> const& info) { return std::string(info.param.name); });
