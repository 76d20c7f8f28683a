#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "hostsdk/commands/HostExportFixture.h"
#include "hostsdk/host/HostObjectClasses.h"
#include "hostsdk/pdf/Poppler.h"
#include "hostsdk/pdf/QpdfCheck.h"
#include "support/ForkedChild.h"
#include "support/PrivateMounts.h"

namespace {

using namespace hostsdktest;
using poppler::Box;

// Five pages of 300 x 400 points; pages 4 and 5 form section "B".
const char* const cBrochure = R"({
  "name": "Brochure.indd", "pageSize": [300, 400],
  "bleed": {"top": 9, "bottom": 9, "inside": 6, "outside": 12}, "slug": 24,
  "pages": [{"text": ["Page 1"], "rectangle": [20, 80, 100, 50]}, {"text": ["Page 2"]},
            {"text": ["Page 3"]}, {"text": ["Page 4"]}, {"text": ["Page 5"]}],
  "sections": [{"page": 4, "prefix": "B", "start": 1}],
  "fonts": [{"name": "DejaVu Serif"}, {"name": "DejaVu Sans"}]
})";

class HostPDFExportCommandTest : public HostExportFixture {
protected:
    void SetUp() override {
        HostExportFixture::SetUp();
        mDocument = Open(Write("brochure.json", cBrochure));
        ASSERT_TRUE(mDocument);
    }
    void TearDown() override {
        mDocument.reset();
        EndHostAndExpectAllReleased();
    }

    std::string FirstLine(int page) const {
        std::string text = poppler::Text(mPdf, page);
        const std::string::size_type start = text.find("Page ");
        return start == std::string::npos ? text : text.substr(start, text.find('\n', start) - start);
    }

    InterfacePtr<IDocument> mDocument;
    std::string mPdf = mFolder / "Brochure.pdf";
};

void ExpectBox(const Box& box, double x1, double y1, double x2, double y2) {
    EXPECT_NEAR(box.x1, x1, 0.01);
    EXPECT_NEAR(box.y1, y1, 0.01);
    EXPECT_NEAR(box.x2, x2, 0.01);
    EXPECT_NEAR(box.y2, y2, 0.01);
}

TEST_F(HostPDFExportCommandTest, TheRangeGivesThePagesAndTheirOrder) {
    struct Case {
        const char* range;
        std::vector<std::string> pages;
    };
    const Case cases[] = {
        {"3, 1-2", {"Page 3", "Page 1", "Page 2"}},
        {"B:1-B:2", {"Page 4", "Page 5"}},
        {"+5,1", {"Page 5", "Page 1"}},
        // Page 1 is the first page numbered 1: the section without prefix comes first.
        {"1,B:1,2-3,2", {"Page 1", "Page 4", "Page 2", "Page 3"}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Export(mDocument.get(), c.range, mPdf), cSuccess) << c.range;
        ASSERT_EQ(poppler::PageCount(mPdf), static_cast<int>(c.pages.size())) << c.range;
        for (std::size_t i = 0; i < c.pages.size(); ++i)
            EXPECT_EQ(FirstLine(static_cast<int>(i) + 1), c.pages[i]) << c.range;
    }
    ASSERT_EQ(Export(mDocument.get(), nullptr, mPdf), cSuccess);
    EXPECT_EQ(poppler::PageCount(mPdf), 5);
}

