// The fonts a package names ("Fonts.txt", the report's "Fonts:"): those the document's PDF draws
// its text in, then those the document names as missing. The package is made before any PDF, as
// a package made alone is, and checked against what pdffonts finds embedded in the document's PDF
// exported afterwards: the fonts of this machine, whichever they are.
#include <set>
#include <sstream>

#include "hostsdk/commands/HostExportFixture.h"
#include "hostsdk/commands/IBookExportData.h"
#include "hostsdk/commands/IBookPackageCommand.h"
#include "hostsdk/commands/IPackageCommand.h"
#include "hostsdk/commands/IPackageReport.h"
#include "hostsdk/documents/IBookContentMgr.h"
#include "hostsdk/files/HostDocumentFile.h"
#include "hostsdk/pdf/Poppler.h"
#include "hostsdk/text/HostPdfDocumentText.h"
#include "hostsdk/utils/IBookUtils.h"
#include "support/FileFixtures.h"

namespace {

using namespace hostsdktest;

// The families of the fonts pdffonts lists as embedded, by fontconfig's first name of each.
std::set<std::string> EmbeddedFamilies(const std::string& pdf) {
    std::istringstream lines(poppler::Fonts(pdf));
    std::set<std::string> families;
    std::string line;
    for (int row = 0; std::getline(lines, line); ++row) {
        std::istringstream columns(line);
        std::string name;
        columns >> name;
        if (row < 2 || name.empty())
            continue;
        // Without a subset's "ABCDEF+" prefix.
        if (name.find('+') == 6)
            name = name.substr(7);
        std::string family = poppler::Run("fc-list ':postscriptname=" + name + "' -f '%{family[0]}\\n'");
        family = family.substr(0, family.find('\n'));
        families.insert(family.empty() ? "(no installed font \"" + name + "\")" : family);
    }
    return families;
}

std::vector<std::string> Lines(const std::string& text) {
    std::istringstream lines(text);
    std::vector<std::string> all;
    std::string line;
    while (std::getline(lines, line))
        all.push_back(line);
    return all;
}

class HostPackageFontsTest : public HostExportFixture {
protected:
    void TearDown() override { EndHostAndExpectAllReleased(); }

    // Packages the document with its fonts list and report; Fonts.txt's lines.
    std::vector<std::string> Package(IDocument* document, const std::string& destination) {
        InterfacePtr<IPackageCommand> package(CreateObject<IPackageCommand>(0x13A09));
        if (!package)
            return {"(no package command)"};
        package->SetDocument(document);
        package->SetDestination(IDFile(PMString(destination)));
        package->SetCopyFonts(true);
        package->SetCreateReport(true);
        EXPECT_EQ(package->Execute(), cSuccess);
        InterfacePtr<IPackageReport> report(CreateObject<IPackageReport>(0x13A0B, 0x13A0C));
        EXPECT_TRUE(report && report->RunReport(package.get(), 0, 0, 1) == 1);
        return Lines(ReadFile(destination + "/Fonts.txt"));
    }

    // Opens the book `file` holds as the host's current book; null when it cannot be read.
    IBook* OpenBook(const std::string& file) {
        HostBookRecord book;
        std::string error;
        if (!HostDocumentFile::ReadBook(file, book, error)) {
            ADD_FAILURE() << error;
            return nullptr;
        }
        mHost->Documents().OpenBook(book);
        InterfacePtr<IBookUtils> utils(UtilsBoss::QueryUtils<IBookUtils>());
        return utils ? utils->GetCurrentBook(nullptr) : nullptr;
    }

    // Packages the book with its fonts list into `folder`; Fonts.txt's lines.
    static std::vector<std::string> PackageBook(IBook* book, const std::string& folder) {
        InterfacePtr<IBookPackageCommand> package(CreateObject<IBookPackageCommand>(0x13A10, 0x13A11));
        if (!package)
            return {"(no book package command)"};
        package->SetBook(book);
        package->SetDestination(IDFile(PMString(folder)));
        package->SetCopyFonts(true);
        EXPECT_EQ(package->Execute(), cSuccess);
        return Lines(ReadFile(folder + "/Fonts.txt"));
    }

