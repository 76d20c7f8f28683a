#include "hostsdk/files/HostDocumentFile.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>

#include <fstream>

#include "support/ScopedTempFolder.h"

namespace {

class HostDocumentFileTest : public ::testing::Test {
protected:
    std::string Write(const std::string& leaf, const std::string& text) {
        std::ofstream(mFolder / leaf) << text;
        return mFolder / leaf;
    }
    ScopedTempFolder mFolder;
};

TEST_F(HostDocumentFileTest, ReadsDocumentsAndIgnoresKeysItDoesNotKnow) {
    HostDocumentRecord document;
    std::string error;
    ASSERT_TRUE(HostDocumentFile::ReadDocument(
        Write("a.json", R"({"name": "Brochure.indd", "saved": true, "path": "a.json", "layers": [1, 2]})"),
        document, error))
        << error;
    EXPECT_EQ(document.name, "Brochure.indd");
    EXPECT_TRUE(document.saved);
    EXPECT_EQ(document.path, mFolder / "a.json");
    EXPECT_FALSE(document.modified);
    ASSERT_TRUE(HostDocumentFile::ReadDocument(Write("b.json", R"({"name": "Untitled-1"})"), document, error));
    EXPECT_FALSE(document.saved);
    EXPECT_TRUE(document.path.empty());
    EXPECT_FALSE(document.modified);
}

TEST_F(HostDocumentFileTest, ASavedDocumentMayHaveUnsavedChangesWhichAreWrittenOnlyWhenSet) {
    HostDocumentRecord document;
    std::string error;
    ASSERT_TRUE(HostDocumentFile::ParseDocument(R"({"name": "A", "saved": true, "path": "/x/A.indd", "modified": true})",
                                                "/x/A.indd", document, error))
        << error;
    EXPECT_TRUE(document.modified);
    HostDocumentRecord again;
    std::string const text = HostDocumentFile::FormatDocument(document);
    ASSERT_TRUE(HostDocumentFile::ParseDocument(text, "/x/A.indd", again, error)) << error;
    EXPECT_TRUE(again.modified);
    document.modified = false;
    EXPECT_EQ(std::string::npos, HostDocumentFile::FormatDocument(document).find("modified"));
}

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
        {R"({"name": "A", "saved": true, "path": "bad.json", "modified": 1})", "\"modified\" must be true or false"},
        // What a document holds never chooses another file: its copy and its saves are its own.
        {R"({"name": "A", "saved": true, "path": "/etc/passwd"})",
         "\"path\" names another file than this one: \"/etc/passwd\""},
        {R"({"name": "A", "saved": true, "path": "other.json"})", "\"path\" names another file than this one"},
        {R"({"name": "A", "saved": true, "path": "bad.json\u0000x"})", "\"path\" names another file than this one"},
        {R"({"name": "A", "modified": true})", "an untitled document cannot be \"modified\""},
        // An untitled document is saved under its name: one that is a path would leave the folder.
        {R"({"name": "../escaped"})", "\"name\" is not a file name: \"../escaped\" holds a \"/\""},
        {R"({"name": "Reports/A.indd", "saved": true, "path": "/x/A.indd"})", "\"Reports/A.indd\" holds a \"/\""},
        {R"({"name": "/"})", "\"/\" holds a \"/\""},
        {R"({"name": ".."})", "\"name\" is not a file name: \"..\" names a folder"},
        {R"({"name": "."})", "\"name\" is not a file name: \".\" names a folder"},
        {R"({"name": "A\u0000/../B"})", "\"name\" is not a file name: it holds the character U+0000"},
        // Blanks alone show as nothing, wherever the name is shown or saved.
        {R"({"name": "   "})", "\"name\" is not a file name: it is only white space"},
        {R"({"name": "\t\n", "saved": true, "path": "/x/A.indd"})", "\"name\" is not a file name: it is only white space"},
        {R"({"name": " \u00a0\u3000 "})", "\"name\" is not a file name: it is only white space"},
        // A book read as a document would be an untitled document of one empty page.
        {R"({"name": "Catalogue.indb", "chapters": ["a.json"]})", "is a book (it lists \"chapters\"), not a document"},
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

TEST_F(HostDocumentFileTest, NamesThatOnlyLookLikePathsAreFileNames) {
    for (const char* name : {"...", "..indd", ".hidden", "a..b", "back\\\\slash", "Mein Buch.indd", "Untitled-1", " A ", "\\t."}) {
        HostDocumentRecord document;
        std::string error;
        EXPECT_TRUE(HostDocumentFile::ParseDocument(std::string(R"({"name": ")") + name + "\"}", "a", document, error))
            << name << ": " << error;
        EXPECT_EQ(HostDocumentFile::FileNameFault(document.name), "") << name;
    }
}

TEST_F(HostDocumentFileTest, ALargeOrMissingFileIsAnError) {
    HostDocumentRecord document;
    std::string error;
    EXPECT_FALSE(HostDocumentFile::ReadDocument(mFolder / "absent.json", document, error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
    const std::string large = "{\"name\": \"A\", \"pad\": \"" + std::string(1 << 20, 'x') + "\"}";
    EXPECT_FALSE(HostDocumentFile::ReadDocument(Write("large.json", large), document, error));
    EXPECT_NE(error.find("larger than 1 MiB"), std::string::npos) << error;
}

// A document, book or chapter is read only when it is a regular file: anything else is refused at
// once, with what it is, without waiting for a writer of a pipe or reading a device on and on. A
// link to a file is read.
TEST_F(HostDocumentFileTest, WhatIsNotARegularFileIsRefusedAtOnceWithWhatItIs) {
    const std::string pipe = mFolder / "pipe.json";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_EQ(mkdir((mFolder / "folder.json").c_str(), 0700), 0);
    // A socket cannot be opened at all: it is still named for what it is.
    const std::string socketFile = mFolder / "socket.json";
    const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listening, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketFile.size(), sizeof address.sun_path);
    std::copy(socketFile.begin(), socketFile.end(), address.sun_path);
    ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const struct {
        std::string file;
        const char* kind;
    } cases[] = {{pipe, "a named pipe"},
                 {mFolder / "folder.json", "a folder"},
                 {"/dev/zero", "a device"},
                 {socketFile, "a socket"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        HostDocumentRecord document;
        HostBookRecord book;
        std::string error;
        EXPECT_FALSE(HostDocumentFile::ReadDocument(c.file, document, error));
        EXPECT_EQ(error, c.file + ": is not a regular file (" + c.kind + ")");
        EXPECT_FALSE(HostDocumentFile::ReadBook(c.file, book, error));
        EXPECT_EQ(error, c.file + ": is not a regular file (" + c.kind + ")");
    }
    // A book one of whose chapters is a pipe opens: the chapter is refused when it is read.
    HostBookRecord book;
    std::string error;
    ASSERT_TRUE(HostDocumentFile::ReadBook(Write("book.json", R"({"name": "B.indb", "chapters": ["pipe.json"]})"),
                                           book, error))
            << error;
    EXPECT_EQ(book.chapters, std::vector<std::string>{pipe});
    const std::string file = Write("file.json", R"({"name": "Linked.indd"})");
    ASSERT_EQ(symlink(file.c_str(), (mFolder / "link.json").c_str()), 0);
    HostDocumentRecord document;
    ASSERT_TRUE(HostDocumentFile::ReadDocument(mFolder / "link.json", document, error)) << error;
    EXPECT_EQ(document.name, "Linked.indd");
    close(listening);
}

// A file name is bytes: a document or book whose path is not UTF-8 is opened by those bytes (its
// chapters found from its folder's bytes), and a name the host shows escapes what is not UTF-8 as
// \xHH, never as U+FFFD, which would name another file.
TEST_F(HostDocumentFileTest, NamesThatAreNotUtf8AreOpenedByTheirBytesAndShownEscaped) {
    const std::string folder = mFolder / "caf\xE9";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string chapter = Write("caf\xE9/Cover.json", R"({"name": "Cover.indd", "saved": true, "path": "Cover.json"})");
    const std::string bookFile =
            Write("caf\xE9/book\xFF.json", R"({"name": "Caf.indb", "path": ".", "chapters": ["Cover.json"]})");
    HostBookRecord book;
    std::string error;
    EXPECT_FALSE(HostDocumentFile::ReadBook(bookFile, book, error));
    EXPECT_EQ(error, mFolder / "caf\\xE9/book\\xFF.json: \"path\" names another file than this one: \"" +
                             mFolder.Path() + "/caf\\xE9\"");
    Write("caf\xE9/book\xFF.json", R"({"name": "Caf.indb", "chapters": ["Cover.json"]})");
    ASSERT_TRUE(HostDocumentFile::ReadBook(bookFile, book, error)) << error;
    EXPECT_EQ(book.path, bookFile);
    EXPECT_EQ(book.chapters, std::vector<std::string>{chapter});
    HostDocumentRecord document;
    ASSERT_TRUE(HostDocumentFile::ReadDocument(book.chapters[0], document, error)) << error;
    EXPECT_EQ(document.path, chapter);
    ASSERT_TRUE(HostDocumentFile::ReadDocument(Write("u\xFF.json", R"({"name": "U"})"), document, error)) << error;
    EXPECT_EQ(document.name, "U");
    EXPECT_FALSE(HostDocumentFile::ReadDocument(mFolder / "caf\xE9/absent\xFE.json", document, error));
    EXPECT_EQ(error, mFolder / "caf\\xE9/absent\\xFE.json: cannot be read: No such file or directory");
}

// What the host makes of a file before it opens it: a document, a book, or the reason it would
// refuse it; for a book, also the first chapter its export could not read, named.
TEST_F(HostDocumentFileTest, ACheckSaysWhatAFileIsAndWhichChapterCannotBeRead) {
    Write("Cover.json", R"({"name": "Cover.indd"})");
    Write("Broken.json", "not JSON, which only the export reads");
    const std::string big = mFolder / "Big.json";
    ASSERT_EQ(truncate((std::ofstream(big), big.c_str()), off_t(2) << 30), 0);
    const struct {
        std::string file;
        bool opens;
        bool book;
        std::string unread;
        std::string error;
    } cases[] = {
            {mFolder / "Cover.json", true, false, "", ""},
            {Write("book.json", R"({"name": "B.indb", "chapters": ["Cover.json", "Broken.json"]})"), true, true, "", ""},
            {Write("big-book.json", R"({"name": "B.indb", "chapters": ["Cover.json", "Big.json", "Absent.json"]})"),
             false, true, big, big + ": is larger than 1 MiB"},
            {Write("gap.json", R"({"name": "B.indb", "chapters": ["Absent.json"]})"), false, true,
             mFolder / "Absent.json", mFolder / "Absent.json: cannot be read: No such file or directory"},
            {Write("bad.json", "[1]"), false, false, "", mFolder / "bad.json: is not a JSON object"},
            {big, false, false, "", big + ": is larger than 1 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        bool book = !c.book;
        std::string unread = "left";
        std::string error;
        EXPECT_EQ(HostDocumentFile::Check(c.file, book, unread, error), c.opens) << error;
        EXPECT_EQ(book, c.book);
        EXPECT_EQ(unread, c.unread);
        EXPECT_EQ(error, c.error);
    }
}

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
    EXPECT_FALSE(document.pages[2].hasRectangle);
    // A page's own frame, or the page within 36 points; a page too small for that margin on
    // one axis gives its text the whole page that way.
    double frame[4];
    document.pages[2].TextFrame(document.pageWidth, document.pageHeight, frame);
    EXPECT_EQ((std::vector<double>(frame, frame + 4)), (std::vector<double>{300, 40, 200.5, 700}));
    document.pages[0].TextFrame(document.pageWidth, document.pageHeight, frame);
    EXPECT_EQ((std::vector<double>(frame, frame + 4)), (std::vector<double>{36, 36, 523.5, 770}));
    document.pages[0].TextFrame(72, 100, frame);
    EXPECT_EQ((std::vector<double>(frame, frame + 4)), (std::vector<double>{0, 36, 72, 28}));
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
    EXPECT_EQ(HostDocumentFile::FormatDocument(again), HostDocumentFile::FormatDocument(document));
    // A document names one empty US Letter page unless it says otherwise; "pages": [] has none.
    ASSERT_TRUE(HostDocumentFile::ParseDocument(R"({"name": "B"})", "b", document, error));
    EXPECT_EQ(document.pages.size(), 1u);
    EXPECT_EQ(document.pageHeight, 792);
    ASSERT_TRUE(HostDocumentFile::ParseDocument(R"({"name": "B", "pages": []})", "b", document, error));
    EXPECT_TRUE(document.pages.empty());
}

TEST_F(HostDocumentFileTest, BadLayoutsAreErrors) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {R"({"name": "A", "pages": [1]})", "\"pages\" must be an array of at most 10000 page objects"},
        {R"({"name": "A", "pages": [{"text": "x"}]})", "\"text\" must be an array of texts"},
        {R"({"name": "A", "pages": [{"text": [1]}]})", "\"text\" must be an array of texts"},
        {R"({"name": "A", "sections": [{"page": 2}]})", "a section's \"page\""},
        {R"({"name": "A", "pages": [{}, {}], "sections": [{"page": 2}, {"page": 2}]})", "a section's \"page\""},
        {R"({"name": "A", "sections": [{"page": 1, "prefix": "A:B"}]})", "\"prefix\" must be a text without \":\""},
        {R"({"name": "A", "sections": [{"page": 1, "prefix": 1}]})", "\"prefix\" must be a text without \":\""},
        {R"({"name": "A", "fonts": [{"missing": true}]})", "each font needs a \"name\""},
        {R"({"name": "A", "fonts": [{"name": "F", "missing": 1}]})", "\"missing\" must be true or false"},
    };
    for (const Case& c : cases) {
        HostDocumentRecord document;
        std::string error;
        EXPECT_FALSE(HostDocumentFile::ParseDocument(c.text, "bad", document, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave " << error;
    }
}

// Each bounded key has one rule for its shape and its numbers, and one sentence, the same for
// every value that breaks it: too small, too large, of the wrong kind or of the wrong shape.
TEST_F(HostDocumentFileTest, EachBoundHasOneSentenceWhateverBreaksIt) {
    const std::string pageSize = "\"pageSize\" must be [width, height], each a number of points from 1 to 14400";
    const std::string bleed = "\"bleed\" must be a number of points from 0 to 432, or an object of such numbers for "
                              "\"top\", \"bottom\", \"inside\" and \"outside\"";
    const std::string slug = "\"slug\"" + bleed.substr(7);
    const std::string box = "\" must be [x, y, width, height] in points: x and y from -432 to 14400, width and height "
                            "from 0 to 14400";
    const std::string start = "a section's \"start\" must be a whole number from 1 to 1000000";
    std::string tooManyPages = "[{}";
    for (int i = 1; i < 10001; ++i)
        tooManyPages += ", {}";
    tooManyPages += "]";
    struct Rule {
        std::string key;
        std::vector<std::string> values;
        std::string sentence;
    };
    const Rule rules[] = {
        {"\"pageSize\": ", {"[0, 0]", "[-100, 200]", "[0.5, 100]", "[100, 14400.5]", "[100, 1e9]", "[100]", "[1, 2, 3]",
                            "[\"1\", 2]", "100", "{}"}, pageSize},
        {"\"bleed\": ", {"-1", "432.01", "\"9\"", "[1]", "true", "{\"top\": -1}", "{\"outside\": 433}", "{\"inside\": \"1\"}"},
         bleed},
        {"\"slug\": ", {"-0.5", "1e3", "{\"bottom\": null}"}, slug},
        {"\"pages\": [{\"rectangle\": ", {"[-433, 0, 3, 4]", "[0, 14401, 3, 4]", "[0, 0, -1, 4]", "[0, 0, 3, 14401]",
                                          "[1, 2, 3]", "{\"x\": 1}", "[0, \"1\", 3, 4]"},
         "a page's \"rectangle" + box},
        {"\"pages\": [{\"frame\": ", {"[0, 0, 3, 14401]", "[-500, 0, 3, 4]", "[0, 0, 3]"}, "a page's \"frame" + box},
        {"\"sections\": [{\"page\": 1, \"start\": ", {"0", "-3", "1.5", "1000001", "1e300", "\"2\""}, start},
        {"\"sections\": [{\"page\": 1, \"prefix\": ", {"1", "\"A:B\"", "\"A B\"", "[]"},
         "a section's \"prefix\" must be a text without \":\", \",\", \"-\", \"+\" or a blank"},
        {"\"pages\": ", {tooManyPages, "[1]", "[[]]", "{}", "\"x\""}, "\"pages\" must be an array of at most 10000 page objects"},
    };
    for (const Rule& rule : rules) {
        for (const std::string& value : rule.values) {
            const std::string close = rule.key.find('[') != std::string::npos ? "}]}" : "}";
            const std::string text = "{\"name\": \"A\", " + rule.key + value + close;
            HostDocumentRecord document;
            std::string error;
            EXPECT_FALSE(HostDocumentFile::ParseDocument(text, "bad", document, error)) << text;
            EXPECT_EQ(error, "bad: " + rule.sentence) << text;
        }
    }
    // The bounds themselves are in.
    HostDocumentRecord document;
    std::string error;
    EXPECT_TRUE(HostDocumentFile::ParseDocument(
        R"({"name": "A", "pageSize": [1, 14400], "bleed": {"top": 0, "outside": 432}, "slug": 432,
            "pages": [{"rectangle": [-432, 14400, 0, 14400]}], "sections": [{"page": 1, "start": 1000000}]})",
        "good", document, error))
        << error;
}

// What RFC 8259 does not allow is refused where it shows, though Qt's reader would take some of
// it (unknown escapes, control characters and lone surrogates in texts, "1." and ".5"); a
// byte-order mark before the text is skipped.
TEST_F(HostDocumentFileTest, WhatIsNotJsonIsRefusedWhereItShows) {
    struct Case {
        std::string value;  // of the key "v" on line 2, which begins in column 7
        const char* where;
        const char* reason;
    };
    const Case cases[] = {
        {R"("x\q")", "line 2, column 9", "\"\\q\" is no escape of JSON"},
        {"\"x\x01y\"", "line 2, column 9", "a text holds the control character U+0001 unescaped"},
        {"\"x\ty\"", "line 2, column 9", "a text holds the control character U+0009 unescaped"},
        {"\"x\ny\"", "line 2, column 9", "a text holds the control character U+000A unescaped"},
        {"\"x\x1fy\"", "line 2, column 9", "a text holds the control character U+001F unescaped"},
        {R"("\ud800")", "line 2, column 8", "a \"\\u\" escape is the first half of a character without its second"},
        {R"("\ud800\u0041")", "line 2, column 8", "the first half of a character without its second"},
        {R"("\udc00")", "line 2, column 8", "a \"\\u\" escape is the second half of a character without its first"},
        {R"("\u12")", "line 2, column 8", "a \"\\u\" escape needs four hexadecimal digits"},
        {"\"\xC3\"", "line 2, column 8", "a text holds bytes that are not UTF-8"},
        {"\"\xC0\x80\"", "line 2, column 8", "a text holds bytes that are not UTF-8"},
        {"\"\xED\xA0\x80\"", "line 2, column 8", "a text holds bytes that are not UTF-8"},
        {"\"\xF4\x90\x80\x80\"", "line 2, column 8", "a text holds bytes that are not UTF-8"},
        {"01", "line 2, column 7", "a number begins with a zero before another digit"},
        {"-01", "line 2, column 7", "a number begins with a zero before another digit"},
        {"1.", "line 2, column 7", "a number has no digits after its \".\""},
        {"1e", "line 2, column 7", "a number has no digits in its exponent"},
        {"-", "line 2, column 7", "a \"-\" has no digits after it"},
        {".5", "line 2, column 7", "a value is missing"},
        {"+1", "line 2, column 7", "a value is missing"},
        {"NaN", "line 2, column 7", "a value is missing"},
        {"Infinity", "line 2, column 7", "a value is missing"},
        {"'A'", "line 2, column 7", "a value is missing"},
        {"tru", "line 2, column 7", "a value is missing"},
        {"/* c */ 1", "line 2, column 7", "a value is missing"},
        {"0x10", "line 2, column 8", "a \",\" or \"}\" is missing"},
        {"1 // c", "line 2, column 9", "a \",\" or \"}\" is missing"},
        {"[1,]", "line 2, column 10", "a value is missing"},
        {"[1 2]", "line 2, column 10", "a \",\" or \"]\" is missing"},
        {R"({"a": 1,})", "line 2, column 15", "a name in double quotes is missing"},
        {"{a: 1}", "line 2, column 8", "a name in double quotes is missing"},
        {R"({"a" 1})", "line 2, column 12", "a \":\" is missing after the name"},
    };
    for (const Case& c : cases) {
        const std::string text = "{\"name\": \"A\",\n \"v\": " + c.value + "}";
        HostDocumentRecord document;
        std::string error;
        EXPECT_FALSE(HostDocumentFile::ParseDocument(text, "bad", document, error)) << c.value;
        EXPECT_EQ(error.rfind(std::string("bad: is not JSON (") + c.where + "): ", 0), 0u) << c.value << " gave " << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.value << " gave " << error;
    }
    const struct {
        std::string text;
        const char* error;
    } wholes[] = {
        {"", "is not JSON (line 1, column 1): a value is missing"},
        {" \n\t\r ", "is not JSON (line 2, column 4): a value is missing"},
        {"{\"name\": \"A\"} x", "is not JSON (line 1, column 15): there is more after the value"},
        {"{\"name\": \"A\"", "is not JSON (line 1, column 13): a \",\" or \"}\" is missing"},
        {"{\"name\": \"A", "is not JSON (line 1, column 12): a text has no closing quote"},
        {"{\"name\": \"A\\", "is not JSON (line 1, column 13): a text has no closing quote"},
        // One byte-order mark is skipped, not two; lines and columns count from after it.
        {"\xEF\xBB\xBF\xEF\xBB\xBF{}", "is not JSON (line 1, column 1): a value is missing"},
        {"\xEF\xBB\xBF{\"name\": \"x\\q\"}", "is not JSON (line 1, column 12): \"\\q\" is no escape of JSON"},
    };
    for (const auto& whole : wholes) {
        HostDocumentRecord document;
        std::string error;
        EXPECT_FALSE(HostDocumentFile::ParseDocument(whole.text, "bad", document, error)) << whole.text;
        EXPECT_EQ(error, std::string("bad: ") + whole.error) << whole.text;
    }
    // A book is read the same way.
    HostBookRecord book;
    std::string error;
    EXPECT_FALSE(HostDocumentFile::ParseBook(R"({"name": "B", "chapters": ["a\q.json"]})", "book", book, error));
    EXPECT_EQ(error, "book: is not JSON (line 1, column 30): \"\\q\" is no escape of JSON");
}

TEST_F(HostDocumentFileTest, JsonAsTheStandardWritesItIsRead) {
    HostDocumentRecord document;
    std::string error;
    // A byte-order mark, escapes of every kind, a character beyond U+FFFF as a pair of escapes and
    // as UTF-8, every kind of number and value, a control character escaped, and deep nesting in
    // a key the reader does not know.
    const std::string deep = std::string(500, '[') + std::string(500, ']');
    ASSERT_TRUE(HostDocumentFile::ParseDocument(
        "\xEF\xBB\xBF{\"name\": \"caf\\u00e9 \\ud83d\\ude00 \xF0\x9F\x98\x80 \\\"\\\\\\b\\f\\n\\r\\t\x7F\",\r\n"
        "\"x\": [-0, 0.5e-3, 1E+2, 2e5, true, false, null, {}, [], \"\\u0000\\u001F\\/\"], \"y\": " +
            deep + "}",
        "good", document, error))
        << error;
    EXPECT_EQ(document.name, "caf\xC3\xA9 \xF0\x9F\x98\x80 \xF0\x9F\x98\x80 \"\\\b\f\n\r\t\x7F");
    // Nesting deeper than the stack would take is refused, not followed down.
    const std::string deeper = std::string(400000, '[') + std::string(400000, ']');
    EXPECT_FALSE(HostDocumentFile::ParseDocument("{\"name\": \"A\", \"y\": " + deeper + "}", "deep", document, error));
    EXPECT_EQ(error.rfind("deep: is not JSON (line 1, column ", 0), 0u) << error;
}

// A name given twice in one object is refused where it shows the second time, at any depth and in
// documents and books alike: Qt's reader would keep the last value and lose the first unseen.
// Names are compared as the characters they stand for, not as written.
TEST_F(HostDocumentFileTest, ANameGivenTwiceInOneObjectIsRefusedWhereItShows) {
    struct Case {
        bool book;
        std::string text;
        const char* error;  // after the file's name; empty when the file is read
    };
    const Case cases[] = {
        {false, "{\"name\": \"x\", \"pages\": [{}, {}],\n \"pages\": [{\"text\": [\"only this\"]}]}",
         "is not JSON (line 2, column 2): the name \"pages\" is given twice in one object"},
        {true, R"({"name": "B", "chapters": ["a.json"], "chapters": ["b.json"]})",
         "is not JSON (line 1, column 39): the name \"chapters\" is given twice in one object"},
        {false, R"({"name": "x", "extra": [1], "extra": [2]})",
         "is not JSON (line 1, column 29): the name \"extra\" is given twice in one object"},
        // In a page, and in objects the reader does not know, however deep.
        {false, R"({"name": "x", "pages": [{"text": ["a"], "text": ["b"]}]})",
         "is not JSON (line 1, column 41): the name \"text\" is given twice in one object"},
        {false, R"({"name": "x", "v": [[{"w": {"y": 1, "y": 2}}]]})",
         "is not JSON (line 1, column 37): the name \"y\" is given twice in one object"},
        {true, R"({"name": "B", "v": {"w": 1}, "name": "C"})",
         "is not JSON (line 1, column 30): the name \"name\" is given twice in one object"},
        // The same name after unescaping, shown as written.
        {false, R"({"name": "x", "\u0061": 1, "a": 2})",
         "is not JSON (line 1, column 28): the name \"a\" is given twice in one object"},
        {false, R"({"name": "x", "\ud83d\ude00": 1, "\u00e9": 2, "😀": 3})",
         "is not JSON (line 1, column 47): the name \"😀\" is given twice in one object"},
        {false, R"({"name": "x", "\/\n": 1, "/\u000A": 2})",
         "is not JSON (line 1, column 26): the name \"/\\u000A\" is given twice in one object"},
        {false, R"({"name": "x", "\"": 1, "\u0022": 2})",
         "is not JSON (line 1, column 24): the name \"\\u0022\" is given twice in one object"},
        // A long name is cut in the message, before a whole character.
        {false, "{\"name\": \"x\", \"" + std::string(39, 'n') + "\xC3\xA9\": 1, \"" + std::string(39, 'n') +
                    "\xC3\xA9\": 2}",
         "is not JSON (line 1, column 63): the name \"nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn...\" is given twice "
         "in one object"},
        // The names of an object that has closed are forgotten; those of the objects around it are not.
        {false, R"({"name": "x", "v": {"y": 1}, "y": 2, "v": 3})",
         "is not JSON (line 1, column 38): the name \"v\" is given twice in one object"},
        // One name in two objects, a name and a text alike, names that differ only in case or by
        // an escaped character: all read.
        {false, R"({"name": "x", "pages": [{"text": ["a"]}, {"text": ["b"]}], "v": {"name": {"name": 1}}})", ""},
        {false, R"({"name": "x", "v": [{"a": 1}, {"a": 2}], "w": {"a": {"a": {}}, "b": {"a": []}}})", ""},
        {false, R"({"name": "x", "A": 1, "a": 2, "a ": 3, "\u00e9": 4, "e\u0301": 5, "name2": "name"})", ""},
        {true, R"({"name": "B", "chapters": ["a.json"], "v": {"chapters": ["b.json"]}})", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        bool read = false;
        if (c.book) {
            HostBookRecord book;
            read = HostDocumentFile::ParseBook(c.text, "file", book, error);
        } else {
            HostDocumentRecord document;
            read = HostDocumentFile::ParseDocument(c.text, "file", document, error);
        }
        EXPECT_EQ(read, *c.error == '\0') << error;
        if (*c.error != '\0') {
            EXPECT_EQ(error, std::string("file: ") + c.error);
        }
    }
    // The page list given first is not lost unseen: the document is not read at all.
    HostDocumentRecord document;
    document.name = "kept";
    std::string error;
    EXPECT_FALSE(HostDocumentFile::ReadDocument(
        Write("twice.json", R"({"name": "x", "pages": [{}, {}], "pages": [{"text": ["only this"]}]})"), document,
        error));
    EXPECT_EQ(error, mFolder / "twice.json" + ": is not JSON (line 1, column 34): the name \"pages\" is given twice "
                                              "in one object");
    EXPECT_EQ(document.name, "kept");
}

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
    mkdir((mFolder / "books").c_str(), 0700);
    HostBookRecord book;
    std::string error;
    const std::string file =
        Write("books/b.json", R"({"name": "Catalogue.indb", "chapters": ["one.json", "../two.json", "/abs/three.json"],
                                  "selection": [2, 0]})");
    ASSERT_TRUE(HostDocumentFile::ReadBook(file, book, error)) << error;
    EXPECT_EQ(book.name, "Catalogue.indb");
    EXPECT_EQ(book.path, file);
    EXPECT_EQ(book.chapters,
              (std::vector<std::string>{mFolder / "books/one.json", mFolder / "two.json", "/abs/three.json"}));
    EXPECT_EQ(book.selection, (std::vector<int>{2, 0}));
    ASSERT_TRUE(HostDocumentFile::ReadBook(Write("c.json", R"({"name": "C", "path": "c.json"})"), book, error));
    EXPECT_EQ(book.path, mFolder / "c.json");
    EXPECT_TRUE(book.chapters.empty());
    EXPECT_TRUE(book.selection.empty());
}