TEST_F(HostPDFExportCommandTest, BoxesGrowByBleedAndSlug) {
    // The document's bleed, no slug: the media box is the bleed box.
    ASSERT_EQ(Export(mDocument.get(), "1", mPdf, [](IPDFExportPrefs& prefs) { prefs.SetUseDocumentBleed(true); }),
              cSuccess);
    auto boxes = poppler::Boxes(mPdf, 1);
    ExpectBox(boxes["MediaBox"], 0, 0, 318, 418);
    ExpectBox(boxes["TrimBox"], 6, 9, 306, 409);
    ExpectBox(boxes["BleedBox"], 0, 0, 318, 418);
    // With the slug, 24 points more on every side.
    ASSERT_EQ(Export(mDocument.get(), "1", mPdf, [](IPDFExportPrefs& prefs) {
                  prefs.SetUseDocumentBleed(true);
                  prefs.SetIncludeSlug(true);
              }),
              cSuccess);
    boxes = poppler::Boxes(mPdf, 1);
    ExpectBox(boxes["MediaBox"], 0, 0, 366, 466);
    ExpectBox(boxes["TrimBox"], 30, 33, 330, 433);
    ExpectBox(boxes["BleedBox"], 24, 24, 342, 442);
    // The preferences' own bleed, in fractions of a point.
    ASSERT_EQ(Export(mDocument.get(), "2", mPdf, [](IPDFExportPrefs& prefs) {
                  prefs.SetBleedTop(8.5);
                  prefs.SetBleedInside(0);
                  prefs.SetBleedOutside(3.25);
                  prefs.SetBleedBottom(1);
              }),
              cSuccess);
    boxes = poppler::Boxes(mPdf, 1);
    ExpectBox(boxes["MediaBox"], 0, 0, 303.25, 409.5);
    ExpectBox(boxes["TrimBox"], 0, 1, 300, 401);
}

TEST_F(HostPDFExportCommandTest, SpreadsKeepFacingPagesTogether) {
    const auto spreads = [](IPDFExportPrefs& prefs) {
        prefs.SetSpreads(true);
        prefs.SetUseDocumentBleed(true);
    };
    ASSERT_EQ(Export(mDocument.get(), nullptr, mPdf, spreads), cSuccess);
    ASSERT_EQ(poppler::PageCount(mPdf), 3);
    // The first page alone, then 2-3 and 4-5 side by side with the outside bleed on both sides.
    ExpectBox(poppler::Boxes(mPdf, 1)["TrimBox"], 6, 9, 306, 409);
    ExpectBox(poppler::Boxes(mPdf, 2)["TrimBox"], 12, 9, 612, 409);
    ExpectBox(poppler::Boxes(mPdf, 3)["MediaBox"], 0, 0, 624, 418);
    EXPECT_EQ(qpdfcheck::Repairs(mPdf), "");
    // A listed page whose partner is not listed stands alone.
    ASSERT_EQ(Export(mDocument.get(), "+2,+4-+5", mPdf, spreads), cSuccess);
    ASSERT_EQ(poppler::PageCount(mPdf), 2);
    EXPECT_NEAR(poppler::Boxes(mPdf, 1)["TrimBox"].Width(), 300, 0.01);
    EXPECT_NEAR(poppler::Boxes(mPdf, 2)["TrimBox"].Width(), 600, 0.01);
}

// The last "pdf-written" the host logged from entry `from` on; an empty entry when there is none.
HostCallEntry LastPdfWritten(std::size_t from) {
    const std::vector<HostCallEntry> entries = HostCallLog::Entries();
    HostCallEntry found;
    for (std::size_t i = from; i < entries.size(); ++i)
        if (entries[i].event == "pdf-written")
            found = entries[i];
    return found;
}

std::string FactOf(const HostCallEntry& entry, const std::string& name) {
    for (const HostEventFact& fact : entry.facts)
        if (fact.name == name)
            return fact.value;
    return std::string();
}

