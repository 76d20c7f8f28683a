/*
 * Tests stream sniffing: GetStreamType picks one kind from a stream's head, StreamIsOfType answers
 * for one kind that is asked for, EnsureNumberOfBytes tops up a head buffer, and two lookups name
 * each kind. TypeOf and IsOfType send every input through both a memory stream and a piecewise
 * stream, so the size of the reads cannot change an answer. The byte builders place headers, size
 * fields and directory entries exactly at the edge of a limit. Custom streams count the bytes
 * delivered or throw on a read, to check that sniffing works on a clone from its start, reads only
 * a bounded head and lets stream failures through. A comparison with libmagic runs only where
 * file(1) is installed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/bytes/GBuffer.h"
#include "core/streams/GMemoryInStream.h"
#include "core/support/GStreamSupport.h"
#include "core/text/encodings/GUTF8Encoding.h"
#include "services/files/GFileInStream.h"
#include "services/filetypes/GFileType.h"
#include "support/FoundationStartup.h"
#include "support/ScopedTempFolder.h"
#include "support/SniffSamples.h"
#include "support/SpawnedProgram.h"
#include "support/TestStreams.h"

namespace {

using Kind = GTypeEnums::Types;

// Spaces that push a header to a given offset; for example, Blanks(1019) makes "%PDF-" end at byte
// 1024.
std::string Blanks(std::size_t n) { return std::string(n, ' '); }

// Encodes the text as UTF-8 and turns it into a std::string that can be compared with a literal.
std::string Text(GString const& text) {
    GBuffer utf8 = text.GetBuffer(GUTF8Encoding::GetInstance());
    return TestText(utf8);
}

// The kind through a memory stream and through a stream delivering pieces of 1 to 7 bytes: the
// two must agree, whatever sizes the reads come in.
Kind TypeOf(std::string const& bytes) {
    GBuffer const data = TestBuffer(bytes);
    GMemoryInStream memory(data);
    Kind const kind = GStreamSupport::GetStreamType(memory);
    PiecewiseInStream pieces(bytes);
    EXPECT_EQ(GStreamSupport::GetStreamType(pieces), kind) << "read in pieces";
    return kind;
}

// Runs the same two-stream check as TypeOf, for one asked kind.
bool IsOfType(std::string const& bytes, Kind kind) {
    GBuffer const data = TestBuffer(bytes);
    GMemoryInStream memory(data);
    bool const is = GStreamSupport::StreamIsOfType(memory, kind);
    PiecewiseInStream pieces(bytes);
    EXPECT_EQ(GStreamSupport::StreamIsOfType(pieces, kind), is) << "read in pieces";
    return is;
}

// A four-byte big-endian field, used for the ICC and TTC size values.
std::string BE32(std::uint32_t v) {
    std::string s;
    sniff::PutBE32(s, v);
    return s;
}

// A four-byte little-endian field, used for the BMP file size.
std::string LE32(std::uint32_t v) {
    std::string s;
    sniff::PutLE32(s, v);
    return s;
}

// An sfnt whose table count is count, with the entries given and zeros after them up to length.
std::string SfntDirectory(std::string const& version, unsigned count,
                          std::vector<std::pair<std::size_t, std::string>> const& entries, std::size_t length) {
    // Layout: a 4-byte version and a 2-byte count, then six zero bytes to complete the 12-byte
    // header, and 16-byte entries from offset 12. Each tag goes at the start of its entry, and the
    // big-endian word at entry plus 8 is set to 16. Every entry must lie within length, since the
    // string is sized before the entries are written.
    std::string s = version;
    sniff::PutBE16(s, count);
    s.append(6, '\0');
    s.resize(length, '\0');
    for (auto const& [index, tag] : entries) {
        std::size_t const at = 12 + 16 * index;
        s.replace(at, 4, tag);
        sniff::SetBE32(s, at + 8, 16);
    }
    return s;
}

class StreamSniffer : public ::testing::Test {
protected:
    // The foundation is started before each test, because the sniffer runs on its types.
    void SetUp() override { StartFoundation(); }
};

// Every sample must be found as its own kind, and must also be confirmed when that kind is asked
// for.
TEST_F(StreamSniffer, EverySampleIsItsKind) {
    for (auto const& [bytes, kind] : sniff::AllSamples()) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        EXPECT_EQ(TypeOf(bytes), kind);
        EXPECT_TRUE(IsOfType(bytes, static_cast<Kind>(kind)));
    }
}

struct TypeCase {
    char const* name;
    std::string bytes;
    Kind expected;
};

// GetStreamType at the edges of each kind; the probe order decides between kinds that overlap.
TEST_F(StreamSniffer, TypeAtEachKindsBoundary) {
    // Appended to a font header, this line turns it away: an AdobeFont header then reads as plain
    // PostScript, and a FontType1 header after a 0x80 byte reads as nothing.
    std::string const cPlaceholder = "%This file serves as a place holder in the Windows font registry";
    TypeCase const cases[] = {
        {"empty", "", GTypeEnums::cEmpty},
        {"one blank", " ", GTypeEnums::cNotImplemented},
        {"PDF header alone", "%PDF-", GTypeEnums::cPDF},
        {"PDF without the hyphen", "%PDF1.4", GTypeEnums::cNotImplemented},
        {"PDF starting at 1019", Blanks(1019) + "%PDF-1.7\n", GTypeEnums::cPDF},
        {"PDF starting at 1020", Blanks(1020) + "%PDF-1.7\n", GTypeEnums::cNotImplemented},
        {"PostScript announcing PDF", "%!PS-Adobe-3.0 PDF\n", GTypeEnums::cPostScript},
        {"PostScript header ending at 4096", Blanks(4086) + "%!PS-Adobe", GTypeEnums::cPostScript},
        {"PostScript header ending at 4097", Blanks(4087) + "%!PS-Adobe", GTypeEnums::cNotImplemented},
        {"EPS with LF", "%!PS-Adobe-3.0 EPSF-3.0\n", GTypeEnums::cEPS},
        {"EPS with CR", "%!PS-Adobe-3.0 EPSF-3.0\r", GTypeEnums::cEPS},
        {"EPS header without a line end", "%!PS-Adobe-3.0 EPSF-3.0", GTypeEnums::cPostScript},
        {"EPSF on the next line", "%!PS-Adobe-3.0\nEPSF\n", GTypeEnums::cPostScript},
        {"CMap", "%!PS-Adobe-3.0 Resource-CMap\n", GTypeEnums::cCMap},
        {"CMap beats EPS", "%!PS-Adobe-3.0 EPSF-3.0 Resource-CMap\n", GTypeEnums::cCMap},
        {"Resource-CMap before the header", "Resource-CMap %!PS-Adobe-3.0\n", GTypeEnums::cPostScript},
        {"CMap header without the hyphen", "%!PS-Adobe Resource-CMap\n", GTypeEnums::cPostScript},
        {"MM Type 1 by FontType1", "%!FontType1-1.0 /BlendDesignPositions\n", GTypeEnums::cMMType1},
        {"MM Type 1 in a PFB", "\x80%!PS-AdobeFont-1.0 /BlendDesignPositions\n", GTypeEnums::cMMType1},
        {"Windows Type 1", "\x80\x01%!FontType1-1.0\n", GTypeEnums::cWinType1},
        {"PostScript Type 1", "%!FontType1-1.0\n", GTypeEnums::cPSType1},
        {"placeholder AdobeFont is PostScript", "%!PS-AdobeFont-1.0\n" + cPlaceholder, GTypeEnums::cPostScript},
        {"placeholder FontType1 is nothing", "\x80%!FontType1\n" + cPlaceholder, GTypeEnums::cNotImplemented},
        {"JPEG magic alone", "\xFF\xD8\xFF\xE0", GTypeEnums::cJPEG},
        {"JPEG end-of-image marker first", "\xFF\xD9\xFF\xE0", GTypeEnums::cNotImplemented},
        {"JPEG one byte short", "\xFF\xD8\xFF", GTypeEnums::cNotImplemented},
        {"Exif JPEG", "\xFF\xD8\xFF\xE1", GTypeEnums::cJPEG},
        {"GIF87a", "GIF87a", GTypeEnums::cGIF},
        {"GIF89a", "GIF89a", GTypeEnums::cGIF},
        {"GIF one byte short", "GIF89", GTypeEnums::cNotImplemented},
        {"GIF88a", "GIF88a", GTypeEnums::cNotImplemented},
        {"TIFF little-endian", std::string("II*\0", 4), GTypeEnums::cTIFF},
        {"TIFF big-endian", std::string("MM\0*", 4), GTypeEnums::cTIFF},
        {"TIFF one byte short", "II*", GTypeEnums::cNotImplemented},
        {"TIFF mixed order", std::string("MM*\0", 4), GTypeEnums::cNotImplemented},
        {"BMP of six bytes, any signature", "XY" + LE32(6), GTypeEnums::cBMP},
        {"BMP size off by one", "BM" + LE32(7), GTypeEnums::cNotImplemented},
        {"BMP of five bytes", "BM" + std::string("\x05\0\0", 3), GTypeEnums::cNotImplemented},
        {"ICC of 127 bytes", BE32(127) + std::string(123, 'x'), GTypeEnums::cICCProfile},
        {"ICC of 126 bytes", BE32(126) + std::string(122, 'x'), GTypeEnums::cNotImplemented},
        {"ICC size off by one", BE32(127) + std::string(124, 'x'), GTypeEnums::cNotImplemented},
        {"font metrics", "StartFontMetrics", GTypeEnums::cFontMetrics},
        {"font metrics one byte short", "StartFontMetric", GTypeEnums::cNotImplemented},
        {"XML", "<?xml ", GTypeEnums::cXML},
        {"XML without the blank", "<?xml", GTypeEnums::cNotImplemented},
        {"XML with a tab", "<?xml\t", GTypeEnums::cNotImplemented},
        {"XML in capitals", "<?XML ", GTypeEnums::cNotImplemented},
        {"TTC of 17 bytes", "ttcf" + BE32(0x10000) + BE32(16) + std::string(5, '\0'), GTypeEnums::cTrueTypeCollection},
        {"TTC of 16 bytes", "ttcf" + BE32(0x10000) + BE32(15) + std::string(4, '\0'), GTypeEnums::cNotImplemented},
        {"TTC value equal to the length", "ttcf" + BE32(0x10000) + BE32(17) + std::string(5, '\0'),
         GTypeEnums::cNotImplemented},
        {"Mac Type 1 of 17 bytes", "typ1" + std::string("\0\1", 2) + std::string(11, '\0'), GTypeEnums::cType1MacSFNT},
        {"Mac Type 1 directory as long as the file", "typ1" + std::string("\0\1", 2) + std::string(10, '\0'),
         GTypeEnums::cNotImplemented},
        {"Mac Type 1 without tables", "typ1" + std::string(13, '\0'), GTypeEnums::cNotImplemented},
    };
    // The limits these cases pin down: "%PDF-" must end within the first 1024 bytes, and
    // "%!PS-Adobe" within the first 4096. A BMP needs its little-endian size at offset 2 to equal
    // its length, and any two bytes may stand before it. An ICC profile needs its big-endian size
    // to equal its length, and at least 127. A TTC needs 17 bytes and a value at offset 8 below
    // the length.
    for (TypeCase const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TypeOf(c.bytes), c.expected);
        // Kinds up to cEmpty have no test of their own (see KindsWithoutATestAreNeverTrue), so
        // only real kinds are asked for.
        if (c.expected > GTypeEnums::cEmpty) {
            EXPECT_TRUE(IsOfType(c.bytes, c.expected));
        }
    }
}

TEST_F(StreamSniffer, FontsByTheirTables) {
    using sniff::CommonTables;
    using sniff::Sfnt;
    using sniff::With;
    std::string const v1("\0\1\0\0", 4);
    TypeCase const cases[] = {
        {"CFF with the six common tables", Sfnt("OTTO", With(CommonTables(), {"CFF ", "name"})), GTypeEnums::cOpenTypeCFF},
        {"CFF with glyf and loca too", Sfnt("OTTO", With(CommonTables(), {"CFF ", "glyf", "loca"})),
         GTypeEnums::cOpenTypeCFFTrueType},
        {"TrueType with eight tables", Sfnt(v1, With(CommonTables(), {"glyf", "loca"})), GTypeEnums::cTrueType},
        {"TrueType with CFF too", Sfnt(v1, With(CommonTables(), {"glyf", "loca", "CFF "})),
         GTypeEnums::cOpenTypeCFFTrueType},
        {"TrueType with seven tables", Sfnt(v1, With(CommonTables(), {"glyf"})), GTypeEnums::cNotImplemented},
        {"CFF with seven tables", Sfnt("OTTO", With(CommonTables(), {"CFF "})), GTypeEnums::cNotImplemented},
        {"CFF flavour without CFF", Sfnt("OTTO", With(CommonTables(), {"glyf", "loca"})), GTypeEnums::cNotImplemented},
        {"TrueType without loca", Sfnt(v1, With(CommonTables(), {"glyf", "CFF "})), GTypeEnums::cNotImplemented},
        {"unknown flavour", Sfnt("wOFF", With(CommonTables(), {"glyf", "loca"})), GTypeEnums::cNotImplemented},
        {"head at the length", Sfnt(v1, With(CommonTables(), {"glyf", "loca"}), "head"), GTypeEnums::cNotImplemented},
        {"CFF at the length", Sfnt("OTTO", With(CommonTables(), {"CFF ", "name"}), "CFF "), GTypeEnums::cNotImplemented},
        {"CFF at the length beside glyf", Sfnt(v1, With(CommonTables(), {"glyf", "loca", "CFF "}), "CFF "),
         GTypeEnums::cTrueType},
        {"Mac TrueType", Sfnt("true", With(CommonTables(), {"glyf", "loca", "name"})), GTypeEnums::cMacTrueType},
        {"Mac TrueType without name", Sfnt("true", With(CommonTables(), {"glyf", "loca", "kern"})),
         GTypeEnums::cNotImplemented},
        {"Mac TrueType with eight tables", Sfnt("true", With(CommonTables(), {"glyf", "loca"})),
         GTypeEnums::cNotImplemented},
        {"Mac TrueType name at the length", Sfnt("true", With(CommonTables(), {"glyf", "loca", "name"}), "name"),
         GTypeEnums::cNotImplemented},
    };
    for (TypeCase const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TypeOf(c.bytes), c.expected);
    }
}

TEST_F(StreamSniffer, OpenTypeKindsAnswerOnlyForThemselves) {
    struct Case {
        std::string bytes;
        Kind found;
    } const cases[] = {
        {sniff::OpenTypeCFFFont(), GTypeEnums::cOpenTypeCFF},
        {sniff::TrueTypeFont(), GTypeEnums::cTrueType},
        {sniff::OpenTypeBothFont(), GTypeEnums::cOpenTypeCFFTrueType},
    };
    // A font with both CFF and glyf outlines answers only as the combined kind, not as CFF or
    // TrueType, and neither of the single kinds answers as the combined one.
    for (Case const& c : cases)
        for (Kind asked : {GTypeEnums::cOpenTypeCFF, GTypeEnums::cTrueType, GTypeEnums::cOpenTypeCFFTrueType})
            EXPECT_EQ(IsOfType(c.bytes, asked), asked == c.found) << c.found << " asked " << asked;
}

TEST_F(StreamSniffer, KindsWithoutATestAreNeverTrue) {
    // The kinds -1, 0, 1, 22 and 1000 must be false even for empty input, one blank or a valid
    // PDF.
    for (int kind : {-1, 0, 1, 22, 1000})
        for (std::string const& bytes : {std::string(), sniff::PDF(), std::string(" ")})
            EXPECT_FALSE(IsOfType(bytes, static_cast<Kind>(kind))) << kind;
}

// Directory entries past the first 4,096 bytes are not read: tables listed only there are absent,
// however large the count and the file.
TEST_F(StreamSniffer, TableEntriesPastTheHeadAreAbsent) {
    std::vector<std::string> const tags = sniff::With(sniff::CommonTables(), {"CFF ", "name"});
    auto font = [&](std::size_t first) {
        std::vector<std::pair<std::size_t, std::string>> entries;
        for (std::size_t i = 0; i < tags.size(); ++i)
            entries.emplace_back(first + i, tags[i]);
        // A count of 0xFFFF needs a directory of 12 + 16 × 65535 = 1,048,572 bytes. The length of
        // 1,048,573 is one byte beyond that, so the count alone passes.
        return SfntDirectory("OTTO", 0xFFFF, entries, 16 * 0xFFFF + 13);
    };
    // The seven tables needed; the last entry wholly inside the head is index 254 (4,076 to 4,092).
    EXPECT_EQ(TypeOf(font(248)), GTypeEnums::cOpenTypeCFF);
    EXPECT_EQ(TypeOf(font(249)), GTypeEnums::cNotImplemented);
    // A count whose directory reaches the length is refused before any entry is read.
    std::string tooShort = font(0);
    // Cut to 1,048,560 bytes, the directory claimed by the count no longer fits.
    tooShort.resize(16 * 0xFFFF);
    EXPECT_EQ(TypeOf(tooShort), GTypeEnums::cNotImplemented);
}

TEST_F(StreamSniffer, DOSEPSReadsThePostScriptSection) {
    std::string const eps = sniff::DOSEPS();
    auto withOffset = [&](std::uint32_t offset) {
        std::string s = eps;
        // The little-endian word at byte 4 of the DOS EPS header gives the offset of the
        // PostScript section.
        sniff::SetLE32(s, 4, offset);
        return s;
    };
    struct Case {
        char const* name;
        std::string bytes;
        bool isEPS;
    } const cases[] = {
        {"the sample", eps, true},
        {"offset at the length", withOffset(static_cast<std::uint32_t>(eps.size())), false},
        {"offset beyond the length", withOffset(0xFFFFFFFFu), false},
        {"offset to the last byte", withOffset(static_cast<std::uint32_t>(eps.size() - 1)), false},
        {"offset to the line end", withOffset(static_cast<std::uint32_t>(eps.find('\n'))), false},
        {"header of 8 bytes", eps.substr(0, 8), false},
        // With 9 bytes the offset is taken and points past the end.
        {"header of 9 bytes", eps.substr(0, 9), false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsOfType(c.bytes, GTypeEnums::cEPS), c.isEPS);
        // The PostScript section lies in the head: when it is not EPS there, it is PostScript.
        if (c.bytes.size() > 30) {
            EXPECT_EQ(TypeOf(c.bytes), c.isEPS ? GTypeEnums::cEPS : GTypeEnums::cPostScript);
        }
    }
    // PostScript far into the file: only the 4,096 bytes at the offset are read.
    std::string far = withOffset(100000).substr(0, 30);
    far.resize(100000, '\0');
    far += sniff::EPS();
    EXPECT_EQ(TypeOf(far), GTypeEnums::cEPS);
    // The offset stays at 100000, but the section starts at 104,096, so the 4096 bytes read from
    // the offset hold only zeros.
    std::string late = withOffset(100000).substr(0, 30);
    late.resize(100000 + 4096, '\0');
    late += sniff::EPS();
    EXPECT_EQ(TypeOf(late), GTypeEnums::cNotImplemented);
}

TEST_F(StreamSniffer, TruncatedSamplesAreConsistent) {
    for (auto const& [bytes, kind] : sniff::AllSamples()) {
        // Every prefix of every sample, the empty one included, is sniffed. Whatever kind a prefix
        // is reported as must be confirmed on the same stream, which shows that sniffing leaves
        // that stream usable.
        for (std::size_t n = 0; n <= bytes.size(); ++n) {
            std::string const prefix = bytes.substr(0, n);
            GBuffer const data = TestBuffer(prefix);
            GMemoryInStream in(data);
            Kind const found = GStreamSupport::GetStreamType(in);
            if (n == 0) {
                EXPECT_EQ(found, GTypeEnums::cEmpty);
            } else if (found != GTypeEnums::cNotImplemented) {
                EXPECT_TRUE(GStreamSupport::StreamIsOfType(in, found)) << kind << " cut at " << n;
            }
        }
    }
}

// Reads a fixed byte forever as far as asked, counting what Read delivered over all clones.
class CountingInStream : public GInStream {
public:
    // The counter is shared, so the clones that CreateClone makes add to the same total. Skip
    // moves the position without counting.
    CountingInStream(std::string bytes, std::shared_ptr<long long> delivered)
        : mBytes(std::move(bytes)), mDelivered(std::move(delivered)) {}
    CountingInStream(CountingInStream const&) = default;

    GInStream* CreateClone() const override { return new CountingInStream(*this); }
    int Read(GBuffer& out, int count) override {
        out.Clear();
        long long const left = static_cast<long long>(mBytes.size()) - mPos;
        int const n = static_cast<int>(std::min<long long>(count, left));
        // At the end, or when count is zero or below, the stream returns -1 with out left empty.
        if (n < 1)
            return -1;
        out.Set(reinterpret_cast<unsigned char const*>(mBytes.data()) + mPos, n);
        mPos += n;
        *mDelivered += n;
        return n;
    }
    long long Skip(long long count) override {
        long long const n = std::max<long long>(0, std::min<long long>(count, static_cast<long long>(mBytes.size()) - mPos));
        mPos += n;
        return n;
    }
    void Reset() override { mPos = 0; }

private:
    std::string mBytes;
    std::shared_ptr<long long> mDelivered;
    long long mPos = 0;
};

TEST_F(StreamSniffer, ReadsStayWithinTheHead) {
    struct Case {
        char const* name;
        std::string bytes;
        int kind;  // -1: GetStreamType
        long long most;
    } const cases[] = {
        {"probe of a large text", std::string(1 << 20, 'a'), -1, 4096},
        {"probe of a large JPEG", "\xFF\xD8\xFF\xE0" + std::string(1 << 20, 'a'), -1, 4096},
        {"JPEG test", "\xFF\xD8\xFF\xE0" + std::string(1 << 20, 'a'), GTypeEnums::cJPEG, 4},
        {"XML test", "<?xml " + std::string(1 << 20, 'a'), GTypeEnums::cXML, 6},
        {"BMP test", std::string(1 << 20, 'a'), GTypeEnums::cBMP, 6},
        {"PDF test", std::string(1 << 20, 'a'), GTypeEnums::cPDF, 1024},
        {"OpenType test", std::string(1 << 20, 'a'), GTypeEnums::cTrueType, 4096},
        {"DOS EPS probe", sniff::DOSEPS() + std::string(1 << 20, 'a'), -1, 4096 + 4096},
    };
    for (Case const& c : cases) {
        auto delivered = std::make_shared<long long>(0);
        CountingInStream in(c.bytes, delivered);
        if (c.kind < 0)
            GStreamSupport::GetStreamType(in);
        else
            GStreamSupport::StreamIsOfType(in, static_cast<Kind>(c.kind));
        EXPECT_LE(*delivered, c.most) << c.name;
    }
}

// The caller has already read "GIF", so a sniff that worked from the caller's position would miss
// the header.
TEST_F(StreamSniffer, CallersStreamKeepsItsPosition) {
    GBuffer const data = TestBuffer(sniff::GIF());
    GMemoryInStream in(data);
    GBuffer first;
    ASSERT_EQ(in.Read(first, 3), 3);
    // The clone is sniffed from the start, not from where the caller stands.
    EXPECT_EQ(GStreamSupport::GetStreamType(in), GTypeEnums::cGIF);
    EXPECT_TRUE(GStreamSupport::StreamIsOfType(in, GTypeEnums::cGIF));
    GBuffer next;
    ASSERT_EQ(in.Read(next, 3), 3);
    // Sniffing used a clone, so the caller's next read continues exactly after its first three
    // bytes.
    EXPECT_EQ(TestText(next), "89a");
}

// When the stream refuses to be cloned, no kind is found, and the caller's stream is neither read
// nor reset.
TEST_F(StreamSniffer, StreamThatCannotBeClonedIsNotTested) {
    PiecewiseInStream in(sniff::PDF());
    in.SetCloneable(false);
    EXPECT_EQ(GStreamSupport::GetStreamType(in), GTypeEnums::cNotImplemented);
    EXPECT_FALSE(GStreamSupport::StreamIsOfType(in, GTypeEnums::cPDF));
    EXPECT_EQ(in.Reads(), 0);
    EXPECT_EQ(in.Resets(), 0);
}

// Ten bytes to skip, none to read.
class FailingInStream : public GInStream {
public:
    GInStream* CreateClone() const override { return new FailingInStream; }
    int Read(GBuffer&, int) override { throw std::runtime_error("unreadable"); }
    long long Skip(long long count) override {
        long long const n = std::max(0LL, std::min(count, mLeft));
        mLeft -= n;
        return n;
    }
    // Restores the ten skippable bytes, so a clone or a reset stream can skip again before its
    // Read throws.
    void Reset() override { mLeft = 10; }

private:
    long long mLeft = 10;
};

// The runtime_error from Read reaches the caller from both calls, instead of being turned into a
// kind or a false answer.
TEST_F(StreamSniffer, StreamFailuresPassThrough) {
    FailingInStream in;
    EXPECT_THROW(GStreamSupport::GetStreamType(in), std::runtime_error);
    EXPECT_THROW(GStreamSupport::StreamIsOfType(in, GTypeEnums::cPDF), std::runtime_error);
}

TEST_F(StreamSniffer, EnsureNumberOfBytesTopsUpTheHead) {
    struct Case {
        char const* name;
        std::string head;
        int n;
        bool reached;
        std::string after;
    } const cases[] = {
        {"from nothing", "", 4, true, "abcd"},
        {"from a part", "ab", 4, true, "abcd"},
        {"already enough", "abcde", 3, true, "abcde"},
        {"to the end", "ab", 6, true, "abcdef"},
        {"past the end", "ab", 10, false, "abcdef"},
        {"nothing asked", "", 0, true, ""},
        // The head claims more than the stream holds: nothing is appended after it.
        {"head longer than the stream", "abcdefgh", 10, false, "abcdefgh"},
    };
    // Bytes are taken from the stream from the head's length on, so the head stands for the
    // stream's first bytes: "ab" becomes "abcd", not "abab". The call returns whether n bytes were
    // reached; for "past the end" all six bytes are appended and the call returns false.
    for (Case const& c : cases) {
        // One byte per read: the missing bytes take several reads.
        PiecewiseInStream in("abcdef", {1});
        GBuffer head = TestBuffer(c.head);
        EXPECT_EQ(GStreamSupport::EnsureNumberOfBytes(in, head, c.n), c.reached) << c.name;
        EXPECT_EQ(TestText(head), c.after) << c.name;
    }
}

TEST_F(StreamSniffer, KindNames) {
    // The names are looked up only between Initialize and Finalize. Kinds 22 and -1, which are out
    // of range, map to ID 7100 and an empty name.
    GFileType::Initialize();
    struct Case {
        int kind;
        int id;
        char const* name;
    } const cases[] = {
        {0, 7201, "Not Implemented"},
        {1, 7202, "Empty"},
        {2, 7203, "Portable Document Format (PDF)"},
        {4, 7205, "Extended PostScript"},
        {15, 7216, "OpenType CFF TrueType"},
        {18, 7219, "TrueType Mac"},
        {19, 7221, "ICC Profile"},
        {20, 7222, "FontMetrics"},
        {21, 7223, "XML"},
        {22, 7100, ""},
        {-1, 7100, ""},
    };
    for (Case const& c : cases) {
        auto const kind = static_cast<Kind>(c.kind);
        EXPECT_EQ(GStreamSupport::StreamTypeToStringID(kind), c.id) << c.kind;
        EXPECT_EQ(Text(GStreamSupport::StreamTypeToGString(kind)), c.name) << c.kind;
    }
    GFileType::Finalize();
}

// A JPEG segment: marker, big-endian length (counting itself) and payload.
std::string Segment(unsigned char marker, std::string const& payload) {
    std::string s{'\xFF', static_cast<char>(marker)};
    // The length counts its own two bytes, so the payload "JFIF" gives 6.
    sniff::PutBE16(s, static_cast<unsigned>(payload.size() + 2));
    return s + payload;
}

// A start-of-image marker, one segment and an end-of-image marker.
std::string JpegStartingWith(unsigned char marker, std::string const& payload) {
    return std::string("\xFF\xD8", 2) + Segment(marker, payload) + std::string("\xFF\xD9", 2);
}

// The MIME type that file(1) (libmagic) gives a file; empty when file(1) is not installed.
std::string MimeTypeByLibmagic(std::string const& path) {
    static char const cFile[] = "/usr/bin/file";
    SpawnedProgram file;
    // When the program is not executable or cannot be started, the result is empty, and the caller
    // then skips the libmagic comparison.
    if (access(cFile, X_OK) != 0 || !file.Start(cFile, {"--brief", "--mime-type", path}))
        return std::string();
    std::string line;
    file.ReadLine(line);
    // A non-zero exit status also gives an empty result, so a line from a failed run is never
    // compared.
    return file.Wait() == 0 ? line : std::string();
}

// A few of the system's own JPEG files; a bounded walk, so a large tree costs little.
std::vector<std::string> SystemJpegFiles() {
    namespace fs = std::filesystem;
    std::vector<std::string> found;
    std::error_code error;
    int visited = 0;
    for (char const* root : {"/usr/share", "/usr/lib"}) {
        fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error), end;
        // Each root stops at its first error, after 200,000 entries in all, or once 20 files are
        // found. Only the extensions .jpg, .jpeg and .JPG are taken.
        for (; !error && it != end && visited < 200000 && found.size() < 20; it.increment(error), ++visited) {
            std::string const extension = it->path().extension().string();
            if ((extension == ".jpg" || extension == ".jpeg" || extension == ".JPG") && it->is_regular_file(error))
                found.push_back(it->path().string());
        }
    }
    return found;
}

// JPEG is whatever libmagic takes for one: the start-of-image marker followed by any marker.
TEST_F(StreamSniffer, JpegAsLibmagicTakesIt) {
    std::string const tables(65, '\x01');
    struct Case {
        char const* name;
        std::string bytes;
        bool jpeg;
    };
    Case const cases[] = {
        {"JFIF", sniff::JPEG(), true},
        {"Exif", JpegStartingWith(0xE1, std::string("Exif\0\0MM\0*\0\0\0\x08\0\0", 16)), true},
        {"quantisation tables first", JpegStartingWith(0xDB, tables), true},
        {"Huffman tables first", JpegStartingWith(0xC4, tables), true},
        {"frame header first", JpegStartingWith(0xC0, std::string("\x08\0\x01\0\x01\x01\x01\x11\0", 9)), true},
        {"Adobe", JpegStartingWith(0xEE, std::string("Adobe\0\x64\0\0\0\0\x01", 12)), true},
        {"comment quoting EPS and PDF", JpegStartingWith(0xFE, "%!PS-Adobe-3.0 EPSF-3.0\n%PDF-1.4\n"), true},
        {"end-of-image marker first", std::string("\xFF\xD9\xFF\xE0", 4) + Segment(0xE0, "JFIF") + "\xFF\xD9", false},
        {"no marker after the start", std::string("\xFF\xD8\xFE\0", 4) + tables, false},
        {"start-of-image marker alone", std::string("\xFF\xD8", 2), false},
        {"three bytes", std::string("\xFF\xD8\xFF", 3), false},
    };
    ScopedTempFolder folder;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string const path = folder / "sample.jpg";
        // The same path is truncated and rewritten for each case, so libmagic sees only the
        // current bytes.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        std::string const mime = MimeTypeByLibmagic(path);
        // The libmagic check needs file(1), but the sniffer's own checks below run in any case.
        if (!mime.empty()) {
            EXPECT_EQ(mime == "image/jpeg", c.jpeg) << "libmagic says " << mime;
        }
        EXPECT_EQ(TypeOf(c.bytes) == GTypeEnums::cJPEG, c.jpeg);
        EXPECT_EQ(IsOfType(c.bytes, GTypeEnums::cJPEG), c.jpeg);
    }
    // On real JPEG files the sniffer must agree with libmagic, in either direction.
    for (std::string const& path : SystemJpegFiles()) {
        std::string const mime = MimeTypeByLibmagic(path);
        if (mime.empty())
            continue;
        GFileInStream in{GPathName(GString(path.c_str(), GUTF8Encoding::GetInstance()))};
        EXPECT_EQ(GStreamSupport::GetStreamType(in) == GTypeEnums::cJPEG, mime == "image/jpeg") << path << ": " << mime;
    }
}

TEST_F(StreamSniffer, FilesOnDisk) {
    ScopedTempFolder folder;
    for (auto const& [bytes, kind] : sniff::AllSamples()) {
        std::string const path = folder / ("sample-" + std::to_string(kind));
        std::ofstream(path, std::ios::binary) << bytes;
        GFileInStream in{GPathName(GString(path.c_str(), GUTF8Encoding::GetInstance()))};
        EXPECT_EQ(GStreamSupport::GetStreamType(in), kind) << path;
        // The sniff worked on a clone, so the file stream is still at position 0.
        EXPECT_EQ(in.GetPos(), 0);
    }
}

} // namespace
