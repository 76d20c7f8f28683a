/*
 * Tests for HostDocumentFile, which reads document and book records from JSON files, parses and
 * formats them as text, checks file names and layouts, and writes files whole. The fixture writes
 * each test's text into a scoped temporary folder and hands the path to ReadDocument or ReadBook.
 * ParseDocument takes the text and a name that prefixes its errors. Many tests check that a failed
 * read leaves the record as it was. They also check that a record formatted by FormatDocument and
 * parsed again comes back the same.
 */
#include "hostsdk/documents/HostDocumentFile.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "support/ScopedTempFolder.h"

namespace {

class HostDocumentFileTest : public ::testing::Test {
protected:
    // The ofstream is a temporary, so it is flushed and closed at the end of this statement,
    // before the path is returned and read; writing the same leaf again replaces the earlier text.
    std::string Write(const std::string& leaf, const std::string& text) {
        std::ofstream(mFolder / leaf) << text;
        return mFolder / leaf;
    }
    ScopedTempFolder mFolder;
};

// The unknown "layers" key is skipped without error, and a document without "modified" reads as
// unmodified.
TEST_F(HostDocumentFileTest, ReadsDocumentsAndIgnoresKeysItDoesNotKnow) {
    HostDocumentRecord document;
    std::string error;
    ASSERT_TRUE(HostDocumentFile::ReadDocument(
        Write("a.json", R"({"name": "Brochure.indd", "saved": true, "path": "/x/Brochure.indd", "layers": [1, 2]})"),
        document, error))
        << error;
    EXPECT_EQ(document.name, "Brochure.indd");
    EXPECT_TRUE(document.saved);
    EXPECT_EQ(document.path, "/x/Brochure.indd");
    EXPECT_FALSE(document.modified);
    // Reading a second file into the same record resets what it leaves out: saved and path from
    // Brochure.indd do not carry over.
    ASSERT_TRUE(HostDocumentFile::ReadDocument(Write("b.json", R"({"name": "Untitled-1"})"), document, error));
    EXPECT_FALSE(document.saved);
    EXPECT_TRUE(document.path.empty());
    EXPECT_FALSE(document.modified);
}

// "modified" survives a FormatDocument and ParseDocument round trip, and is written only when
// true, so a false value leaves no key at all.
TEST_F(HostDocumentFileTest, ASavedDocumentMayHaveUnsavedChangesWhichAreWrittenOnlyWhenSet) {
    HostDocumentRecord document;
    std::string error;
    ASSERT_TRUE(HostDocumentFile::ParseDocument(R"({"name": "A", "saved": true, "path": "/x/A.indd", "modified": true})",
                                                "a", document, error))
        << error;
    EXPECT_TRUE(document.modified);
    HostDocumentRecord again;
    std::string const text = HostDocumentFile::FormatDocument(document);
    ASSERT_TRUE(HostDocumentFile::ParseDocument(text, "again", again, error)) << error;
    EXPECT_TRUE(again.modified);
    document.modified = false;
    EXPECT_EQ(std::string::npos, HostDocumentFile::FormatDocument(document).find("modified"));
}

// Every case rewrites bad.json and reads it into a record named "kept". The error must begin with
// the file's path and hold the case's sentence, and the name must still be "kept", so the record
// is only filled once the whole text is valid.
TEST_F(HostDocumentFileTest, BadDocumentsNameTheFileAndLeaveTheRecord) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"", "is not JSON (line 1, column 1)"},
        {"{\"name\": \"A\",\n \"saved\": tru}", "is not JSON (line 2"},
        {"[1]", "is not a JSON object"},
        {R"({"saved": false})", "\"name\" must be a text that is not empty"},
        {R"({"name": ""})", "\"name\" must be a text that is not empty"},
        {R"({"name": 3})", "\"name\" must be a text that is not empty"},
        {R"({"name": "A", "saved": "yes"})", "\"saved\" must be true or false"},
        {R"({"name": "A", "saved": true})", "a saved document needs a \"path\""},
        {R"({"name": "A", "path": "/x/A.indd"})", "an untitled document has no \"path\""},
        {R"({"name": "A", "saved": true, "path": 1})", "\"path\" must be a text that is not empty"},
        {R"({"name": "A", "saved": true, "path": "/x/A.indd", "modified": 1})", "\"modified\" must be true or false"},
        {R"({"name": "A", "modified": true})", "an untitled document cannot be \"modified\""},
        // An untitled document is saved under its name: one that is a path would leave the folder.
        {R"({"name": "../escaped"})", "\"name\" is not a file name: \"../escaped\" holds a \"/\""},
        {R"({"name": "Reports/A.indd", "saved": true, "path": "/x/A.indd"})", "\"Reports/A.indd\" holds a \"/\""},
        {R"({"name": "/"})", "\"/\" holds a \"/\""},
        {R"({"name": ".."})", "\"name\" is not a file name: \"..\" names a folder"},
        {R"({"name": "."})", "\"name\" is not a file name: \".\" names a folder"},
        {R"({"name": "A\u0000/../B"})", "\"name\" is not a file name: it holds the character U+0000"},
    };
    for (const Case& c : cases) {
        HostDocumentRecord document;
        document.name = "kept";
        std::string error;
        const std::string file = Write("bad.json", c.text);
        EXPECT_FALSE(HostDocumentFile::ReadDocument(file, document, error)) << c.text;
        EXPECT_EQ(error.rfind(file + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave " << error;
        EXPECT_EQ(document.name, "kept");
    }
}

// Only "/", U+0000 and exactly "." or ".." are refused. Here "back\\\\slash" in the source is
// back\\slash in the JSON, which decodes to one backslash, and it passes. FileNameFault returns an
// empty text for a name it accepts.
TEST_F(HostDocumentFileTest, NamesThatOnlyLookLikePathsAreFileNames) {
    for (const char* name : {"...", "..indd", ".hidden", "a..b", "back\\\\slash", "Mein Buch.indd", "Untitled-1"}) {
        HostDocumentRecord document;
        std::string error;
        EXPECT_TRUE(HostDocumentFile::ParseDocument(std::string(R"({"name": ")") + name + "\"}", "a", document, error))
            << name << ": " << error;
        EXPECT_EQ(HostDocumentFile::FileNameFault(document.name), "") << name;
    }
}

// 1 << 20 is 1048576 pad bytes, so with the braces and keys the file is over 1 MiB and is refused
// before parsing.
TEST_F(HostDocumentFileTest, ALargeOrMissingFileIsAnError) {
    HostDocumentRecord document;
    std::string error;
    EXPECT_FALSE(HostDocumentFile::ReadDocument(mFolder / "absent.json", document, error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
    const std::string large = "{\"name\": \"A\", \"pad\": \"" + std::string(1 << 20, 'x') + "\"}";
    EXPECT_FALSE(HostDocumentFile::ReadDocument(Write("large.json", large), document, error));
    EXPECT_NE(error.find("larger than 1 MiB"), std::string::npos) << error;
    // A pipe has no size to go by: it is read to its end, and only up to the limit. The writer
    // of the large one finds the pipe closed before its end.
    const std::string pipe = mFolder / "pipe.json";
    // A FIFO reports no size, so the limit must be kept while reading rather than taken from the
    // file's size.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    struct sigaction ignore {}, before {};
    ignore.sa_handler = SIG_IGN;
    // With SIGPIPE ignored, the writer of the oversized text gets a write error when the reader
    // closes early, instead of the signal ending the test process; the old handler is restored
    // afterwards.
    sigaction(SIGPIPE, &ignore, &before);
    for (const std::string& text : {std::string("{\"name\": \"Piped.indd\"}"), large + large}) {
        // Opening a FIFO blocks until the other end opens too, so the writer runs on its own
        // thread while this thread reads, and is joined only after the read returns.
        std::thread writer([&] { std::ofstream(pipe) << text; });
        const bool read = HostDocumentFile::ReadDocument(pipe, document, error);
        writer.join();
        // The small text is 22 bytes and large + large is over 2 MiB, so size < 100 picks out the
        // one case expected to succeed.
        EXPECT_EQ(read, text.size() < 100) << error;
    }
    sigaction(SIGPIPE, &before, nullptr);
    // The oversized second read failed and left the record alone, so the name from the first,
    // piped read remains, and the error holds the size limit.
    EXPECT_EQ(document.name, "Piped.indd");
    EXPECT_NE(error.find("larger than 1 MiB"), std::string::npos) << error;
}

// One number for "bleed" sets all four edges to 9; a "slug" object sets only the keys it gives,
// with 0 for the rest, as {18, 0, 0, 6} shows.
TEST_F(HostDocumentFileTest, ReadsPagesSectionsBleedSlugAndFonts) {
    HostDocumentRecord document;
    std::string error;
    ASSERT_TRUE(HostDocumentFile::ReadDocument(Write("a.json", R"({"name": "A", "pageSize": [595.5, 842],
        "bleed": 9, "slug": {"top": 18, "outside": 6},
        "pages": [{"text": ["One", "Two"], "rectangle": [1, 2, 3, 4]}, {"rectangle": [-432, -9, 14400, 0]},
                  {"frame": [300, 40, 200.5, 700]}],
        "sections": [{"page": 2, "prefix": "B", "start": 5}, {"page": 3}],
        "fonts": [{"name": "DejaVu Sans"}, {"name": "Minion Pro", "missing": true}]})"),
                                               document, error))
        << error;
    EXPECT_EQ(document.pageWidth, 595.5);
    EXPECT_EQ(document.bleed, (HostEdges{9, 9, 9, 9}));
    EXPECT_EQ(document.slug, (HostEdges{18, 0, 0, 6}));
    ASSERT_EQ(document.pages.size(), 3u);
    EXPECT_EQ(document.pages[0].text, (std::vector<std::string>{"One", "Two"}));
    EXPECT_TRUE(document.pages[0].hasRectangle);
    EXPECT_EQ(document.pages[0].rectangle[3], 4);
    // Artwork may start in the bleed, up to the largest bleed before the page's edge.
    EXPECT_TRUE(document.pages[1].hasRectangle);
    EXPECT_EQ(document.pages[1].rectangle[0], -432);
    EXPECT_EQ(document.pages[1].rectangle[1], -9);
    // A page with only a "frame" has no rectangle, so hasRectangle tells a missing rectangle from
    // one at the origin.
    EXPECT_FALSE(document.pages[2].hasRectangle);
    // A page's own frame, or the page within 36 points; a page too small for that margin on
    // one axis gives its text the whole page that way.
    double frame[4];
    document.pages[2].TextFrame(document.pageWidth, document.pageHeight, frame);
    EXPECT_EQ((std::vector<double>(frame, frame + 4)), (std::vector<double>{300, 40, 200.5, 700}));
    // Page 0 has no frame, so it gets the 595.5 by 842 page inset by 36 on each side: x 36, y 36,
    // width 595.5 - 72 = 523.5, height 842 - 72 = 770.
    document.pages[0].TextFrame(document.pageWidth, document.pageHeight, frame);
    EXPECT_EQ((std::vector<double>(frame, frame + 4)), (std::vector<double>{36, 36, 523.5, 770}));
    // On a 72 by 100 page, the width 72 - 72 = 0 leaves no room, so x is 0 and the width is the
    // whole 72. The height still fits: y 36, height 100 - 72 = 28.
    document.pages[0].TextFrame(72, 100, frame);
    EXPECT_EQ((std::vector<double>(frame, frame + 4)), (std::vector<double>{0, 36, 72, 28}));
    // Section "page" values are 1-based page numbers, and a section without "start" numbers from
    // 1.
    ASSERT_EQ(document.sections.size(), 2u);
    EXPECT_EQ(document.sections[0].prefix, "B");
    EXPECT_EQ(document.sections[0].start, 5);
    EXPECT_EQ(document.sections[1].start, 1);
    ASSERT_EQ(document.fonts.size(), 2u);
    EXPECT_TRUE(document.fonts[1].missing);
    // Written and read again, the record is the same.
    HostDocumentRecord again;
    ASSERT_TRUE(HostDocumentFile::ParseDocument(HostDocumentFile::FormatDocument(document), "again", again, error))
        << error;
    // Formatting the parsed copy and comparing the texts checks every written field at once,
    // including floats such as 595.5 and 200.5.
    EXPECT_EQ(HostDocumentFile::FormatDocument(again), HostDocumentFile::FormatDocument(document));
    // A document names one empty US Letter page unless it says otherwise; "pages": [] has none.
    ASSERT_TRUE(HostDocumentFile::ParseDocument(R"({"name": "B"})", "b", document, error));
    EXPECT_EQ(document.pages.size(), 1u);
    EXPECT_EQ(document.pageHeight, 792);
    ASSERT_TRUE(HostDocumentFile::ParseDocument(R"({"name": "B", "pages": []})", "b", document, error));
    EXPECT_TRUE(document.pages.empty());
}

// Rectangle x and y may go down to -432, but width and height must be at least 0. A section may
// not name a page beyond the document's pages, which is one page by default, nor name the same
// page twice. A prefix may not hold ":", which separates it from the number in page names such as
// "A:1".
TEST_F(HostDocumentFileTest, BadLayoutsAreErrors) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {R"({"name": "A", "pageSize": [100]})", "\"pageSize\" must be an array of a width and a height"},
        {R"({"name": "A", "pageSize": [0.5, 100]})", "at least 1 point"},
        {R"({"name": "A", "pageSize": [100, 1e9]})", "from 0 to 14400"},
        {R"({"name": "A", "bleed": -1})", "\"bleed\" must be a number of points"},
        {R"({"name": "A", "slug": {"top": "1"}})", "\"slug\" top must be a number"},
        {R"({"name": "A", "bleed": [1]})", "must be a number or an object"},
        {R"({"name": "A", "pages": [1]})", "array of page objects"},
        {R"({"name": "A", "pages": [{"text": "x"}]})", "\"text\" must be an array of texts"},
        {R"({"name": "A", "pages": [{"text": [1]}]})", "\"text\" must be an array of texts"},
        {R"({"name": "A", "pages": [{"rectangle": [1, 2, 3]}]})", "\"rectangle\" must be an array"},
        {R"({"name": "A", "pages": [{"rectangle": [-433, 0, 3, 4]}]})", "\"rectangle\" must be a number of points from -432 to 14400"},
        {R"({"name": "A", "pages": [{"rectangle": [0, 0, -1, 4]}]})", "\"rectangle\" must be a number of points from 0 to 14400"},
        {R"({"name": "A", "pages": [{"frame": [0, 0, 3, 14401]}]})", "\"frame\" must be a number of points from 0 to 14400"},
        {R"({"name": "A", "pages": [{"frame": {"x": 1}}]})", "\"frame\" must be an array of x, y, width and height"},
        {R"({"name": "A", "pages": [{"frame": [0, "1", 3, 4]}]})", "\"frame\" must be a number of points"},
        {R"({"name": "A", "sections": [{"page": 2}]})", "a section's \"page\""},
        {R"({"name": "A", "pages": [{}, {}], "sections": [{"page": 2}, {"page": 2}]})", "a section's \"page\""},
        {R"({"name": "A", "sections": [{"page": 1, "start": 0}]})", "\"start\" must be a whole number"},
        {R"({"name": "A", "sections": [{"page": 1, "prefix": "A:B"}]})", "cannot hold"},
        {R"({"name": "A", "fonts": [{"missing": true}]})", "each font needs a \"name\""},
        {R"({"name": "A", "fonts": [{"name": "F", "missing": 1}]})", "\"missing\" must be true or false"},
    };
    for (const Case& c : cases) {
        HostDocumentRecord document;
        std::string error;
        // Only a substring of the error is checked here, so each sentence may carry more detail
        // around it.
        EXPECT_FALSE(HostDocumentFile::ParseDocument(c.text, "bad", document, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave " << error;
    }
}

// "old" is replaced by "new" with nothing of the old text left. A path whose folder does not exist
// fails with "cannot be written".
TEST_F(HostDocumentFileTest, WritingReplacesTheFileWhole) {
    const std::string file = Write("w.json", "old");
    std::string error;
    ASSERT_TRUE(HostDocumentFile::WriteFile(file, "new", error)) << error;
    std::ifstream input(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(input), {}), "new");
    EXPECT_FALSE(HostDocumentFile::WriteFile(mFolder / "absent/w.json", "x", error));
    EXPECT_NE(error.find("cannot be written"), std::string::npos);
}

TEST_F(HostDocumentFileTest, BookChaptersAreFoundFromTheBooksFolder) {
    // The folder must exist first, because Write's ofstream creates no folders and would fail
    // without it.
    mkdir((mFolder / "books").c_str(), 0700);
    HostBookRecord book;
    std::string error;
    const std::string file =
        Write("books/b.json", R"({"name": "Catalogue.indb", "chapters": ["one.json", "../two.json", "/abs/three.json"],
                                  "selection": [2, 0]})");
    // Relative chapters are resolved from the book file's folder, with ".." folded away, while
    // absolute ones are kept as given. "selection" keeps the order it was written in, [2, 0].
    ASSERT_TRUE(HostDocumentFile::ReadBook(file, book, error)) << error;
    EXPECT_EQ(book.name, "Catalogue.indb");
    EXPECT_EQ(book.path, file);
    EXPECT_EQ(book.chapters,
              (std::vector<std::string>{mFolder / "books/one.json", mFolder / "two.json", "/abs/three.json"}));
    EXPECT_EQ(book.selection, (std::vector<int>{2, 0}));
    // Without "chapters" or "selection" both read as empty, even after the earlier book filled
    // them in the same record, and a "path" given in the file is kept as book.path.
    ASSERT_TRUE(HostDocumentFile::ReadBook(Write("c.json", R"({"name": "C", "path": "/x/C.indb"})"), book, error));
    EXPECT_EQ(book.path, "/x/C.indb");
    EXPECT_TRUE(book.chapters.empty());
    EXPECT_TRUE(book.selection.empty());
}