// What the host says it wrote is what a reader of the PDF finds: a spread of two document pages
// is one PDF page, and a range writes only its pages.
TEST_F(HostPDFExportCommandTest, TheWrittenPageCountIsThePdfsOwn) {
    struct Case {
        const char* name;
        const char* range;
        bool spreads;
        const char* said;
    };
    const Case cases[] = {
        {"every page", nullptr, false, "5 pages"},
        {"every spread", nullptr, true, "3 pages"},
        {"a range of spreads", "+2-+5", true, "2 pages"},
        {"one spread", "2-3", true, "1 page"},
        {"a spread cut by the range", "+1-+2", true, "2 pages"},
        {"one page", "B:2", false, "1 page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool spreads = c.spreads;
        const std::size_t from = HostCallLog::Entries().size();
        ASSERT_EQ(Export(mDocument.get(), c.range, mPdf, [spreads](IPDFExportPrefs& prefs) { prefs.SetSpreads(spreads); }),
                  cSuccess);
        const HostCallEntry written = LastPdfWritten(from);
        EXPECT_EQ(FactOf(written, "pages"), std::to_string(poppler::PageCount(mPdf)));
        EXPECT_EQ(written.text, "PDF \"" + mPdf + "\" written, " + c.said);
    }
}

// The notices of `event` the host logged from entry `from` on.
std::vector<std::string> NoticesOf(const std::string& event, std::size_t from) {
    const std::vector<HostCallEntry> entries = HostCallLog::Entries();
    std::vector<std::string> notices;
    for (std::size_t i = from; i < entries.size(); ++i)
        if (entries[i].event == event)
            notices.push_back(entries[i].text);
    return notices;
}

// A sheet whose media box passes the 14400 points that readers and RIPs take is written as laid
// out, and the host warns of it with its page (a spread's pages) and its size; a page of 14400
// points without bleed or marks is no such sheet.
TEST_F(HostPDFExportCommandTest, ASheetPastTheSizeReadersTakeIsWrittenWithAWarning) {
    const auto marks = [](double bleed) {
        return [bleed](IPDFExportPrefs& prefs) {
            prefs.SetBleedTop(bleed);
            prefs.SetBleedBottom(bleed);
            prefs.SetBleedInside(bleed);
            prefs.SetBleedOutside(bleed);
            prefs.SetCropMarks(true);
        };
    };
    struct Case {
        const char* name;
        const char* document;
        Configure configure;
        double width;  // of the first sheet's media box
        double height;
        std::vector<std::string> warned;
    };
    const std::string text = ": its sheet is ";
    const std::string larger = " pt, larger than the 14400 pt that PDF readers and RIPs take";
    const Case cases[] = {
        {"the largest page alone", R"({"name": "Big.indd", "pageSize": [14400, 14400]})", {}, 14400, 14400, {}},
        {"the largest page with the document's bleed and slug at 0",
         R"({"name": "Big.indd", "pageSize": [14400, 14400], "bleed": 0, "slug": 0})",
         [](IPDFExportPrefs& prefs) {
             prefs.SetUseDocumentBleed(true);
             prefs.SetIncludeSlug(true);
         },
         14400, 14400, {}},
        // 3 mm of bleed and crop marks: 26.5 points on every side.
        {"the largest page with marks", R"({"name": "Big.indd", "pageSize": [14400, 14400]})", marks(8.5), 14453,
         14453, {"page 1 of \"Big.indd\"" + text + "14453 x 14453" + larger}},
        {"a tall page with the largest bleed and marks", R"({"name": "Tall.indd", "pageSize": [72, 14400]})",
         marks(432), 972, 15300, {"page 1 of \"Tall.indd\"" + text + "972 x 15300" + larger}},
        {"a page a fraction too wide", R"({"name": "Wide.indd", "pageSize": [14400, 100], "bleed": 0.25})",
         [](IPDFExportPrefs& prefs) { prefs.SetUseDocumentBleed(true); }, 14400.5, 100.5,
         {"page 1 of \"Wide.indd\"" + text + "14400.5 x 100.5" + larger}},
        // A spread is one sheet: its two pages together pass, each alone does not.
        {"a spread of two pages", R"({"name": "Spread.indd", "pageSize": [7300, 500], "pages": [{}, {}, {}],
                                      "sections": [{"page": 2, "prefix": "B", "start": 4}]})",
         [](IPDFExportPrefs& prefs) { prefs.SetSpreads(true); }, 7300, 500,
         {"pages B:4-B:5 of \"Spread.indd\"" + text + "14600 x 500" + larger}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mDocument.reset();
        mHost->Documents().CloseAll();
        mDocument = Open(Write("big.json", c.document));
        ASSERT_TRUE(mDocument);
        const std::size_t from = HostCallLog::Entries().size();
        ASSERT_EQ(Export(mDocument.get(), nullptr, mPdf, c.configure), cSuccess);
        ExpectBox(poppler::Boxes(mPdf, 1)["MediaBox"], 0, 0, c.width, c.height);
        EXPECT_EQ(NoticesOf("sheet-too-large", from), c.warned);
        EXPECT_EQ(LastPdfWritten(from).event, "pdf-written");
    }
    // The warning's facts name the page, the document and the size.
    const std::vector<HostCallEntry> entries = HostCallLog::Entries();
    const auto warning = std::find_if(entries.rbegin(), entries.rend(),
                                      [](const HostCallEntry& entry) { return entry.event == "sheet-too-large"; });
    ASSERT_NE(warning, entries.rend());
    EXPECT_EQ(FactOf(*warning, "page"), "B:4-B:5");
    EXPECT_EQ(FactOf(*warning, "document"), "Spread.indd");
    EXPECT_EQ(FactOf(*warning, "size"), "14600 x 500");
}