// A document's or book's "path" names its own file, however it is spelt (from the file's folder,
// absolute, through a link); one naming another file is refused, so what a file holds never
// chooses another file to copy or save over. Written out, the path is the file's name alone and
// the chapters are relative to the book: a copy elsewhere is its own document or book.
TEST_F(HostDocumentFileTest, APathNamesTheFileItselfAndIsWrittenWithoutTheMachinesFolders) {
    mkdir((mFolder / "docs").c_str(), 0700);
    mkdir((mFolder / "elsewhere").c_str(), 0700);
    ASSERT_EQ(symlink((mFolder / "docs").c_str(), (mFolder / "linked").c_str()), 0);
    Write("docs/other.json", "{}");
    const struct {
        std::string path;
        bool accepted;
    } cases[] = {
        {"a.json", true},
        {"./a.json", true},
        {"../docs/a.json", true},
        {mFolder / "docs/a.json", true},
        {mFolder / "linked/a.json", true},
        {"other.json", false},
        {"sub/a.json", false},
        {"/etc/passwd", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string file =
                Write("docs/a.json", R"({"name": "Alpha.indd", "saved": true, "path": ")" + c.path + "\"}");
        HostDocumentRecord document;
        std::string error;
        ASSERT_EQ(HostDocumentFile::ReadDocument(file, document, error), c.accepted) << error;
        // The same for a book in b.json.
        std::string bookPath = c.path;
        const std::size_t leaf = bookPath.find("a.json");
        if (leaf != std::string::npos)
            bookPath.replace(leaf, 6, "b.json");
        HostBookRecord read;
        std::string bookError;
        EXPECT_EQ(HostDocumentFile::ReadBook(Write("docs/b.json", R"({"name": "B.indb", "path": ")" + bookPath + "\"}"),
                                             read, bookError),
                  c.accepted)
                << bookError;
        if (!c.accepted) {
            EXPECT_NE(error.find("\"path\" names another file than this one"), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(document.path, file);
        const std::string text = HostDocumentFile::FormatDocument(document);
        EXPECT_EQ(text.find(mFolder.Path()), std::string::npos) << text;
        // A copy of the saved file elsewhere describes itself.
        const std::string copy = Write("elsewhere/a.json", text);
        HostDocumentRecord again;
        ASSERT_TRUE(HostDocumentFile::ReadDocument(copy, again, error)) << error;
        EXPECT_EQ(again.path, copy);
    }
    HostBookRecord book;
    std::string error;
    Write("docs/one.json", R"({"name": "One.indd"})");
    Write("two.json", R"({"name": "Two.indd"})");
    ASSERT_TRUE(HostDocumentFile::ReadBook(
        Write("docs/c.json", R"({"name": "C.indb", "chapters": ["one.json", "../two.json"]})"), book, error))
        << error;
    const std::string text = HostDocumentFile::FormatBook(book);
    EXPECT_EQ(text.find(mFolder.Path()), std::string::npos) << text;
    HostBookRecord again;
    ASSERT_TRUE(HostDocumentFile::ParseBook(text, book.path, again, error)) << error;
    EXPECT_EQ(again.path, book.path);
    EXPECT_EQ(again.chapters, book.chapters);
}

// A book's chapters are documents: a chapter that is a book, or the book itself by any path, is
// refused when the book is read, with the chapter named. One that cannot be read is left to the
// export that needs it.
TEST_F(HostDocumentFileTest, ABookWhoseChapterIsABookOrTheBookItselfIsRefused) {
    mkdir((mFolder / "sub").c_str(), 0700);
    Write("doc.json", R"({"name": "A.indd", "pages": [{}, {}]})");
    Write("inner.json", R"({"name": "Inner.indb", "chapters": ["doc.json"]})");
    ASSERT_EQ(symlink((mFolder / "linked.json").c_str(), (mFolder / "alias.json").c_str()), 0);
    struct Case {
        const char* leaf;
        const char* text;
        std::string error;  // empty when the book is read
    };
    const Case cases[] = {
        {"nested.json", R"({"name": "Nested.indb", "chapters": ["doc.json", "inner.json"]})",
         "chapter \"" + mFolder / "inner.json" + "\" is a book, not a document"},
        {"self.json", R"({"name": "Self.indb", "chapters": ["doc.json", "sub/../self.json"]})",
         "chapter \"" + mFolder / "self.json" + "\" is the book itself"},
        {"linked.json", R"({"name": "Linked.indb", "chapters": ["alias.json"]})",
         "chapter \"" + mFolder / "alias.json" + "\" is the book itself"},
        {"later.json", R"({"name": "Later.indb", "chapters": ["doc.json", "absent.json", "notjson.json"]})", ""},
    };
    Write("notjson.json", "{");
    for (const Case& c : cases) {
        const std::string file = Write(c.leaf, c.text);
        HostBookRecord book;
        book.name = "kept";
        std::string error;
        EXPECT_EQ(HostDocumentFile::ReadBook(file, book, error), c.error.empty()) << c.leaf << ": " << error;
        if (c.error.empty()) {
            EXPECT_EQ(book.chapters.size(), 3u);
            continue;
        }
        EXPECT_EQ(error, file + ": " + c.error);
        EXPECT_EQ(book.name, "kept");
    }
}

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

// A file copied under another name into another folder: its "path" is made to name the copy
// wherever it would not (the rest kept byte for byte), so that the copy reads as the document
// there; one that names the copy already, and what is no such file, stays as it is.
TEST_F(HostDocumentFileTest, ACopysPathNamesTheCopy) {
    ASSERT_EQ(mkdir((mFolder / "package").c_str(), 0755), 0);
    const struct {
        const char* what;
        std::string bytes;
        std::string copy;  // what the copy "Intro 2.json" holds; the bytes themselves when empty
    } cases[] = {
        {"its own name, another copy's", "{\"name\": \"Intro.indd\", \"saved\": true, \"path\": \"Intro.json\", \"x\": [1]}",
         "{\"name\": \"Intro.indd\", \"saved\": true, \"path\": \"Intro 2.json\", \"x\": [1]}"},
        {"an absolute path", "{\"path\" : \"/elsewhere/a/Intro.json\",\n \"name\": \"Intro.indd\", \"saved\": true}",
         "{\"path\" : \"Intro 2.json\",\n \"name\": \"Intro.indd\", \"saved\": true}"},
        {"the name escaped, after a byte-order mark",
         "\xEF\xBB\xBF{\"name\": \"Intro.indd\", \"saved\": true, \"p\\u0061th\": \"../a/Intro.json\", \"pages\": [{\"path\": 1}]}",
         "\xEF\xBB\xBF{\"name\": \"Intro.indd\", \"saved\": true, \"p\\u0061th\": \"Intro 2.json\", \"pages\": [{\"path\": 1}]}"},
        {"the copy's name already, spelt another way",
         "{\"name\": \"Intro.indd\", \"saved\": true, \"path\": \"./sub/../Intro 2.json\"}", ""},
        {"no JSON", "Intro, not JSON: \"path\": \"Intro.json\"", ""},
        {"no \"path\"", "{\"name\": \"Untitled\", \"pages\": [{\"text\": [\"path\"]}]}", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = c.bytes;
        const std::string change = HostDocumentFile::AsCopyNamed("Intro 2.json", bytes);
        EXPECT_EQ(c.copy.empty() ? c.bytes : c.copy, bytes);
        EXPECT_EQ(c.copy.empty() ? "" : "its \"path\" names this copy", change);
        if (c.copy.empty())
            continue;
        std::ofstream(mFolder / "package/Intro 2.json") << bytes;
        HostDocumentRecord read;
        std::string error;
        EXPECT_TRUE(HostDocumentFile::ReadDocument(mFolder / "package/Intro 2.json", read, error)) << error;
        EXPECT_EQ(mFolder / "package/Intro 2.json", read.path);
    }
}

// A book's copy lists its chapters by their copies' names, the rest kept; a list that names them
// so already stays as it is written.
TEST_F(HostDocumentFileTest, ABooksCopyListsItsChaptersCopies) {
    std::string bytes = "{\n  \"name\": \"Cat.indb\",\n  \"chapters\": [\"a/Intro.json\",\n \"/x/b/Intro.json\"],\n  \"modified\": false\n}";
    EXPECT_EQ("its chapters listed by their copies' names",
              HostDocumentFile::WithChapters({"Intro.json", "Intro \"2\".json"}, bytes));
    EXPECT_EQ("{\n  \"name\": \"Cat.indb\",\n  \"chapters\": [\"Intro.json\", \"Intro \\\"2\\\".json\"],\n  \"modified\": false\n}",
              bytes);
    const std::string listed = bytes;
    EXPECT_EQ("", HostDocumentFile::WithChapters({"Intro.json", "Intro \"2\".json"}, bytes));
    EXPECT_EQ(listed, bytes);
}

}  // namespace
