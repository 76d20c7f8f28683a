/*
 * Checks HostPdfBoxes::Update, which reads a PDF's bytes, walks the catalog and page tree to its
 * pages, and produces an incremental update that gives each page its sheet's boxes once appended
 * to those bytes. The fixture writes a two-page PDF with HostPdfWriter and keeps its bytes. An
 * empty string from qpdfcheck::Repairs is taken to mean a file that needs no repair. On failure,
 * Update returns false with an error and an empty update, whatever the update string held before.
 */
#include "hostsdk/pdf/HostPdfBoxes.h"

#include <clocale>
#include <fstream>
#include <iterator>

#include "hostsdk/HostSdkTest.h"
#include "hostsdk/files/HostDocumentRecord.h"
#include "hostsdk/pdf/HostPdfLayout.h"
#include "hostsdk/pdf/HostPdfWriter.h"
#include "hostsdk/pdf/QpdfCheck.h"
#include "hostsdk/pdfbytes/PdfBuilder.h"
#include "support/FileFixtures.h"
#include "support/ScopedTempFolder.h"

namespace {

class HostPdfBoxesTest : public hostsdktest::HostSdkTest {
protected:
    void SetUp() override {
        HostSdkTest::SetUp();
        // Two pages, so the failure cases can pass one or three sheets.
        mDocument.pages.resize(2);
        mSheets = HostPdfLayout::Sheets(mDocument, {0, 1}, HostPdfSettings());
        std::string error;
        ASSERT_TRUE(HostPdfWriter::Write(mFolder / "two.pdf", "Two", mSheets, HostPdfSettings(), error)) << error;
        mPdf = ReadFile(mFolder / "two.pdf");
    }