TEST_F(HostPDFExportCommandTest, MarksAreDrawnOutsideTheTrimAtTheirOffset) {
    ASSERT_EQ(Export(mDocument.get(), "1", mPdf), cSuccess);
    const poppler::Picture plain = poppler::Render(mPdf, 1, mFolder.Path());
    ASSERT_EQ(plain.width, 300);
    ASSERT_EQ(Export(mDocument.get(), "1", mPdf, [](IPDFExportPrefs& prefs) {
                  prefs.SetCropMarks(true);
                  prefs.SetRegistrationMarks(true);
                  prefs.SetColorBars(true);
                  prefs.SetPageInformation(true);
                  prefs.SetMarksOffset(10);
                  prefs.SetMarksWeight(1);
              }),
              cSuccess);
    // Marks begin 10 points outside the trim and are 18 long: 28 points on every side.
    auto boxes = poppler::Boxes(mPdf, 1);
    ExpectBox(boxes["MediaBox"], 0, 0, 356, 456);
    ExpectBox(boxes["TrimBox"], 28, 28, 328, 428);
    const poppler::Picture marked = poppler::Render(mPdf, 1, mFolder.Path());
    ASSERT_EQ(marked.width, 356);
    // Crop mark left of the top left corner, on the trim's top edge; nothing within the offset.
    EXPECT_GT(marked.DarkIn(0, 27, 18, 29), 10);
    EXPECT_EQ(marked.DarkIn(19, 0, 28, 27), 0);
    // The registration target above the middle, the colour bars to its left, the page information below.
    EXPECT_GT(marked.DarkIn(170, 0, 186, 18), 10);
    EXPECT_GT(marked.DarkIn(46, 0, 150, 18), 50);
    EXPECT_NE(poppler::Text(mPdf, 1).find("Brochure.indd Page 1"), std::string::npos) << poppler::Text(mPdf, 1);
    // The page itself is drawn as without marks, moved by the margin.
    EXPECT_GT(marked.DarkIn(28 + 20, 28 + 80, 28 + 120, 28 + 130), 100);
    EXPECT_EQ(marked.DarkIn(28 + 20, 28 + 80, 28 + 120, 28 + 130), plain.DarkIn(20, 80, 120, 130));
}

TEST_F(HostPDFExportCommandTest, BleedMarksStandAtTheBleedsCorners) {
    ASSERT_EQ(Export(mDocument.get(), "1", mPdf, [](IPDFExportPrefs& prefs) {
                  prefs.SetUseDocumentBleed(true);
                  prefs.SetBleedMarks(true);
                  prefs.SetMarksOffset(0);
              }),
              cSuccess);
    // Marks start at the bleed (the offset is never inside it): margins are bleed plus 18.
    auto boxes = poppler::Boxes(mPdf, 1);
    ExpectBox(boxes["MediaBox"], 0, 0, 354, 454);
    const poppler::Picture marked = poppler::Render(mPdf, 1, mFolder.Path());
    // The top left bleed corner is at (24 - 6, 27 - 9) from the top left.
    EXPECT_GT(marked.DarkIn(0, 17, 18, 19), 5);
}

