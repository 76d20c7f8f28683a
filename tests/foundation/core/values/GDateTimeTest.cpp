/*
 * Tests GDateTime's reading and writing of PDF date texts, its conversions between UTC fields and
 * local fields, its calendar arithmetic and comparison, and its date and time texts. The helpers
 * at the top turn a value into Fields (UTC or local) and Offset structs, so gtest can compare and
 * print them. TimeZone switches TZ for one scope, and REQUIRE_ZONE skips a test when a zone file
 * is absent. Zone tests build and write values inside a TimeZone scope and check them after the
 * old zone is back, so results must come from the value's stored offset. Text tests call
 * StartFoundation and GDateTime::Initialize in SetUp before formatting.
 */
#include "core/values/GDateTime.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <sys/stat.h>

#include "core/bytes/GBuffer.h"
#include "core/text/encodings/GUTF8Encoding.h"
#include "core/text/GString.h"
#include "support/EncodingTestSetup.h"

namespace {

// Sets the process's time zone for one scope and puts the old one back.
class TimeZone {
public:
    // Remembers TZ only if it was set, so the destructor can tell an unset TZ from a set one.
    // tzset makes the C library read the new TZ; without it, localtime and mktime may keep using
    // the old zone.
    explicit TimeZone(char const* zone) {
        if (char const* old = std::getenv("TZ"))
            mSaved = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    // Puts back exactly the earlier state: the saved TZ, or no TZ at all. Calling tzset again lets
    // later tests see it.
    ~TimeZone() {
        if (mSaved)
            setenv("TZ", mSaved->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // A copy would restore TZ a second time when it is destroyed, so copying is disabled.
    TimeZone(TimeZone const&) = delete;
    TimeZone& operator=(TimeZone const&) = delete;

    // Without the zone's file the C library silently takes UTC, which would prove nothing.
    static bool Exists(std::string const& zone) {
        struct stat info;
        // UTC is accepted without a file; any other name must exist as a file under the zoneinfo
        // directory.
        return zone == "UTC" || stat(("/usr/share/zoneinfo/" + zone).c_str(), &info) == 0;
    }

private:
    // Empty when TZ was unset at construction.
    std::optional<std::string> mSaved;
};

// An unbraced if around GTEST_SKIP, which returns from the whole test function. Inside a case
// loop, one missing zone therefore ends the test and skips every remaining case, not just that
// iteration.
#define REQUIRE_ZONE(zone)                                                       \
    if (!TimeZone::Exists(zone))                                                 \
    GTEST_SKIP() << "time zone " << (zone) << " missing: install tzdata"

// Fields are in the argument order of GDateTime::GetDate and GetTime, so UTCOf and LocalOf can
// fill them directly.
struct Fields {
    int day, month, year, hour, minute, second;
};

bool operator==(Fields const& a, Fields const& b) {
    return a.day == b.day && a.month == b.month && a.year == b.year && a.hour == b.hour && a.minute == b.minute &&
           a.second == b.second;
}

std::ostream& operator<<(std::ostream& out, Fields const& f) {
    char text[64];
    // Prints year first, so a failed EXPECT_EQ shows a readable date. The 64-byte buffer leaves
    // room for wide or negative fields, and snprintf truncates instead of overrunning.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", f.year, f.month, f.day, f.hour, f.minute,
                  f.second);
    return out << text;
}

// The final true asks GetDate and GetTime for UTC fields. LocalOf passes false and gets the fields
// at the value's own offset: 14:30 local at -05:00 reads as 19:30 UTC.
Fields UTCOf(GDateTime const& value) {
    Fields f;
    value.GetDate(f.day, f.month, f.year, true);
    value.GetTime(f.hour, f.minute, f.second, true);
    return f;
}

Fields LocalOf(GDateTime const& value) {
    Fields f;
    value.GetDate(f.day, f.month, f.year, false);
    value.GetTime(f.hour, f.minute, f.second, false);
    return f;
}

// sign is +1 or -1, and hours and minutes are magnitudes, as GetOffset reports them; UTC reads as
// {1, 0, 0}.
struct Offset {
    int sign, hours, minutes;
};

bool operator==(Offset const& a, Offset const& b) {
    return a.sign == b.sign && a.hours == b.hours && a.minutes == b.minutes;
}

std::ostream& operator<<(std::ostream& out, Offset const& o) {
    return out << (o.sign < 0 ? '-' : '+') << o.hours << ':' << o.minutes;
}

Offset OffsetOf(GDateTime const& value) {
    Offset o;
    value.GetOffset(o.sign, o.hours, o.minutes);
    return o;
}

// Builds a value whose fields are UTC by giving the nine-field constructor an offset of +00:00.
GDateTime UTC(int day, int month, int year, int hour = 0, int minute = 0, int second = 0) {
    return GDateTime(day, month, year, hour, minute, second, 1, 0, 0);
}

GBuffer Bytes(std::string const& text) {
    // Uses size() rather than a NUL-terminated length, so embedded NUL bytes, as in withZero,
    // reach the parser.
    return GBuffer(reinterpret_cast<unsigned char const*>(text.data()), static_cast<int>(text.size()));
}

std::string PDFText(GDateTime const& value) {
    GBuffer out;
    value.GetAsPDFDateTime(out);
    return BytesOf(out);
}

std::string UTF8Of(GString const& text) { return BytesOf(text.GetBuffer(GUTF8Encoding::GetInstance())); }

// ---- Reading PDF dates ----

TEST(GDateTimeTest, ReadsPDFDates) {
    // The explicit length 11 keeps the NUL after the year. The parser then meets a byte that is no
    // digit, and month and day keep their start values.
    const std::string withZero("D:2024\0" "0105", 11);
    // result is the return code shared by SetFromPDFDateTime and CheckPDFDateTime: 1 for a normal
    // date, 2 for a "19"-prefixed five-digit year ("D:19124…" is 1900 + 124 = 2024), 0 for a
    // refused text. utc is the expected moment, and offset the stored offset afterwards.
    struct Case {
        std::string text;
        int result;
        Fields utc;
        Offset offset;  // for result 0: the value's own offset, unchanged
    } const cases[] = {
        {"D:20240105143000Z", 1, {5, 1, 2024, 14, 30, 0}, {1, 0, 0}},
        {"D:20240105143000+02'00'", 1, {5, 1, 2024, 12, 30, 0}, {1, 2, 0}},
        {"D:20240105143000-05'00'", 1, {5, 1, 2024, 19, 30, 0}, {-1, 5, 0}},
        {"D:20240105143000+05'30'", 1, {5, 1, 2024, 9, 0, 0}, {1, 5, 30}},
        {"D:20240105013000+13'45'", 1, {4, 1, 2024, 11, 45, 0}, {1, 13, 45}},
        {"D:20231231233000-01'00'", 1, {1, 1, 2024, 0, 30, 0}, {-1, 1, 0}},
        {"D:20240105143000+05", 1, {5, 1, 2024, 9, 30, 0}, {1, 5, 0}},
        {"D:20240105143000+05'", 1, {5, 1, 2024, 9, 30, 0}, {1, 5, 0}},
        {"D:20240105143000-", 1, {5, 1, 2024, 14, 30, 0}, {1, 0, 0}},
        // A sign inside the offset is no digit: the offset is missing, not 4294967291 hours.
        {"D:20240105143000+-5'00'", 1, {5, 1, 2024, 14, 30, 0}, {1, 0, 0}},
        {"D:20240105143000Z00'00'", 1, {5, 1, 2024, 14, 30, 0}, {1, 0, 0}},
        {"20240105143000Z", 1, {5, 1, 2024, 14, 30, 0}, {1, 0, 0}},
        // Missing parts keep their start values; without a zone the value's offset stays.
        {"D:2024", 1, {1, 1, 2024, 0, 0, 0}, {1, 3, 0}},
        {"D:2024010514", 1, {5, 1, 2024, 14, 0, 0}, {1, 3, 0}},
        {withZero, 1, {1, 1, 2024, 0, 0, 0}, {1, 3, 0}},
        // Five-digit years: "19" and the year minus 1900.
        {"D:191000105", 2, {5, 1, 2000, 0, 0, 0}, {1, 3, 0}},
        {"D:191240315120000Z", 2, {15, 3, 2024, 12, 0, 0}, {1, 0, 0}},
        {"D:19100", 2, {1, 1, 2000, 0, 0, 0}, {1, 3, 0}},
        // Real years 1910 to 1919 are four-digit years.
        {"D:19150101", 1, {1, 1, 1915, 0, 0, 0}, {1, 3, 0}},
        {"D:19100101120000Z", 1, {1, 1, 1910, 12, 0, 0}, {1, 0, 0}},
        {"D:1919", 1, {1, 1, 1919, 0, 0, 0}, {1, 3, 0}},
        // Three digits and a stop are no five-digit year.
        {"D:191\xF9" "0100100105", 1, {1, 1, 191, 0, 0, 0}, {1, 3, 0}},
        // Calendar edges and moments past 2038 (beyond a 32-bit time).
        {"D:20240229", 1, {29, 2, 2024, 0, 0, 0}, {1, 3, 0}},
        {"D:20000229", 1, {29, 2, 2000, 0, 0, 0}, {1, 3, 0}},
        {"D:20380119031408Z", 1, {19, 1, 2038, 3, 14, 8}, {1, 0, 0}},
        {"D:21060207062816Z", 1, {7, 2, 2106, 6, 28, 16}, {1, 0, 0}},
        {"D:00010101000000+01'00'", 1, {31, 12, 0, 23, 0, 0}, {1, 1, 0}},
        {"D:99991231235959-01'00'", 1, {1, 1, 10000, 0, 59, 59}, {-1, 1, 0}},
        // Refused: the value stays as it was.
        {"D:20241305", 0, {}, {}},
        {"D:20240005", 0, {}, {}},
        {"D:20240100", 0, {}, {}},
        {"D:20240132", 0, {}, {}},
        {"D:20230229", 0, {}, {}},
        {"D:21000229", 0, {}, {}},
        {"D:20240431", 0, {}, {}},
        {"D:20240105240000", 0, {}, {}},
        {"D:20240105236000", 0, {}, {}},
        // Second 60 too: a leap second is not carried into the next minute (or year).
        {"D:20161231235960Z", 0, {}, {}},
        {"D:20240105143060+05'30'", 0, {}, {}},
        {"D:20240105235961", 0, {}, {}},
        {"D:20240105143000+24'00'", 0, {}, {}},
        {"D:20240105143000-05'60'", 0, {}, {}},
        {"D:20-1", 0, {}, {}},
        {"D:2024Z", 1, {1, 1, 2024, 0, 0, 0}, {1, 0, 0}},
        {"D:202Z", 0, {}, {}},
        {"X:2024", 0, {}, {}},
        {"D:202", 0, {}, {}},
        {"D", 0, {}, {}},
        {"", 0, {}, {}},
        {"D:    ", 0, {}, {}},
        {"D:abcd", 0, {}, {}},
        {"Dx2024", 0, {}, {}},
    };
    // before has offset +03:00. Refused texts must leave it untouched, and texts without a zone
    // keep that offset, which is why so many expectations read {1, 3, 0}.
    const GDateTime before(7, 6, 1999, 8, 9, 10, 1, 3, 0);
    for (Case const& c : cases) {
        GDateTime value(before);
        EXPECT_EQ(value.SetFromPDFDateTime(Bytes(c.text)), c.result) << c.text;
        // The checking function must agree with the setter on every text, refused ones included.
        EXPECT_EQ(GDateTime::CheckPDFDateTime(Bytes(c.text)), c.result) << c.text;
        // For refused texts, c.utc and c.offset are empty, so the value is compared against before
        // instead.
        if (c.result == 0) {
            EXPECT_EQ(UTCOf(value), UTCOf(before)) << c.text;
            EXPECT_EQ(OffsetOf(value), OffsetOf(before)) << c.text;
            continue;
        }
        EXPECT_EQ(UTCOf(value), c.utc) << c.text;
        EXPECT_EQ(OffsetOf(value), c.offset) << c.text;
    }
}

// Each value is written, compared with its expected text, then read back and must give the same
// UTC fields and offset. Some cases show the rules of the writer: a negative zero offset is
// written as Z, 1 hour 90 minutes becomes +02'30', and sign +1 with -2 hours becomes -02'00'.
TEST(GDateTimeTest, WritesPDFDatesThatReadBackToTheSameMoment) {
    struct Case {
        GDateTime value;
        std::string text;
    } const cases[] = {
        {GDateTime(5, 1, 2024, 14, 30, 0, 1, 0, 0), "D:20240105143000Z"},
        {GDateTime(5, 1, 2024, 14, 30, 0, -1, 0, 0), "D:20240105143000Z"},
        {GDateTime(5, 1, 2024, 14, 30, 0, 1, 2, 0), "D:20240105143000+02'00'"},
        {GDateTime(5, 1, 2024, 14, 30, 0, -1, 5, 0), "D:20240105143000-05'00'"},
        {GDateTime(5, 1, 2024, 14, 30, 0, 1, 5, 30), "D:20240105143000+05'30'"},
        {GDateTime(1, 1, 2024, 0, 15, 0, 1, 13, 45), "D:20240101001500+13'45'"},
        {GDateTime(1, 1, 2024, 0, 15, 0, -1, 9, 30), "D:20240101001500-09'30'"},
        // Minutes of the offset beyond an hour carry into its hours.
        {GDateTime(1, 1, 2024, 0, 0, 0, 1, 1, 90), "D:20240101000000+02'30'"},
        {GDateTime(1, 1, 2024, 0, 0, 0, 1, -2, 0), "D:20240101000000-02'00'"},
        {GDateTime(29, 2, 2024, 23, 59, 59, 1, 0, 0), "D:20240229235959Z"},
        {GDateTime(1, 1, 9999, 0, 0, 0, 1, 0, 0), "D:99990101000000Z"},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(PDFText(c.value), c.text);
        GDateTime reread;
        ASSERT_EQ(reread.SetFromPDFDateTime(Bytes(PDFText(c.value))), 1) << c.text;
        EXPECT_EQ(UTCOf(reread), UTCOf(c.value)) << c.text;
        EXPECT_EQ(OffsetOf(reread), OffsetOf(c.value)) << c.text;
    }
    // A five-digit year is written back in four digits.
    GDateTime old;
    // A five-digit year reads with result 2, and the text written back uses the full four-digit
    // year.
    ASSERT_EQ(old.SetFromPDFDateTime(Bytes("D:191240315120000Z")), 2);
    EXPECT_EQ(PDFText(old), "D:20240315120000Z");
}

// Years that four digits cannot hold have no PDF form: nothing is written rather than a text
// that reads back as another date.
TEST(GDateTimeTest, YearsBeyondFourDigits) {
    // out starts non-empty, so a zero length shows that GetAsPDFDateTime emptied it rather than
    // leaving it alone.
    GBuffer out("stale");
    GDateTime(1, 1, 10000, 0, 0, 0, 1, 0, 0).GetAsPDFDateTime(out);
    EXPECT_EQ(out.GetLength(), 0);
    out = "stale";
    GDateTime(1, 1, -1, 0, 0, 0, 1, 0, 0).GetAsPDFDateTime(out);
    EXPECT_EQ(out.GetLength(), 0);
    // The local year decides: 10000 in UTC is still 9999 at -01:00.
    GDateTime late;
    // The parsed moment is year 10000 in UTC (23:59:59 plus one hour), but at -01:00 the local
    // year is 9999. The value is therefore written with its own offset.
    ASSERT_EQ(late.SetFromPDFDateTime(Bytes("D:99991231235959-01'00'")), 1);
    EXPECT_EQ(PDFText(late), "D:99991231235959-01'00'");
    // When only the UTC year has four digits, the text is in UTC.
    GDateTime early(31, 12, -1, 22, 30, 0, -1, 3, 30);
    EXPECT_EQ(PDFText(early), "D:00000101020000Z");
}

// ---- Time zones ----

struct ZoneCase {
    // local is the wall time given to the constructor in zone, utc the expected moment, and pdf
    // the text written while zone is active.
    char const* zone;
    Fields local;
    Fields utc;
    char const* pdf;
};

// Local times of the machine, converted with the zone's rule for that day; the value keeps the
// offset in force at that moment, so its local time reads back as given.
TEST(GDateTimeTest, LocalTimesOfTheMachineInSeveralZones) {
    // The cases include hours just before and after the daylight-saving changes, and zones whose
    // offsets have half or three-quarter hours.
    const ZoneCase cases[] = {
        {"UTC", {1, 7, 2024, 12, 0, 0}, {1, 7, 2024, 12, 0, 0}, "D:20240701120000Z"},
        {"Europe/Berlin", {15, 1, 2024, 10, 0, 0}, {15, 1, 2024, 9, 0, 0}, "D:20240115100000+01'00'"},
        {"Europe/Berlin", {15, 7, 2024, 10, 0, 0}, {15, 7, 2024, 8, 0, 0}, "D:20240715100000+02'00'"},
        {"Europe/Berlin", {31, 3, 2024, 1, 30, 0}, {31, 3, 2024, 0, 30, 0}, "D:20240331013000+01'00'"},
        {"Europe/Berlin", {31, 3, 2024, 3, 30, 0}, {31, 3, 2024, 1, 30, 0}, "D:20240331033000+02'00'"},
        {"Europe/Berlin", {27, 10, 2024, 3, 30, 0}, {27, 10, 2024, 2, 30, 0}, "D:20241027033000+01'00'"},
        {"America/New_York", {15, 1, 2024, 10, 0, 0}, {15, 1, 2024, 15, 0, 0}, "D:20240115100000-05'00'"},
        {"America/New_York", {15, 7, 2024, 22, 0, 0}, {16, 7, 2024, 2, 0, 0}, "D:20240715220000-04'00'"},
        {"Asia/Kolkata", {15, 1, 2024, 10, 0, 0}, {15, 1, 2024, 4, 30, 0}, "D:20240115100000+05'30'"},
        {"Pacific/Chatham", {15, 1, 2024, 10, 0, 0}, {14, 1, 2024, 20, 15, 0}, "D:20240115100000+13'45'"},
        {"Pacific/Chatham", {15, 7, 2024, 10, 0, 0}, {14, 7, 2024, 21, 15, 0}, "D:20240715100000+12'45'"},
        {"Pacific/Marquesas", {15, 1, 2024, 10, 0, 0}, {15, 1, 2024, 19, 30, 0}, "D:20240115100000-09'30'"},
    };
    for (ZoneCase const& c : cases) {
        REQUIRE_ZONE(c.zone);
        GDateTime value;
        std::string text;
        {
            // The scope closes before the checks, so UTC fields, local fields and offset must all
            // come from what the value stored when it was built.
            TimeZone zone(c.zone);
            // The trailing false makes the constructor treat the fields as local time of the
            // machine, converted with the zone's rule for that day.
            value = GDateTime(c.local.day, c.local.month, c.local.year, c.local.hour, c.local.minute, c.local.second,
                              false);
            text = PDFText(value);
        }
        EXPECT_EQ(UTCOf(value), c.utc) << c.zone << " " << c.local;
        EXPECT_EQ(LocalOf(value), c.local) << c.zone;
        EXPECT_EQ(text, c.pdf) << c.zone;
        // Read in other zones, the text gives the same moment and offset.
        for (char const* reader : {"UTC", "Europe/Berlin", "Pacific/Chatham", "America/New_York"}) {
            // A missing reader zone is skipped with continue rather than REQUIRE_ZONE, which would
            // end the whole test.
            if (!TimeZone::Exists(reader))
                continue;
            TimeZone zone(reader);
            GDateTime reread;
            ASSERT_EQ(reread.SetFromPDFDateTime(Bytes(text)), 1) << text << " in " << reader;
            EXPECT_EQ(UTCOf(reread), c.utc) << text << " in " << reader;
            EXPECT_EQ(OffsetOf(reread), OffsetOf(value)) << text << " in " << reader;
            EXPECT_EQ(PDFText(reread), text) << reader;
        }
    }
}

// UTC fields used to pass through mktime as local time: near a daylight-saving change they moved
// by an hour, and differences were an hour off.
TEST(GDateTimeTest, UTCFieldsNeverDependOnTheMachineZone) {
    // Every value here is given in UTC (true). The checks cover Normalize, Set from another value,
    // and AddDays, with each zone active, at an hour that is missing as local time in some of
    // these zones.
    for (char const* name : {"Europe/Berlin", "America/New_York", "Pacific/Chatham", "Asia/Kolkata"}) {
        REQUIRE_ZONE(name);
        TimeZone zone(name);
        // 02:30 on the day clocks go forward does not exist as a local time in Berlin or New York.
        for (Fields f : {Fields{31, 3, 2024, 2, 30, 0}, Fields{10, 3, 2024, 2, 30, 0}, Fields{7, 4, 2024, 2, 30, 0},
                         Fields{29, 9, 2024, 2, 30, 0}}) {
            GDateTime value(f.day, f.month, f.year, f.hour, f.minute, f.second, true);
            value.Normalize();
            EXPECT_EQ(UTCOf(value), f) << name;
            GDateTime copy;
            copy.Set(value);
            EXPECT_EQ(UTCOf(copy), f) << name;
            GDateTime dayLater(value);
            dayLater.AddDays(1);
            // GetSecondsBetween is this value minus the argument, so the later value minus the
            // earlier gives +86400 for one day.
            EXPECT_EQ(dayLater.GetSecondsBetween(value), 86400) << name << " " << f;
            EXPECT_EQ(UTCOf(dayLater).hour, 2) << name;
        }
        EXPECT_EQ(UTC(31, 3, 2024, 12).GetSecondsBetween(UTC(30, 3, 2024, 12)), 86400) << name;
        EXPECT_EQ(UTC(3, 11, 2024, 12).GetSecondsBetween(UTC(2, 11, 2024, 12)), 86400) << name;
        // AreEqual takes a tolerance in seconds: one second apart is within 2, but one hour (3600)
        // is not within 3599.
        EXPECT_TRUE(GDateTime::AreEqual(UTC(31, 3, 2024, 2, 30), UTC(31, 3, 2024, 2, 30, 1), 2)) << name;
        EXPECT_FALSE(GDateTime::AreEqual(UTC(31, 3, 2024, 2, 30), UTC(31, 3, 2024, 3, 30), 3599)) << name;
    }
}

// Two local noons around a change are 23 or 25 hours apart in real time.
TEST(GDateTimeTest, DifferencesBetweenLocalTimesAcrossAChange) {
    // seconds is the real time between two local noons: 82800 (23 h) when clocks go forward, 90000
    // (25 h) when they go back, and 86400 in a zone without a change.
    struct Case {
        char const* zone;
        Fields first;
        Fields second;
        double seconds;
    } const cases[] = {
        {"Europe/Berlin", {30, 3, 2024, 12, 0, 0}, {31, 3, 2024, 12, 0, 0}, 82800},
        {"Europe/Berlin", {26, 10, 2024, 12, 0, 0}, {27, 10, 2024, 12, 0, 0}, 90000},
        {"America/New_York", {2, 11, 2024, 12, 0, 0}, {3, 11, 2024, 12, 0, 0}, 90000},
        {"Pacific/Chatham", {6, 4, 2024, 12, 0, 0}, {7, 4, 2024, 12, 0, 0}, 90000},
        {"Asia/Kolkata", {30, 3, 2024, 12, 0, 0}, {31, 3, 2024, 12, 0, 0}, 86400},
    };
    for (Case const& c : cases) {
        REQUIRE_ZONE(c.zone);
        TimeZone zone(c.zone);
        GDateTime first(c.first.day, c.first.month, c.first.year, c.first.hour, c.first.minute, c.first.second, false);
        GDateTime second(c.second.day, c.second.month, c.second.year, c.second.hour, c.second.minute,
                         c.second.second, false);
        EXPECT_EQ(second.GetSecondsBetween(first), c.seconds) << c.zone;
        EXPECT_EQ(first.GetSecondsBetween(second), -c.seconds) << c.zone;
        // GetDaysBetween counts whole days of real time, so 23 hours gives 0 and 25 hours gives 1.
        EXPECT_EQ(second.GetDaysBetween(first), c.seconds >= 86400 ? 1 : 0) << c.zone;
        EXPECT_EQ(second.CompareWith(first), 1) << c.zone;
    }
}

// Fixed-offset zones give the same offset from GetLocalToUTCDifference and from a current-time
// value built with GDateTime(true).
TEST(GDateTimeTest, MachineOffsetIncludesDaylightSavingTime) {
    struct Case {
        char const* zone;
        Offset offset;
    } const cases[] = {
        {"UTC", {1, 0, 0}},
        {"Asia/Kolkata", {1, 5, 30}},
        {"Pacific/Marquesas", {-1, 9, 30}},
    };
    for (Case const& c : cases) {
        REQUIRE_ZONE(c.zone);
        TimeZone zone(c.zone);
        Offset machine;
        GDateTime::GetLocalToUTCDifference(machine.sign, machine.hours, machine.minutes);
        EXPECT_EQ(machine, c.offset) << c.zone;
        EXPECT_EQ(OffsetOf(GDateTime(true)), c.offset) << c.zone;
    }
    // Zones whose offset changes: the current one, daylight-saving time included.
    REQUIRE_ZONE("Europe/Berlin");
    TimeZone zone("Europe/Berlin");
    // Whether summer time is in force is read from localtime_r at run time. The expected Berlin
    // offset is +2 in summer time and +1 otherwise, on whatever day the test runs.
    const std::time_t now = std::time(nullptr);
    tm local;
    ASSERT_NE(localtime_r(&now, &local), nullptr);
    Offset machine;
    GDateTime::GetLocalToUTCDifference(machine.sign, machine.hours, machine.minutes);
    EXPECT_EQ(machine, (Offset{1, local.tm_isdst > 0 ? 2 : 1, 0}));
}

TEST(GDateTimeTest, CurrentTimeIsNowInUTC) {
    // In UTC, timegm on the value's tm gives its epoch second. That second must lie between the
    // two time() readings taken around construction.
    TimeZone zone("UTC");
    const std::time_t before = std::time(nullptr);
    GDateTime now(true);
    const std::time_t after = std::time(nullptr);
    tm fields;
    now.GetAnsiCTm(fields);
    const std::time_t moment = timegm(&fields);
    EXPECT_LE(before, moment);
    EXPECT_LE(moment, after);
    EXPECT_GT(GDateTime::ElapsedSeconds(), 0);
}

// ---- Setting and arithmetic ----

TEST(GDateTimeTest, DefaultValueAndConstructors) {
    GDateTime value;
    // A default value is 00:00 on 1 January 1980 at +00:00.
    EXPECT_EQ(UTCOf(value), (Fields{1, 1, 1980, 0, 0, 0}));
    EXPECT_EQ(OffsetOf(value), (Offset{1, 0, 0}));

    TimeZone zone("UTC");
    // The date-only constructor with true puts the time at 12:00 UTC.
    EXPECT_EQ(UTCOf(GDateTime(5, 1, 2024, true)), (Fields{5, 1, 2024, 12, 0, 0}));
    GDateTime atOffset(5, 1, 2024, 14, 30, 0, -1, 5, 0);
    EXPECT_EQ(UTCOf(atOffset), (Fields{5, 1, 2024, 19, 30, 0}));
    EXPECT_EQ(LocalOf(atOffset), (Fields{5, 1, 2024, 14, 30, 0}));
    // The nine-field setter converts with the given offset but keeps the value's own.
    atOffset.Set(5, 1, 2024, 14, 30, 0, 1, 2, 0);
    EXPECT_EQ(UTCOf(atOffset), (Fields{5, 1, 2024, 12, 30, 0}));
    EXPECT_EQ(OffsetOf(atOffset), (Offset{-1, 5, 0}));
}

// Set with true reads the fields as UTC and carries any overflow in both directions. Day 32 of
// January becomes 1 February, second 60 at 23:59 moves to the next day, and hour -25 on 1 January
// becomes 23:00 on 30 December. Berlin is active so that any use of the machine zone would show as
// an hour's shift.
TEST(GDateTimeTest, FieldsCarryOver) {
    struct Case {
        Fields given;
        Fields normalised;
    } const cases[] = {
        {{32, 1, 2024, 0, 0, 0}, {1, 2, 2024, 0, 0, 0}},
        {{1, 1, 2024, 23, 59, 60}, {2, 1, 2024, 0, 0, 0}},
        {{30, 2, 2023, 12, 0, 0}, {2, 3, 2023, 12, 0, 0}},
        {{0, 3, 2024, 0, 0, 0}, {29, 2, 2024, 0, 0, 0}},
        {{1, 13, 2024, 0, 0, 0}, {1, 1, 2025, 0, 0, 0}},
        {{1, 0, 2024, 0, 0, 0}, {1, 12, 2023, 0, 0, 0}},
        {{1, 1, 2024, 0, 0, -1}, {31, 12, 2023, 23, 59, 59}},
        {{1, 1, 2024, -25, 0, 0}, {30, 12, 2023, 23, 0, 0}},
        {{1, 1, 1970, 0, 0, -1}, {31, 12, 1969, 23, 59, 59}},
    };
    TimeZone zone("Europe/Berlin");
    for (Case const& c : cases) {
        GDateTime value;
        value.Set(c.given.day, c.given.month, c.given.year, c.given.hour, c.given.minute, c.given.second, true);
        EXPECT_EQ(UTCOf(value), c.normalised) << c.given;
    }
}

// AddTime adds the month and keeps the day, which then carries over. 31 January plus one month is
// "31 February", that is 2 March in 2024 and 3 March in 2023. A leap day plus one year likewise
// becomes 1 March. INT_MAX seconds is about 68 years, landing in 2092.
TEST(GDateTimeTest, Arithmetic) {
    struct Case {
        char const* label;
        Fields start;
        int days, months, years, hours, minutes, seconds;
        Fields result;
    } const cases[] = {
        {"day into the new year", {31, 12, 2023, 0, 0, 0}, 1, 0, 0, 0, 0, 0, {1, 1, 2024, 0, 0, 0}},
        {"month past a short one", {31, 1, 2024, 0, 0, 0}, 0, 1, 0, 0, 0, 0, {2, 3, 2024, 0, 0, 0}},
        {"month past February 2023", {31, 1, 2023, 0, 0, 0}, 0, 1, 0, 0, 0, 0, {3, 3, 2023, 0, 0, 0}},
        {"back to a leap day", {1, 3, 2024, 0, 0, 0}, -1, 0, 0, 0, 0, 0, {29, 2, 2024, 0, 0, 0}},
        {"2100 has no leap day", {1, 3, 2100, 0, 0, 0}, -1, 0, 0, 0, 0, 0, {28, 2, 2100, 0, 0, 0}},
        {"2000 has one", {1, 3, 2000, 0, 0, 0}, -1, 0, 0, 0, 0, 0, {29, 2, 2000, 0, 0, 0}},
        {"a leap day plus a year", {29, 2, 2024, 0, 0, 0}, 0, 0, 1, 0, 0, 0, {1, 3, 2025, 0, 0, 0}},
        {"one second back", {1, 1, 2024, 0, 0, 0}, 0, 0, 0, 0, 0, -1, {31, 12, 2023, 23, 59, 59}},
        {"thirteen months back", {15, 6, 2024, 0, 0, 0}, 0, -13, 0, 0, 0, 0, {15, 5, 2023, 0, 0, 0}},
        {"past 2038", {19, 1, 2038, 3, 14, 7}, 0, 0, 0, 0, 0, 1, {19, 1, 2038, 3, 14, 8}},
        {"many seconds", {1, 1, 2024, 0, 0, 0}, 0, 0, 0, 0, 0, INT_MAX, {19, 1, 2092, 3, 14, 7}},
        {"mixed", {1, 1, 2024, 0, 0, 0}, 1, 1, 1, 1, 1, 1, {2, 2, 2025, 1, 1, 1}},
    };
    TimeZone zone("Europe/Berlin");
    for (Case const& c : cases) {
        GDateTime value = UTC(c.start.day, c.start.month, c.start.year, c.start.hour, c.start.minute, c.start.second);
        value.AddTime(c.days, c.months, c.years, c.hours, c.minutes, c.seconds);
        EXPECT_EQ(UTCOf(value), c.result) << c.label;
    }
    // AddDays and AddMonths alone give the same results as the matching AddTime cases.
    GDateTime value = UTC(31, 12, 2023);
    value.AddDays(1);
    EXPECT_EQ(UTCOf(value), (Fields{1, 1, 2024, 0, 0, 0}));
    value = UTC(31, 1, 2024);
    value.AddMonths(1);
    EXPECT_EQ(UTCOf(value), (Fields{2, 3, 2024, 0, 0, 0}));
}

// Sums beyond an int neither overflow nor land on a wrong date.
TEST(GDateTimeTest, ExtremeAdditions) {
    // Two INT_MAX days sum beyond an int. The value must hold the sum exactly, so that subtracting
    // the same amounts lands back on the start to the second.
    GDateTime value = UTC(15, 6, 2024, 12);
    value.AddDays(INT_MAX);
    value.AddDays(INT_MAX);
    value.AddDays(-INT_MAX);
    value.AddDays(-INT_MAX);
    EXPECT_EQ(UTCOf(value), (Fields{15, 6, 2024, 12, 0, 0}));
    // INT_MIN + INT_MAX + 1 is zero months, so the date must come back unchanged.
    value.AddMonths(INT_MIN);
    value.AddMonths(INT_MAX);
    value.AddMonths(1);
    EXPECT_EQ(UTCOf(value), (Fields{15, 6, 2024, 12, 0, 0}));
    // A year the calendar cannot hold leaves the value unchanged.
    value.AddTime(0, 0, INT_MAX, 0, 0, 0);
    EXPECT_EQ(UTCOf(value), (Fields{15, 6, 2024, 12, 0, 0}));
    // Both calls take the year out of range, and the value stays the same. If both were applied,
    // the net change would be -1 in every field, not zero.
    value.AddTime(INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX);
    value.AddTime(INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN);
    EXPECT_EQ(UTCOf(value), (Fields{15, 6, 2024, 12, 0, 0}));
}

TEST(GDateTimeTest, ComparisonIgnoresTheOffset) {
    GDateTime noon = UTC(2, 1, 2024, 12);
    GDateTime evening = UTC(1, 1, 2024, 18);
    // GetDaysBetween truncates whole days of real time: noon on the 2nd minus 18:00 on the 1st is
    // 18 hours, giving 0. 8 days 18 hours gives 8 one way and -8 the other.
    EXPECT_EQ(noon.GetDaysBetween(evening), 0);
    EXPECT_EQ(noon.CompareWith(evening), 1);
    EXPECT_EQ(evening.CompareWith(noon), -1);
    EXPECT_EQ(noon.GetSecondsBetween(evening), 18 * 3600);
    EXPECT_EQ(UTC(10, 1, 2024, 6).GetDaysBetween(UTC(1, 1, 2024, 12)), 8);
    EXPECT_EQ(UTC(1, 1, 2024, 12).GetDaysBetween(UTC(10, 1, 2024, 6)), -8);

    // 14:00 at +02:00 is the same moment as 12:00 UTC. CompareWith and == look only at the moment.
    // AreEqual with tolerance 0 is false even for equal moments, so the difference must be below
    // the tolerance.
    GDateTime sameMoment(2, 1, 2024, 14, 0, 0, 1, 2, 0);
    EXPECT_EQ(sameMoment.CompareWith(noon), 0);
    EXPECT_TRUE(sameMoment == noon);
    EXPECT_FALSE(sameMoment != noon);
    EXPECT_TRUE(GDateTime::AreEqual(sameMoment, noon, 0.5));
    EXPECT_FALSE(GDateTime::AreEqual(sameMoment, noon, 0));
}

TEST(GDateTimeTest, SetDateAndTimeOfTheLocalTime) {
    // Local 5 January 01:30 at +02:00 is 4 January 23:30 UTC.
    GDateTime value(5, 1, 2024, 1, 30, 0, 1, 2, 0);
    GDateTime time(value);
    // With false, SetTime sets the local time and keeps the local date: 10:00 at +02:00 is 08:00
    // UTC on 5 January.
    time.SetTime(10, 0, 0, false);
    EXPECT_EQ(LocalOf(time), (Fields{5, 1, 2024, 10, 0, 0}));
    EXPECT_EQ(UTCOf(time), (Fields{5, 1, 2024, 8, 0, 0}));
    GDateTime date(value);
    // SetDate with false keeps local 01:30 on the new date, which is 23:30 UTC on the day before.
    date.SetDate(7, 2, 2024, false);
    EXPECT_EQ(LocalOf(date), (Fields{7, 2, 2024, 1, 30, 0}));
    EXPECT_EQ(UTCOf(date), (Fields{6, 2, 2024, 23, 30, 0}));

    GDateTime utc(value);
    // With true, the UTC date 4 January is kept and only its time changes. SetDate with true then
    // lets 31 February carry into 2 March and leaves the offset as it was.
    utc.SetTime(10, 0, 0, true);
    EXPECT_EQ(UTCOf(utc), (Fields{4, 1, 2024, 10, 0, 0}));
    utc.SetDate(31, 2, 2024, true);
    EXPECT_EQ(UTCOf(utc), (Fields{2, 3, 2024, 10, 0, 0}));
    EXPECT_EQ(OffsetOf(utc), (Offset{1, 2, 0}));
}

TEST(GDateTimeTest, BrokenDownTimes) {
    REQUIRE_ZONE("Asia/Kolkata");
    TimeZone zone("Asia/Kolkata");
    // tm_year counts from 1900 and tm_mon from zero, so 124 and 0 are January 2024.
    tm given{};
    given.tm_mday = 5;
    given.tm_mon = 0;
    given.tm_year = 124;
    given.tm_hour = 14;
    given.tm_min = 5;
    given.tm_sec = 9;
    GDateTime value;
    // With true, the tm is read as UTC and the value takes the machine's offset, +05:30. With
    // false, it is local time: 14:05:09 minus 5:30 is 08:35:09 UTC.
    value.SetAnsiCTm(given, true);
    EXPECT_EQ(UTCOf(value), (Fields{5, 1, 2024, 14, 5, 9}));
    EXPECT_EQ(OffsetOf(value), (Offset{1, 5, 30}));
    value.SetAnsiCTm(given, false);
    EXPECT_EQ(UTCOf(value), (Fields{5, 1, 2024, 8, 35, 9}));

    tm out;
    // GetAnsiCTm gives the UTC fields, with tm_isdst at -1.
    value.GetAnsiCTm(out);
    EXPECT_EQ(out.tm_mday, 5);
    EXPECT_EQ(out.tm_mon, 0);
    EXPECT_EQ(out.tm_year, 124);
    EXPECT_EQ(out.tm_hour, 8);
    EXPECT_EQ(out.tm_min, 35);
    EXPECT_EQ(out.tm_sec, 9);
    EXPECT_EQ(out.tm_isdst, -1);

    int day = 4, month = 1, year = 2024, hour = 20, minute = 15, second = 0;
    // Converts the fields in place: 20:15 on 4 January plus 13:45 is 10:00 on 5 January.
    GDateTime::TranslateUTCToLocal(day, month, year, hour, minute, second, 1, 13, 45);
    EXPECT_EQ((Fields{day, month, year, hour, minute, second}), (Fields{5, 1, 2024, 10, 0, 0}));
}

// ---- Texts ----

class GDateTimeTextTest : public ::testing::Test {
protected:
    // Each text test starts the foundation support and calls GDateTime::Initialize before any text
    // is made.
    void SetUp() override {
        StartFoundation();
        GDateTime::Initialize();
    }
};

TEST_F(GDateTimeTextTest, DateTexts) {
    // With an empty format the date reads as "Month D, YYYY". In a format, %1 is the day, %2 the
    // month name and %3 the year. Empty language and "enUS" both give English.
    struct Case {
        GDateTime value;
        bool inUTC;
        char const* format;
        char const* language;
        char const* text;
    } const cases[] = {
        {UTC(5, 1, 2024, 14), true, "", "", "January 5, 2024"},
        {UTC(31, 12, 1999), true, "", "", "December 31, 1999"},
        {UTC(1, 5, 2024), true, "", "enUS", "May 1, 2024"},
        // A language without its own texts falls back to English.
        {UTC(9, 9, 2024), true, "", "deDE", "September 9, 2024"},
        {UTC(5, 1, 2024), true, "%1. %2 %3", "", "5. January 2024"},
        {UTC(5, 1, 2024), true, "%3-%1", "", "2024-5"},
        // Local 6 January 01:30 at +02:00 is 5 January in UTC.
        {GDateTime(6, 1, 2024, 1, 30, 0, 1, 2, 0), false, "", "", "January 6, 2024"},
        {GDateTime(6, 1, 2024, 1, 30, 0, 1, 2, 0), true, "", "", "January 5, 2024"},
    };
    for (Case const& c : cases) {
        // The output starts non-empty, so the expected texts show that it is replaced and not
        // appended to.
        GString out("stale");
        c.value.GetDateAsString(out, c.inUTC, GString(c.format), GString(c.language));
        EXPECT_EQ(UTF8Of(out), c.text);
    }
    // "%2" alone yields each month's name in turn, checked against all twelve.
    for (int month = 1; month <= 12; ++month) {
        GString out;
        UTC(1, month, 2024).GetDateAsString(out, true, GString("%2"), GString());
        static char const* const cNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                             "July",    "August",   "September", "October", "November", "December"};
        EXPECT_EQ(UTF8Of(out), cNames[month - 1]);
    }
}

TEST_F(GDateTimeTextTest, TimeTexts) {
    // In time formats, %3 is the hour, %2 the minute and %1 the second, each two digits with
    // leading zeros. An empty format gives HH:MM:SS.
    struct Case {
        GDateTime value;
        bool inUTC;
        char const* format;
        char const* text;
    } const cases[] = {
        {UTC(5, 1, 2024, 9, 5, 3), true, "", "09:05:03"},
        {UTC(5, 1, 2024, 14, 5, 9), true, "", "14:05:09"},
        {UTC(5, 1, 2024, 0, 0, 0), true, "", "00:00:00"},
        {UTC(5, 1, 2024, 9, 5, 3), true, "%3h%2", "09h05"},
        {GDateTime(5, 1, 2024, 9, 5, 3, -1, 5, 30), false, "", "09:05:03"},
        {GDateTime(5, 1, 2024, 9, 5, 3, -1, 5, 30), true, "", "14:35:03"},
    };
    for (Case const& c : cases) {
        GString out;
        c.value.GetTimeAsString(out, c.inUTC, GString(c.format));
        EXPECT_EQ(UTF8Of(out), c.text);
    }
    // The format may be the output string itself.
    GString inPlace("%3.%2.%1");
    // The same GString is passed as format and output; the expected text shows the whole format
    // was applied.
    UTC(5, 1, 2024, 7, 8, 9).GetTimeAsString(inPlace, true, inPlace);
    EXPECT_EQ(UTF8Of(inPlace), "07.08.09");
}

} // namespace
