/*
 * Tests HostPdfObjects, which reads object dictionaries out of a PDF's bytes. Open starts from the
 * offset after startxref, reads that classic cross-reference table and follows each trailer's
 * /Prev to earlier tables. Dictionary then finds an object by number and generation and splits its
 * dictionary into entries in file order, and Value gives each value's text exactly as written.
 * Parameterised cases cover well-formed dictionaries and faulty files, each fault checked against
 * its error message; two further tests cover an appended update and reading references.
 */
#include "hostsdk/pdfbytes/HostPdfObjects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostsdk/pdfbytes/PdfBuilder.h"

namespace {

using pdfbuilder::Pdf;

// Object 3's dictionary as "key=value|...", or the error.
std::string Read(const std::string& pdf, HostPdfObjects::Id id = {3, 0}) {
    // Each call uses a new reader. The short-circuit means Dictionary only runs after Open has
    // succeeded, and `error` holds the message of whichever step failed.
    HostPdfObjects objects;
    HostPdfObjects::Entries entries;
    std::string error;
    if (!objects.Open(pdf.data(), pdf.size(), error) || !objects.Dictionary(id, entries, error))
        return "error: " + error;
    std::string text;
    // Value is asked of the same reader that produced the entries. For example, "<< /Type /Page
    // /Rotate -90 >>" gives "/Type=/Page|/Rotate=-90", and an empty dictionary gives "".
    for (const HostPdfObjects::Entry& entry : entries)
        text += (text.empty() ? "" : "|") + entry.key + "=" + objects.Value(entry);
    return text;
}

struct ReadCase {
    const char* name;
    std::string body;
    std::string entries;
};

class HostPdfObjectsReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(HostPdfObjectsReadTest, EachEntryIsReadWithItsValueAsItStands) {
    // Pdf writes the body as object 3, so Read's default id {3, 0} reads it.
    EXPECT_EQ(Read(Pdf({{3, GetParam().body}})), GetParam().entries);
}

// Values must come back byte for byte, including inner spacing and nested dictionaries. A ">>"
// inside a string or a comment must not end the dictionary.
const ReadCase cReadCases[] = {
    {"AsQPdfWriterWritesIt", "<<\n/Type /Page\n/Parent 2 0 R\n/MediaBox [0 0 612.000000 792.000000]\n>>",
     "/Type=/Page|/Parent=2 0 R|/MediaBox=[0 0 612.000000 792.000000]"},
    {"NestedValues", "<< /Resources << /Font << /F1 5 0 R >> /ProcSet [ /PDF [ /Text ] ] >> /Rotate -90 /U 1.5 >>",
     "/Resources=<< /Font << /F1 5 0 R >> /ProcSet [ /PDF [ /Text ] ] >>|/Rotate=-90|/U=1.5"},
    {"KeywordValues", "<< /Hidden true /Shown false /Tabs null >>", "/Hidden=true|/Shown=false|/Tabs=null"},
    {"StringsThatHoldTheDictionarysEnd", "<< /Title (a >> b \\) (c) ) /Id <0A1b > /Next /X >>",
     "/Title=(a >> b \\) (c) )|/Id=<0A1b >|/Next=/X"},
    {"CommentsAndNoSpaces", "<</Type/Page% >> is no end\n/Parent 2 0 R>>", "/Type=/Page|/Parent=2 0 R"},
    {"Empty", "<< >>", ""},
};

// The test name is the case's name, so each name must be unique and usable as a gtest name.
INSTANTIATE_TEST_SUITE_P(Dictionaries, HostPdfObjectsReadTest, ::testing::ValuesIn(cReadCases),
                         [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// The offset of the last table, as the file's end names it.
std::size_t LastTable(const std::string& pdf) { return std::stoul(pdf.substr(pdf.rfind("startxref") + 10)); }

// rfind replaces only the last occurrence, which in a file with an update is the newest trailer.
// If `what` is absent, the file comes back unchanged.
std::string Replaced(std::string pdf, const std::string& what, const std::string& with) {
    const std::string::size_type at = pdf.rfind(what);
    if (at != std::string::npos)
        pdf.replace(at, what.size(), with);
    return pdf;
}

// The file with `entries` added to its trailer.
std::string WithTrailer(const std::string& pdf, const std::string& entries) {
    // This depends on the builder's default trailer ending in "/Root 1 0 R >>". For example,
    // "/Prev 123" gives "/Root 1 0 R /Prev 123 >>".
    return Replaced(pdf, "/Root 1 0 R >>", "/Root 1 0 R " + entries + " >>");
}

struct FaultCase {
    const char* name;
    std::string pdf;
    HostPdfObjects::Id id;
    std::string error;
};

class HostPdfObjectsFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(HostPdfObjectsFaultTest, IsAnErrorThatSaysWhatIsWrong) {
    const std::string result = Read(GetParam().pdf, GetParam().id);
    // The check is a search, not an equality, so the message may carry more text after the
    // expected one.
    EXPECT_NE(result.find("error: " + GetParam().error), std::string::npos) << result;
}

std::vector<FaultCase> FaultCases() {
    // Objects 3, 4 and 5 are written, so the table runs from 0 to 5 with 1 and 2 free.
    const std::string sound = Pdf({{3, "<< /Type /Page >>"}, {4, "<< /Type /Page >>"}, {5, "<< >>"}});
    const std::string table = std::to_string(LastTable(sound));
    // Each table entry is 20 bytes: a 10-digit offset, a space, a 5-digit generation, a space, the
    // kind at index 17, a space and a newline. substr(0, 17) followed by "x \n" therefore swaps
    // only the kind.
    const std::string third = pdfbuilder::TableEntry(sound.find("3 0 obj"), 0, 'n');
    const std::string fourth = pdfbuilder::TableEntry(sound.find("4 0 obj"), 0, 'n');
    // One hundred nested arrays, which NestedTooDeep expects the reader to refuse.
    const std::string deep = "<< /A " + std::string(100, '[') + std::string(100, ']') + " >>";
    // A file whose end names a cross-reference stream, which an update of a classic table cannot follow.
    const std::string stream = "%PDF-1.5\n5 0 obj\n<< /Type /XRef /Size 6 >>\nstream\n\nendstream\nendobj\n"
                               "startxref\n9\n%%EOF\n";
    // In TablesInACircle, /Prev names the same table again. OtherGeneration, FreeObject and
    // BeyondTheTable all read `sound` unchanged, so the id alone causes each error: 3 has
    // generation 0, 2 is free, and 6 lies past /Size 6.
    return {
        {"Empty", "", {3, 0}, "the PDF has no cross-reference table at its end"},
        {"NoPdf", "%!PS-Adobe-3.0\n", {3, 0}, "the PDF has no cross-reference table at its end"},
        {"TableBeyondTheEnd", Replaced(sound, "startxref\n" + table, "startxref\n99999999"), {3, 0},
         "the PDF has no cross-reference table at its end"},
        {"CrossReferenceStream", stream, {3, 0}, "the PDF's cross-reference table at 9 cannot be read"},
        {"TableLongerThanTheFile", Replaced(sound, "xref\n0 6", "xref\n0 9999"), {3, 0},
         "the PDF's cross-reference table at " + table + " cannot be read"},
        {"EntryOfNoKind", Replaced(sound, third, third.substr(0, 17) + "x \n"), {3, 0},
         "the PDF's cross-reference table at " + table + " cannot be read"},
        {"TrailerCutShort", Replaced(sound, "/Root 1 0 R >>", "/Root 1 0 R"), {3, 0},
         "the PDF's cross-reference table at " + table + " cannot be read"},
        {"TablesInACircle", WithTrailer(sound, "/Prev " + table), {3, 0},
         "the PDF's cross-reference tables go round in a circle"},
        {"EarlierTableOutsideTheFile", WithTrailer(sound, "/Prev 99999999"), {3, 0},
         "the PDF's trailer names no earlier table it has: /Prev 99999999"},
        {"EntryOffItsObject", Replaced(sound, third, pdfbuilder::TableEntry(sound.find("3 0 obj") + 3, 0, 'n')),
         {3, 0}, "object 3 0 is not where the PDF's cross-reference table says"},
        {"EntryOfAnotherObject", Replaced(sound, third, fourth), {3, 0},
         "object 3 0 is not where the PDF's cross-reference table says"},
        {"OtherGeneration", sound, {3, 1}, "object 3 1 is not in the PDF's cross-reference table"},
        {"FreeObject", sound, {2, 0}, "object 2 0 is not in the PDF's cross-reference table"},
        {"BeyondTheTable", sound, {6, 0}, "object 6 0 is not in the PDF's cross-reference table"},
        {"StringNeverClosed", Pdf({{3, "<< /Title (never closed >>"}}), {3, 0},
         "object 3 0 is no dictionary that can be read"},
        {"NestedTooDeep", Pdf({{3, deep}}), {3, 0}, "object 3 0 is no dictionary that can be read"},
        {"NoDictionary", Pdf({{3, "[ 1 2 ]"}}), {3, 0}, "object 3 0 is no dictionary that can be read"},
        {"UnknownWord", Pdf({{3, "<< /A endobj >>"}}), {3, 0}, "object 3 0 is no dictionary that can be read"},
        {"KeyNoName", Pdf({{3, "<< 1 2 >>"}}), {3, 0}, "object 3 0 is no dictionary that can be read"},
    };
}

INSTANTIATE_TEST_SUITE_P(Faults, HostPdfObjectsFaultTest, ::testing::ValuesIn(FaultCases()),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// An update appended to the file: its table names the newer object, and the older tables the rest.
TEST(HostPdfObjectsTest, AnObjectsNewestEntryWinsAndTheLastTrailerIsTheOneRead) {
    // The original file holds object 3 and object 4; the update appends a new object 3 together
    // with a table and trailer of its own.
    const std::string original = Pdf({{3, "<< /Old true >>"}, {4, "<< /Kept true >>"}});
    const std::string update = "3 0 obj\n<< /New true >>\nendobj\n";
    // Offsets come from string sizes: the new object starts where the original ends, and the new
    // table starts right after the update.
    const std::size_t object = original.size();
    const std::size_t table = object + update.size();
    // The subsection "3 1" lists only object 3. The trailer's /Prev points back to the original
    // table, and startxref names the new one.
    const std::string pdf = original + update + "xref\n3 1\n" + pdfbuilder::TableEntry(object, 0, 'n') +
                            "trailer\n<< /Size 5 /Root 1 0 R /Prev " + std::to_string(LastTable(original)) +
                            " /Marked true >>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n";
    // Object 3 comes from the newest table.
    EXPECT_EQ(Read(pdf, {3, 0}), "/New=true");
    // Object 4 is found only by following /Prev into the original table.
    EXPECT_EQ(Read(pdf, {4, 0}), "/Kept=true");
    HostPdfObjects objects;
    std::string error;
    ASSERT_TRUE(objects.Open(pdf.data(), pdf.size(), error)) << error;
    EXPECT_EQ(objects.LastTable(), table);
    // Trailer returns the last trailer's entries, which is why /Marked is found there.
    EXPECT_NE(HostPdfObjects::Find(objects.Trailer(), "/Marked"), nullptr);
}

TEST(HostPdfObjectsTest, ReferencesAreALoneOneOrAnArrayOfThem) {
    // Object 4 is an array of references split across a newline.
    const std::string pdf = Pdf({{3, "<< /One 4 0 R /Many [ 4 0 R 5 2 R ] /None [ ] /Mixed [ 4 0 R 7 ] >>"},
                                 {4, "[ 3 0 R\n5 0 R ]"}});
    HostPdfObjects objects;
    HostPdfObjects::Entries entries;
    std::string error;
    ASSERT_TRUE(objects.Open(pdf.data(), pdf.size(), error) && objects.Dictionary({3, 0}, entries, error)) << error;
    const auto references = [&](const char* key) {
        std::vector<HostPdfObjects::Id> ids;
        // References fails unless the value is a single reference or an array made only of
        // references. An empty array succeeds and adds no ids.
        std::string text = objects.References(*HostPdfObjects::Find(entries, key), ids) ? "" : "none";
        for (const HostPdfObjects::Id& id : ids)
            text += (text.empty() ? "" : ",") + id.Text();
        return text;
    };
    EXPECT_EQ(references("/One"), "4 0");
    EXPECT_EQ(references("/Many"), "4 0,5 2");
    EXPECT_EQ(references("/None"), "");
    EXPECT_EQ(references("/Mixed"), "none");
    std::vector<HostPdfObjects::Id> ids;
    ASSERT_TRUE(objects.Array({4, 0}, ids, error)) << error;
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[1].Text(), "5 0");
    // Array fails on object 3 because it is a dictionary.
    EXPECT_FALSE(objects.Array({3, 0}, ids, error));
    EXPECT_EQ(error, "object 3 0 is no array of references");
}

}  // namespace