TEST_F(HostPDFExportCommandTest, TextIsSetInRealEmbeddedFonts) {
    ASSERT_EQ(Export(mDocument.get(), "1", mPdf), cSuccess);
    const std::string fonts = poppler::Fonts(mPdf);
    EXPECT_NE(fonts.find("DejaVuSerif"), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("yes"), std::string::npos) << fonts;
}

TEST_F(HostPDFExportCommandTest, APdfNotWrittenWholeIsNotLeftBehind) {
    ASSERT_EQ(Export(mDocument.get(), "1", mPdf), cSuccess);
    const std::string before = poppler::Text(mPdf, 1);
    HostFaults::Arm("HostPdfWriter::DrawPage", 2);
    EXPECT_EQ(Export(mDocument.get(), "3-4", mPdf), cFailure);
    // The earlier PDF stands as it was; no part of the new one is left.
    EXPECT_EQ(Listing(), (std::vector<std::string>{"Brochure.pdf", "brochure.json"}));
    EXPECT_EQ(poppler::Text(mPdf, 1), before);
    EXPECT_EQ(poppler::PageCount(mPdf), 1);
    EXPECT_EQ(Export(mDocument.get(), "1", mFolder / "absent/Brochure.pdf"), cFailure);
    EXPECT_EQ(Listing(), (std::vector<std::string>{"Brochure.pdf", "brochure.json"}));
}

// A disk that is full when the PDF is written: the export fails with the system's reason, in the
// host's event as in what it says, and leaves nothing on the disk. The disk is a small tmpfs in a
// mount namespace of a child of the test's own, reached through that child's root.
TEST_F(HostPDFExportCommandTest, APdfOnAFullDiskFailsWithTheSystemsReason) {
    const std::string disk = mFolder / "disk";
    ASSERT_EQ(mkdir(disk.c_str(), 0700), 0);
    ForkedChild holder([&](ForkedChild& self) {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k,mode=0700") != 0)
            return PrivateMounts::cUnavailable;
        const int filler = open((disk + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        const std::string piece(4096, 'x');
        while (filler >= 0 && write(filler, piece.data(), piece.size()) > 0) {
        }
        if (filler < 0 || errno != ENOSPC)
            return 1;
        self.Signal();
        self.AwaitGo();
        return 0;
    });
    if (!holder.AwaitSignal()) {
        const int status = holder.Wait();
        if (status == PrivateMounts::cUnavailable)
            GTEST_SKIP() << "no private mount namespace here (unshare/mount refused): not run";
        FAIL() << "the full disk was not made: " << status;
    }
    const std::string full = "/proc/" + std::to_string(holder.Pid()) + "/root" + disk;
    const std::string pdf = full + "/Brochure.pdf";
    EXPECT_EQ(Export(mDocument.get(), "1-3", pdf), cFailure);
    const HostCallEntry said = HostCallLog::Entries().back();
    EXPECT_EQ(said.event, "pdf-export-failed");
    ASSERT_EQ(said.facts.size(), 1u);
    EXPECT_EQ(said.facts[0].value, pdf + ": cannot be written: No space left on device");
    EXPECT_EQ(said.text, "PDF export failed: " + pdf + ": cannot be written: No space left on device");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(full))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"filler"});
    holder.Go();
    EXPECT_EQ(holder.Wait(), 0);
}