    ScopedTempFolder mFolder;
    HostDocumentRecord mDocument;
    std::vector<HostPdfSheet> mSheets;
    std::string mPdf;
};

TEST_F(HostPdfBoxesTest, AnUpdateOfAnUpdatedFileIsSoundAgain) {
    EXPECT_EQ(qpdfcheck::Repairs(mFolder / "two.pdf"), "");
    // The written file ends in an update already: a second one chains to it.
    std::string update;
    std::string error;
    ASSERT_TRUE(HostPdfBoxes::Update(mPdf.data(), mPdf.size(), mSheets, update, error)) << error;
    // Binary mode keeps the bytes as they are, and the temporary stream closes at the end of the
    // statement, before Repairs reads the file.
    std::ofstream(mFolder / "again.pdf", std::ios::binary) << mPdf << update;
    EXPECT_EQ(qpdfcheck::Repairs(mFolder / "again.pdf"), "");
}

// The host's Qt sets the C locale from the environment: a German one must not turn the boxes'
// fractions into "8,5039", which a reader takes for no number and so for no box.
TEST_F(HostPdfBoxesTest, FractionsAreWrittenWithAPointWhateverTheLocale) {
    const char* german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    if (german == nullptr)
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not generated (scripts/install-deps makes it)";
    std::vector<HostPdfSheet> sheets = mSheets;
    for (HostPdfSheet& sheet : sheets)
        sheet.trim = {8.5039, 8.5039, sheet.width - 17.0078, sheet.height - 17.0078};
    std::string update;
    std::string error;
    const bool updated = HostPdfBoxes::Update(mPdf.data(), mPdf.size(), sheets, update, error);
    // The locale is restored before the ASSERT, which returns on failure and would otherwise leave
    // the process in the German locale.
    std::setlocale(LC_NUMERIC, "C");
    ASSERT_TRUE(updated) << error;
    EXPECT_NE(update.find("/TrimBox [ 8.5039 "), std::string::npos) << update;
    EXPECT_EQ(update.find("8,5"), std::string::npos) << update;
}

TEST_F(HostPdfBoxesTest, APdfThatCannotBeUpdatedIsAnErrorAndGivesNoUpdate) {
    const std::string::size_type table = mPdf.rfind("startxref");
    ASSERT_NE(table, std::string::npos);
    std::string elsewhere = mPdf;
    // Everything from the last startxref on is replaced, so the file points at byte 9 for its
    // table.
    elsewhere.replace(table, std::string::npos, "startxref\n9\n%%EOF\n");
    std::string misplaced = mPdf;
    // The last table's first entry points a hundred bytes off its object.
    const std::string::size_type entry = mPdf.find(" n\r\n", mPdf.rfind("\nxref\n")) - 16;
    misplaced[entry + 7] = misplaced[entry + 7] == '0' ? '1' : '0';
    struct Case {
        const char* what;
        std::string pdf;
        std::size_t sheets;
    };
    const Case cases[] = {
        {"empty", "", 2},
        {"not a PDF", "%!PS-Adobe-3.0\n", 2},
        {"cut short", mPdf.substr(0, mPdf.size() / 2), 2},
        {"table outside the file", elsewhere, 2},
        {"entry missing its object", misplaced, 2},
        {"fewer sheets than pages", mPdf, 1},
        {"more sheets than pages", mPdf, 3},
    };
    for (const Case& c : cases) {
        // Only the count matters; every sheet is a copy of the first.
        std::vector<HostPdfSheet> sheets(c.sheets, mSheets.front());
        // Preset so that the check below shows a failed Update clears it.
        std::string update = "old";
        std::string error;
        EXPECT_FALSE(HostPdfBoxes::Update(c.pdf.data(), c.pdf.size(), sheets, update, error)) << c.what;
        EXPECT_EQ(update, "") << c.what;
        EXPECT_NE(error, "") << c.what;
    }
}

// Sheets of 100 by 100 points, 200 by 100 and so on.
std::vector<HostPdfSheet> Sheets(int count) {
    // Sheet i is 100 × (i + 1) points wide, so each page's MediaBox tells which sheet it got.
    std::vector<HostPdfSheet> sheets(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        sheets[static_cast<std::size_t>(i)].width = 100.0 * (i + 1);
        sheets[static_cast<std::size_t>(i)].height = 100;
    }
    return sheets;
}

// A page tree of nodes within nodes, and kids in an array object of their own: the pages are
// found in the tree's order, and the file with the update is sound.
TEST_F(HostPdfBoxesTest, PagesAreFoundInTheirOrderThroughEveryKindOfPageTree) {
    // Node 2 lists 5 before 3, and node 5 keeps its kids in array object 6, which holds 4. Tree
    // order is therefore 4, then 3. The 100-wide sheet must go to object 4 and the 200-wide one to
    // object 3, each written again with its old keys followed by /MediaBox.
    const std::string pdf = pdfbuilder::Pdf({
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [ 5 0 R 3 0 R ] /Count 2 >>"},
        {3, "<< /Type /Page /Parent 2 0 R >>"},
        {4, "<< /Type /Page /Parent 5 0 R >>"},
        {5, "<< /Type /Pages /Parent 2 0 R /Kids 6 0 R /Count 1 >>"},
        {6, "[ 4 0 R ]"},
    });
    std::string update;
    std::string error;
    ASSERT_TRUE(HostPdfBoxes::Update(pdf.data(), pdf.size(), Sheets(2), update, error)) << error;
    const std::string::size_type first =
            update.find("4 0 obj\n<< /Type /Page /Parent 5 0 R /MediaBox [ 0 0 100 100 ]");
    const std::string::size_type second =
            update.find("3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 200 100 ]");
    EXPECT_NE(first, std::string::npos) << update;
    EXPECT_NE(second, std::string::npos) << update;
    EXPECT_LT(first, second);
    std::ofstream(mFolder / "tree.pdf", std::ios::binary) << pdf << update;
    EXPECT_EQ(qpdfcheck::Repairs(mFolder / "tree.pdf"), "");
}

// A key the trailer gives twice: the update's trailer keeps the value the reader went by, so
// that the updated file reads the same catalog again.
TEST_F(HostPdfBoxesTest, AKeyTheTrailerGivesTwiceKeepsTheValueThePagesWereFoundBy) {
    std::vector<pdfbuilder::Object> objects = pdfbuilder::Pages(1);
    objects.push_back({4, "<< /Type /Catalog /Pages 9 0 R >>"});
    // The trailer has two /Root entries. The update's trailer must carry the first, 1 0 R, which
    // the pages were found by, and not catalog 4, whose page tree is object 9.
    const std::string pdf = pdfbuilder::Pdf(objects, "/Root 1 0 R /Root 4 0 R");
    std::string update;
    std::string error;
    ASSERT_TRUE(HostPdfBoxes::Update(pdf.data(), pdf.size(), Sheets(1), update, error)) << error;
    EXPECT_NE(update.find("/Root 1 0 R"), std::string::npos) << update;
    EXPECT_EQ(update.find("/Root 4 0 R"), std::string::npos) << update;
    std::string again;
    // Updating again over the original plus its update shows that the new trailer leads back to a
    // catalog that can be walked.
    EXPECT_TRUE(HostPdfBoxes::Update((pdf + update).data(), pdf.size() + update.size(), Sheets(1), again, error))
            << error;
}

TEST_F(HostPdfBoxesTest, APageTreeThatCannotBeWalkedIsAnError) {
    using pdfbuilder::Pdf;
    const std::string page = "<< /Type /Page /Parent 2 0 R >>";
    struct Case {
        const char* what;
        std::string pdf;
        std::string error;
    };
    // Objects are named by number and generation ("2 0"). Kids that are not all references get the
    // same message as a node with no kids. A node that is its own kid is reported as an object
    // named twice, by the same rule that refuses a page listed twice.
    const Case cases[] = {
        {"no catalog", Pdf({{2, "<< >>"}}, "/Info 2 0 R"), "the PDF's catalog cannot be read"},
        {"a catalog without pages", Pdf({{1, "<< /Type /Catalog >>"}}), "the PDF's catalog names no page tree"},
        {"a node without kids", Pdf({{1, "<< /Pages 2 0 R >>"}, {2, "<< /Type /Pages >>"}}),
         "the page tree node 2 0 has no list of kids"},
        {"kids that are no references",
         Pdf({{1, "<< /Pages 2 0 R >>"}, {2, "<< /Type /Pages /Kids [ 3 0 R 7 ] >>"}, {3, page}}),
         "the page tree node 2 0 has no list of kids"},
        {"a node that is its own kid", Pdf({{1, "<< /Pages 2 0 R >>"}, {2, "<< /Type /Pages /Kids [ 2 0 R ] >>"}}),
         "the PDF's page tree names object 2 0 twice"},
        {"a page listed twice",
         Pdf({{1, "<< /Pages 2 0 R >>"}, {2, "<< /Type /Pages /Kids [ 3 0 R 3 0 R ] >>"}, {3, page}}),
         "the PDF's page tree names object 3 0 twice"},
        {"a kid that is no page",
         Pdf({{1, "<< /Pages 2 0 R >>"}, {2, "<< /Type /Pages /Kids [ 3 0 R ] >>"}, {3, "<< /Type /Font >>"}}),
         "object 3 0 in the page tree is no page"},
        {"a kid the file lacks", Pdf({{1, "<< /Pages 2 0 R >>"}, {2, "<< /Type /Pages /Kids [ 9 0 R ] >>"}}),
         "page object 9 0 cannot be read: object 9 0 is not in the PDF's cross-reference table"},
        {"kids in an object that is no array", Pdf({{1, "<< /Pages 2 0 R >>"}, {2, "<< /Type /Pages /Kids 1 0 R >>"}}),
         "object 1 0 is no array of references"},
    };
    for (const Case& c : cases) {
        std::string update = "old";
        std::string error;
        EXPECT_FALSE(HostPdfBoxes::Update(c.pdf.data(), c.pdf.size(), Sheets(1), update, error)) << c.what;
        EXPECT_EQ(update, "") << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}

}  // namespace