    // The report's lines under "Fonts:".
    static std::vector<std::string> ReportFonts(const std::string& folder) {
        const std::string report = ReadFile(folder + "/Report.txt");
        const std::string::size_type start = report.find("\nFonts:\n");
        const std::string::size_type end = report.find("\n\n", start + 1);
        if (start == std::string::npos || end == std::string::npos)
            return {"(no fonts in the report)"};
        std::vector<std::string> fonts;
        for (const std::string& line : Lines(report.substr(start + 8, end - start - 8)))
            fonts.push_back(line.substr(line.rfind("  ", 0) == 0 ? 2 : 0));
        return fonts;
    }
};

// A document with or without a fonts list, with and without CJK text: its package names the
// fonts its PDF embeds, then the fonts it names that are missing (marked so or not installed).
TEST_F(HostPackageFontsTest, ThePackageNamesTheFontsThePdfEmbedsAndThoseTheDocumentNamesAsMissing) {
    // A font the machine does not have is missing as much as one the document marks so.
    std::vector<std::string> manyMissing{"Frutiger (missing)"};
    if (poppler::Run("fc-list 'IPAGothic' family").empty())
        manyMissing.insert(manyMissing.begin(), "IPAGothic (missing)");
    const struct {
        const char* name;
        const char* fonts;
        const char* text;
        // How many fonts the PDF embeds, -1 for as many as this machine's fonts need.
        int drawn;
        std::vector<std::string> missing;
    } cases[] = {
        {"NoFontsList", "", R"("Latin text")", 1, {}},
        {"Cjk", "", R"("Latin text", "and \u65E5\u672C\u8A9E")", 2, {}},
        {"NamedMissing", R"(, "fonts": [{"name": "Minion Pro", "missing": true}, {"name": "DejaVu Serif"}])",
         R"("Serif text \u65E5\u672C")", 2, {"Minion Pro (missing)"}},
        {"NoText", R"(, "fonts": [{"name": "Gill", "missing": true}])", "", 0, {"Gill (missing)"}},
        // A text font that may be installed or not, and characters its fallbacks have.
        {"ManyScripts", R"(, "fonts": [{"name": "IPAGothic"}, {"name": "Frutiger", "missing": true}])",
         R"("\u03A9\u03BC\u03AD\u03B3\u03B1 \u0416\u0443\u043A \u4E2D\u6587\u6D4B\u8BD5",)"
         R"("\u0E01 \u05E9 \u0645 \u092A")",
         -1, manyMissing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string json = std::string(R"({"name": ")") + c.name + R"(.indd", "pages": [{"text": [)" + c.text +
                                 "]}]" + c.fonts + "}";
        InterfacePtr<IDocument> document = Open(Write(std::string(c.name) + ".json", json));
        ASSERT_TRUE(document);
        const std::string folder = mFolder / (std::string(c.name) + " Folder");
        const std::vector<std::string> listed = Package(document.get(), folder);
        const std::string pdf = mFolder / (std::string(c.name) + ".pdf");
        ASSERT_EQ(Export(document.get(), nullptr, pdf), cSuccess);
        const std::set<std::string> embedded = EmbeddedFamilies(pdf);
        if (c.drawn >= 0) {
            EXPECT_EQ(embedded.size(), static_cast<std::size_t>(c.drawn)) << poppler::Fonts(pdf);
        }
        const long drawn = static_cast<long>(embedded.size());
        ASSERT_EQ(listed.size(), embedded.size() + c.missing.size()) << ReadFile(folder + "/Fonts.txt");
        EXPECT_EQ(std::set<std::string>(listed.begin(), listed.begin() + drawn), embedded)
            << ReadFile(folder + "/Fonts.txt") << poppler::Fonts(pdf);
        EXPECT_EQ(std::vector<std::string>(listed.begin() + drawn, listed.end()), c.missing);
        EXPECT_EQ(ReportFonts(folder), listed);
    }
}

// A book's package names the fonts of all its chapters, as the book's PDF of all of them embeds.
TEST_F(HostPackageFontsTest, ABookPackageNamesTheFontsOfEveryChapter) {
    Write("one.json", R"({"name": "one.indd", "pages": [{"text": ["Latin"]}]})");
    Write("two.json", R"({"name": "two.indd", "pages": [{"text": ["\u4E2D\u6587"]}],
                          "fonts": [{"name": "Gill", "missing": true}]})");
    IBook* book = OpenBook(
        Write("Catalogue.indb", R"({"name": "Catalogue.indb", "chapters": ["one.json", "two.json"]})"));
    ASSERT_TRUE(book);
    const std::string folder = mFolder / "Catalogue Folder";
    const std::vector<std::string> listed = PackageBook(book, folder);
    // The chapters' PDFs, one after the other, embed what the book's does.
    std::set<std::string> embedded;
    for (const char* chapter : {"one", "two"}) {
        InterfacePtr<IDocument> document = Open(mFolder / (std::string(chapter) + ".json"));
        ASSERT_TRUE(document);
        const std::string pdf = mFolder / (std::string(chapter) + ".pdf");
        ASSERT_EQ(Export(document.get(), nullptr, pdf), cSuccess);
        const std::set<std::string> families = EmbeddedFamilies(pdf);
        embedded.insert(families.begin(), families.end());
    }
    ASSERT_EQ(listed.size(), embedded.size() + 1) << ReadFile(folder + "/Fonts.txt");
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end() - 1), embedded);
    EXPECT_EQ(listed.back(), "Gill (missing)");
}