// A selection entry must be a whole number from 0 to one less than the number of chapters, and may
// appear once. So 1, -1, 0.5, 1e300, "0" and a repeated 0 are each refused against the one chapter
// here.
TEST_F(HostDocumentFileTest, BadBooksAreErrors) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {R"({"chapters": []})", "\"name\" must be a text"},
        {R"({"name": "B", "chapters": "a.json"})", "\"chapters\" must be an array of texts"},
        {R"({"name": "B", "chapters": ["a.json", ""]})", "\"chapters\" must be an array of texts that are not empty"},
        {R"({"name": "B", "chapters": ["a.json"], "selection": [1]})", "not the index of a chapter"},
        {R"({"name": "B", "chapters": ["a.json"], "selection": [-1]})", "not the index of a chapter"},
        {R"({"name": "B", "chapters": ["a.json"], "selection": [0.5]})", "not the index of a chapter"},
        {R"({"name": "B", "chapters": ["a.json"], "selection": [1e300]})", "not the index of a chapter"},
        {R"({"name": "B", "chapters": ["a.json"], "selection": ["0"]})", "not the index of a chapter"},
        {R"({"name": "B", "chapters": ["a.json"], "selection": [0, 0]})", "names chapter 0 twice"},
        {R"({"name": "B", "selection": 0})", "\"selection\" must be an array"},
        {R"({"name": "B", "modified": "no"})", "\"modified\" must be true or false"},
    };
    for (const Case& c : cases) {
        HostBookRecord book;
        std::string error;
        EXPECT_FALSE(HostDocumentFile::ReadBook(Write("bad.json", c.text), book, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave " << error;
    }
}

}  // namespace