// The export checks the pages written against what it set: a page whose text was not drawn
// (failure injection draws none of the second page's) fails the export with the page and the
// first character lost, and leaves no PDF.
TEST_F(HostPDFExportCommandTest, ACharacterNotDrawnAsItWasSetFailsTheExport) {
    HostFaults::Arm("HostPdfPainter::DrawText", 2);
    EXPECT_EQ(Export(mDocument.get(), "B:1-B:2", mPdf), cFailure);
    EXPECT_EQ(Listing(), (std::vector<std::string>{"brochure.json"}));
    const HostCallEntry said = HostCallLog::Entries().back();
    EXPECT_EQ(said.event, "pdf-export-failed");
    const std::string reason = "page B:2 of \"Brochure.indd\": character U+0050 \"P\" is not drawn as it was set";
    ASSERT_EQ(said.facts.size(), 1u);
    EXPECT_EQ(said.facts[0].value, reason);
    EXPECT_EQ(said.text, "PDF export failed: " + reason);
    // Drawn as it was set, the same pages export.
    HostFaults::Reset();
    ASSERT_EQ(Export(mDocument.get(), "B:1-B:2", mPdf), cSuccess);
    EXPECT_EQ(FirstLine(2), "Page 5");
}

TEST_F(HostPDFExportCommandTest, ACommandWithoutFileOrPagesFailsAndRunsOnce) {
    InterfacePtr<ICommand> command(CmdUtils::CreateCommand(HostObjectClasses::cPDFExportCommand));
    ASSERT_TRUE(command);
    EXPECT_EQ(CmdUtils::ProcessCommand(command.get()), cFailure);
    EXPECT_EQ(CmdUtils::ProcessCommand(command.get()), cFailure);
    EXPECT_EQ(HostCallLog::Violations(), 1);
    EXPECT_FALSE(InterfacePtr<ICommand>(CmdUtils::CreateCommand(0x1234)));
    HostFaults::Arm("CmdUtils::CreateCommand", 3);
    EXPECT_FALSE(InterfacePtr<ICommand>(CmdUtils::CreateCommand(HostObjectClasses::cPDFExportCommand)));
    HostFaults::Arm("IPDFExportData", 0);
    EXPECT_EQ(Export(mDocument.get(), "1", mPdf), cFailure);
    HostFaults::Reset();
    HostFaults::Arm("CmdUtils::ProcessCommand", 0);
    EXPECT_EQ(Export(mDocument.get(), "1", mPdf), cFailure);
    EXPECT_EQ(Listing(), (std::vector<std::string>{"brochure.json"}));
}

TEST_F(HostPDFExportCommandTest, JobOptionsReplaceTheSettingsOrLeaveThemWhenInvalid) {
    const std::string good = Write("good.joboptions", "# settings\nspreads = true\nbleedTop = 4\r\n");
    const std::string bad = Write("bad.joboptions", "spreads = yes\n");
    ASSERT_EQ(Export(mDocument.get(), nullptr, mPdf, [&](IPDFExportPrefs& prefs) {
                  EXPECT_EQ(prefs.ReadJobOptions(IDFile(PMString(good))), cSuccess);
                  EXPECT_EQ(prefs.GetSpreads(), 1);
                  prefs.SetCropMarks(true);
                  EXPECT_NE(prefs.ReadJobOptions(IDFile(PMString(bad))), cSuccess);
                  EXPECT_NE(prefs.ReadJobOptions(IDFile(PMString(mFolder / "absent"))), cSuccess);
              }),
              cSuccess);
    // Spreads and the crop marks stood: three sheets, 4 points of bleed above, marks room around.
    EXPECT_EQ(poppler::PageCount(mPdf), 3);
    ExpectBox(poppler::Boxes(mPdf, 1)["TrimBox"], 24, 24, 324, 424);
    ExpectBox(poppler::Boxes(mPdf, 1)["BleedBox"], 24, 24, 324, 428);
}

TEST_F(HostPDFExportCommandTest, ThePdfGetsTheModeOfTheUsersNewFiles) {
    const mode_t before = umask(027);
    const ErrorCode result = Export(mDocument.get(), "1", mPdf);
    umask(before);
    ASSERT_EQ(result, cSuccess);
    struct stat info {};
    ASSERT_EQ(stat(mPdf.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

}  // namespace