// A PDF of every page of a document names the fonts its package lists and reports: the package
// sets none of the text again. A PDF of some of the pages does not, and the package of such a
// document still names the fonts of all its pages.
TEST_F(HostPackageFontsTest, AWholeDocumentsPdfGivesItsPackageItsFonts) {
    // The same text on pages of two heights: the taller one's PDF leaves its second page out.
    const auto json = [](const char* name, int height) {
        return std::string(R"({"name": ")") + name + R"(.indd", "pageSize": [300, )" + std::to_string(height) +
               R"(], "pages": [{"text": ["Whole export"]}, {"text": ["\u03A9\u03BC\u03AD\u03B3\u03B1",)" +
               R"( "\u65E5\u672C\u8A9E \u0416\u0443\u043A"]}]})";
    };
    InterfacePtr<IDocument> part = Open(Write("Part.json", json("Part", 500)));
    InterfacePtr<IDocument> whole = Open(Write("Whole.json", json("Whole", 400)));
    ASSERT_TRUE(part && whole);

    ASSERT_EQ(Export(part.get(), "1", mFolder / "Part.pdf"), cSuccess);
    std::size_t passes = HostPdfDocumentText::SettingPasses();
    const std::vector<std::string> partListed = Package(part.get(), mFolder / "Part Folder");
    EXPECT_EQ(HostPdfDocumentText::SettingPasses(), passes + 1);

    const std::string pdf = mFolder / "Whole.pdf";
    ASSERT_EQ(Export(whole.get(), nullptr, pdf), cSuccess);
    passes = HostPdfDocumentText::SettingPasses();
    const std::string folder = mFolder / "Whole Folder";
    const std::vector<std::string> listed = Package(whole.get(), folder);
    EXPECT_EQ(HostPdfDocumentText::SettingPasses(), passes);
    // The fonts, in the order the setting of the text names them.
    EXPECT_EQ(listed, partListed);
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), EmbeddedFamilies(pdf))
        << ReadFile(folder + "/Fonts.txt") << poppler::Fonts(pdf);
    EXPECT_EQ(ReportFonts(folder), listed);
}

// A book's PDF of all its chapters gives the book's package the fonts of each.
TEST_F(HostPackageFontsTest, ABooksPdfGivesItsPackageTheFontsOfEveryChapter) {
    Write("first.json", R"({"name": "first.indd", "pages": [{"text": ["Book chapter"]}]})");
    Write("second.json", R"({"name": "second.indd", "pages": [{"text": ["\u0416\u0443\u043A \u4E2D\u6587"]}]})");
    IBook* current =
        OpenBook(Write("Shelf.indb", R"({"name": "Shelf.indb", "chapters": ["first.json", "second.json"]})"));
    ASSERT_TRUE(current);
    InterfacePtr<IBookContentMgr> contents(current, IBookContentMgr::cDefaultIID);
    InterfacePtr<ICommand> exportBook(CmdUtils::CreateCommand(HostObjectClasses::cBookExportCommand));
    InterfacePtr<IBookExportData> data(exportBook.get(), IBookExportData::cDefaultIID);
    ASSERT_TRUE(contents && data);
    UIDList chapters(contents->GetDataBase());
    const std::string pdf = mFolder / "Shelf.pdf";
    data->SetBookFile(current->GetFile());
    data->SetContents(chapters, true);
    data->SetOutputFile(IDFile(PMString(pdf)), true);
    data->SetExportFormat(IBookExportData::cPDFFormat);
    data->SetUIFlags(0xFF);
    ASSERT_EQ(CmdUtils::ProcessCommand(exportBook.get()), cSuccess);

    const std::size_t passes = HostPdfDocumentText::SettingPasses();
    const std::string folder = mFolder / "Shelf Folder";
    const std::vector<std::string> listed = PackageBook(current, folder);
    EXPECT_EQ(HostPdfDocumentText::SettingPasses(), passes);
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), EmbeddedFamilies(pdf))
        << ReadFile(folder + "/Fonts.txt") << poppler::Fonts(pdf);
}

}  // namespace
