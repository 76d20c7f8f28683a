/*
 * Keeps a moment as normalised UTC calendar fields, plus a separate offset from UTC in
 * sign-and-magnitude form, and derives local views, PDF date strings and display texts from them.
 * Changes to the fields go through Carry, which folds overflowing or negative parts into the
 * larger ones with floor division and lets timegm settle the lengths of days and months; a result
 * whose year cannot fit an int leaves the object unchanged. Local fields are never stored:
 * GetLocalTm adds the stored offset to the UTC fields on each call, so the offset has to be set
 * after the fields whenever it should follow the machine's zone at that moment. Initialize
 * registers the English month names and formats that the string methods look up by id.
 */
#include "core/values/GDateTime.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/bytes/GBuffer.h"
#include "core/text/GStringPool.h"
#include "core/text/GStringPoolData.h"
#include "core/text/GString.h"

namespace {

// Days in a Gregorian 400-year cycle; moving a date by whole cycles keeps its month and day.
constexpr long long cDaysPer400Years = 146097;
// 5999 minutes, so the hours of an offset stay within two digits.
constexpr int cMaxOffsetMinutes = 99 * 60 + 59;

// Division rounded toward negative infinity: FloorDiv(-1, 60) is -1 where / gives 0, so second -1
// carries as minute -1 and second 59.
long long FloorDiv(long long a, long long b) {
    long long q = a / b;
    if (a % b != 0 && (a < 0) != (b < 0))
        --q;
    return q;
}

bool FitsInt(long long value) { return value >= INT_MIN && value <= INT_MAX; }

// Seconds of a UTC broken-down time, which is normalised in place. timegm may return -1 for a
// valid moment, so success is told by tm_wday, which it only sets on success.
bool UTCTime(tm& fields, std::time_t& moment) {
    // tm_isdst is cleared because a UTC time has no daylight saving; tm_wday -1 is the sentinel
    // checked after the call.
    fields.tm_isdst = 0;
    fields.tm_wday = -1;
    const std::time_t t = timegm(&fields);
    if (fields.tm_wday == -1)
        return false;
    moment = t;
    return true;
}

// Carries the fields over into a normalised UTC broken-down time. Whole 400-year cycles of days go
// into the year first, so that day counts beyond an int still land on their date.
bool Carry(long long day, long long month, long long year, long long hour, long long minute, long long second,
           tm& out) {
    // Each field is brought into its range and its overflow moved up, e.g. second 125 gives minute
    // +2 and second 5; month is brought into 1 to 12 and its overflow goes into years.
    minute += FloorDiv(second, 60);
    second -= FloorDiv(second, 60) * 60;
    hour += FloorDiv(minute, 60);
    minute -= FloorDiv(minute, 60) * 60;
    day += FloorDiv(hour, 24);
    hour -= FloorDiv(hour, 24) * 24;
    year += FloorDiv(month - 1, 12);
    month -= FloorDiv(month - 1, 12) * 12;
    // After this, day is in 1 to 146097. Example: day 0 of March 2024 gives cycles -1, day 146097
    // and year 1624, which timegm turns back into 29 February 2024.
    const long long cycles = FloorDiv(day - 1, cDaysPer400Years);
    day -= cycles * cDaysPer400Years;
    year += cycles * 400;
    // Both the tm_year value and the year itself must fit an int.
    if (!FitsInt(year - 1900) || !FitsInt(year))
        return false;
    out = tm{};
    out.tm_mday = static_cast<int>(day);
    out.tm_mon = static_cast<int>(month - 1);
    out.tm_year = static_cast<int>(year - 1900);
    out.tm_hour = static_cast<int>(hour);
    out.tm_min = static_cast<int>(minute);
    out.tm_sec = static_cast<int>(second);
    std::time_t ignored;
    // Spreading up to 146097 remaining days can add about 400 years, so the normalised year is
    // checked once more so that tm_year + 1900 fits an int.
    return UTCTime(out, ignored) && out.tm_year <= INT_MAX - 1900;
}

// Gregorian rule: 2000 is a leap year, 1900 is not.
bool IsLeapYear(long long year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// month must be 1 to 12; the caller checks that before calling.
int DaysInMonth(long long year, unsigned month) {
    static const int cDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : cDays[month - 1];
}

// Splits an offset in seconds as the machine reports it into sign, hours and minutes.
void SplitOffset(long long seconds, int& sign, int& hours, int& minutes) {
    // Example: -19800 gives sign -1, hours 5 and minutes 30; any seconds beyond a whole minute are
    // dropped.
    sign = seconds < 0 ? -1 : 1;
    const double magnitude = std::fabs(static_cast<double>(seconds)) + 0.5;
    hours = static_cast<int>(std::floor(magnitude / 3600));
    minutes = static_cast<int>(std::floor((magnitude - hours * 3600.0) / 60));
}

// tm_gmtoff is the local offset east of UTC at that moment, daylight saving included; when false,
// the outputs are left unset.
bool MachineOffsetAt(std::time_t moment, int& sign, int& hours, int& minutes) {
    tm local;
    if (localtime_r(&moment, &local) == nullptr)
        return false;
    SplitOffset(local.tm_gmtoff, sign, hours, minutes);
    return true;
}

// The date and time texts; registered by Initialize.
constexpr GStringPoolDataStruct cEnglishTexts[] = {
    {2401, "January"},   {2402, "February"}, {2403, "March"},    {2404, "April"},     {2405, "May"},
    {2406, "June"},      {2407, "July"},     {2408, "August"},   {2409, "September"}, {2410, "October"},
    {2411, "November"},  {2412, "December"}, {2413, "%2 %1, %3"}, {2414, "%3:%2:%1"},
};

// The text of id in language (empty: the current one, with the pools' fallbacks); a language
// without the text falls back to English.
GString LookUpText(int id, GString const& language) {
    GString text;
    if (language.IsEmpty())
        GStringPool::GetString(id, text);
    else if (!GStringPool::GetString(language, id, text))
        GStringPool::GetString(GStringPool::GetEnglish(), id, text);
    return text;
}

// The digits of a PDF date, read as sscanf's "%<width>u" reads them, without signs.
class PDFDateScanner {
public:
    PDFDateScanner(unsigned char const* begin, unsigned char const* end) : mAt(begin), mEnd(end) {}

    // Skips leading whitespace, then reads up to width digits; false when no digit follows, with
    // value unset but the whitespace consumed. Example: with width 2, "0530" reads 5 and the next
    // call reads 30.
    bool Number(int width, unsigned& value) {
        while (mAt < mEnd && IsSpace(*mAt))
            ++mAt;
        unsigned char const* start = mAt;
        unsigned number = 0;
        while (mAt < mEnd && mAt - start < width && *mAt >= '0' && *mAt <= '9')
            number = number * 10 + static_cast<unsigned>(*mAt++ - '0');
        if (mAt == start)
            return false;
        value = number;
        return true;
    }

    // Matches one byte exactly, without skipping whitespace first.
    bool Literal(unsigned char c) {
        if (mAt == mEnd || *mAt != c)
            return false;
        ++mAt;
        return true;
    }

private:
    // The C whitespace set: space, tab, line feed, vertical tab, form feed and carriage return.
    static bool IsSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

    unsigned char const* mAt;
    unsigned char const* mEnd;
};

// The length of the run of digits at the start of [begin, end).
long DigitRun(unsigned char const* begin, unsigned char const* end) {
    unsigned char const* at = begin;
    while (at < end && *at >= '0' && *at <= '9')
        ++at;
    return at - begin;
}

// Old writers put the year as "19" followed by the year minus 1900, so 2000 to 2099 became 19100
// to 19199. A real year 1910 to 1919 starts the same way; it is told apart by the number of
// digits, which is even for four-digit years (YYYY, YYYYMM, ...) and odd for five-digit ones.
bool IsFiveDigitYear(unsigned char const* begin, unsigned char const* end) {
    // Example: "19105" has five digits and reads as 19105, which the caller maps to 2005; "191012"
    // has six digits and reads as December 1910.
    if (end - begin < 5 || begin[0] != '1' || begin[1] != '9' || begin[2] != '1')
        return false;
    const long digits = DigitRun(begin, end);
    return digits >= 5 && digits % 2 == 1;
}

} // namespace

// Without now, the value is 1 January 1980, 00:00:00 UTC; with it, the current UTC time and the
// machine's present offset.
GDateTime::GDateTime(bool now)
    : mDay(1), mMonth(1), mYear(1980), mHour(0), mMinute(0), mSecond(0), mSign(1), mOffsetHours(0),
      mOffsetMinutes(0) {
    if (!now)
        return;
    const std::time_t moment = std::time(nullptr);
    tm utc;
    if (gmtime_r(&moment, &utc) == nullptr)
        return;
    SetUTCFields(utc);
    GetLocalToUTCDifference(mSign, mOffsetHours, mOffsetMinutes);
}

// The time of day is set to 12:00:00.
GDateTime::GDateTime(int day, int month, int year, bool isUTC) : GDateTime(day, month, year, 12, 0, 0, isUTC) {}

// The offset is the machine's at the stored moment, so a summer date gets the summer offset; if
// the fields could not be set, the 1980 default stays and its offset is taken.
GDateTime::GDateTime(int day, int month, int year, int hour, int minute, int second, bool isUTC) : GDateTime() {
    Set(day, month, year, hour, minute, second, isUTC);
    std::time_t moment;
    if (GetMoment(moment))
        SetMachineOffsetAt(moment);
}

// The fields are given in local time at the stated offset and stored in UTC; the offset is then
// kept as given, clamped as SetOffset does.
GDateTime::GDateTime(int day, int month, int year, int hour, int minute, int second, int sign, int offsetHours,
                     int offsetMinutes)
    : GDateTime() {
    Set(day, month, year, hour, minute, second, sign, offsetHours, offsetMinutes);
    SetOffset(sign, offsetHours, offsetMinutes);
}

// On a failed carry the object is left as it was; the offset is never touched here.
void GDateTime::Set(int day, int month, int year, int hour, int minute, int second, bool isUTC) {
    tm fields;
    if (!Carry(day, month, year, hour, minute, second, fields))
        return;
    if (!isUTC) {
        tm local = fields;
        // tm_isdst -1 lets mktime decide on daylight saving itself; tm_wday -1 tells whether it
        // succeeded, as in UTCTime.
        local.tm_isdst = -1;
        local.tm_wday = -1;
        const std::time_t moment = std::mktime(&local);
        tm utc;
        // A local time the machine cannot convert is taken as UTC.
        if (local.tm_wday != -1 && gmtime_r(&moment, &utc) != nullptr && utc.tm_year <= INT_MAX - 1900)
            fields = utc;
    }
    SetUTCFields(fields);
}

void GDateTime::Set(int day, int month, int year, int hour, int minute, int second, int sign, int offsetHours,
                    int offsetMinutes) {
    // Local time minus offset gives UTC: 10:00 at +02:00 stores 08:00, and 10:00 at -05:00 stores
    // 15:00.
    const long long direction = sign < 0 ? -1 : 1;
    StoreCarried(day, month, year, hour - direction * offsetHours, minute - direction * offsetMinutes, second);
}

// The fields are carried again; if that fails, only the offset is copied.
void GDateTime::Set(GDateTime const& other) {
    StoreCarried(other.mDay, other.mMonth, other.mYear, other.mHour, other.mMinute, other.mSecond);
    mSign = other.mSign;
    mOffsetHours = other.mOffsetHours;
    mOffsetMinutes = other.mOffsetMinutes;
}

// In local mode the local time of day is kept and the offset is subtracted from its seconds, so
// the carry yields UTC. Example: at +02:00 and local 14:00, seconds become -7200 and 12:00 UTC is
// stored on the new date.
void GDateTime::SetDate(int day, int month, int year, bool isUTC) {
    if (isUTC) {
        StoreCarried(day, month, year, mHour, mMinute, mSecond);
        return;
    }
    tm local;
    GetLocalTm(local);
    const std::time_t offset = OffsetSeconds();
    StoreCarried(day, month, year, local.tm_hour, local.tm_min, static_cast<long long>(local.tm_sec) - offset);
}

// The local date is kept and the new time is read as local at the stored offset, e.g. 09:30 at
// -05:00 gives second 18000 and so 14:30 UTC.
void GDateTime::SetTime(int hour, int minute, int second, bool isUTC) {
    if (isUTC) {
        StoreCarried(mDay, mMonth, mYear, hour, minute, second);
        return;
    }
    tm local;
    GetLocalTm(local);
    const std::time_t offset = OffsetSeconds();
    StoreCarried(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900LL, hour, minute,
                 static_cast<long long>(second) - offset);
}

// A year that does not fit an int once 1900 is added leaves the object as it was; otherwise the
// offset then follows the machine at the new moment.
void GDateTime::SetAnsiCTm(tm const& time, bool isUTC) {
    const long long year = time.tm_year + 1900LL;
    if (!FitsInt(year))
        return;
    Set(time.tm_mday, time.tm_mon + 1, static_cast<int>(year), time.tm_hour, time.tm_min, time.tm_sec, isUTC);
    std::time_t moment;
    if (GetMoment(moment))
        SetMachineOffsetAt(moment);
}

// The UTC fields as stored, with tm_wday and tm_yday zero; tm_isdst -1 leaves daylight saving for
// mktime to decide.
void GDateTime::GetAnsiCTm(tm& time) const {
    time = tm{};
    time.tm_mday = mDay;
    time.tm_mon = mMonth - 1;
    time.tm_year = mYear - 1900;
    time.tm_hour = mHour;
    time.tm_min = mMinute;
    time.tm_sec = mSecond;
    time.tm_isdst = -1;
}

void GDateTime::Normalize() { StoreCarried(mDay, mMonth, mYear, mHour, mMinute, mSecond); }

// Local values come from the stored offset, not from the machine's zone.
void GDateTime::GetDate(int& day, int& month, int& year, bool inUTC) const {
    if (inUTC) {
        day = mDay;
        month = mMonth;
        year = mYear;
        return;
    }
    tm local;
    GetLocalTm(local);
    day = local.tm_mday;
    month = local.tm_mon + 1;
    year = local.tm_year + 1900;
}

void GDateTime::GetTime(int& hour, int& minute, int& second, bool inUTC) const {
    if (inUTC) {
        hour = mHour;
        minute = mMinute;
        second = mSecond;
        return;
    }
    tm local;
    GetLocalTm(local);
    hour = local.tm_hour;
    minute = local.tm_min;
    second = local.tm_sec;
}

void GDateTime::GetOffset(int& sign, int& hours, int& minutes) const {
    sign = mSign;
    hours = mOffsetHours;
    minutes = mOffsetMinutes;
}

// The sum is formed in long long, so adding near INT_MAX carries into months instead of
// overflowing.
void GDateTime::AddDays(int days) { StoreCarried(static_cast<long long>(mDay) + days, mMonth, mYear, mHour, mMinute, mSecond); }

void GDateTime::AddMonths(int months) {
    StoreCarried(mDay, static_cast<long long>(mMonth) + months, mYear, mHour, mMinute, mSecond);
}

// Every part is added before a single carry, so adding 1 month and 1 day to 31 January 2023 gives
// 32 February, which carries to 4 March.
void GDateTime::AddTime(int days, int months, int years, int hours, int minutes, int seconds) {
    StoreCarried(static_cast<long long>(mDay) + days, static_cast<long long>(mMonth) + months,
                 static_cast<long long>(mYear) + years, static_cast<long long>(mHour) + hours,
                 static_cast<long long>(mMinute) + minutes, static_cast<long long>(mSecond) + seconds);
}

// Compares the UTC fields from year down to second; offsets play no part, so the same moment held
// at two offsets compares equal.
int GDateTime::CompareWith(GDateTime const& other) const {
    const int mine[6] = {mYear, mMonth, mDay, mHour, mMinute, mSecond};
    const int theirs[6] = {other.mYear, other.mMonth, other.mDay, other.mHour, other.mMinute, other.mSecond};
    for (int i = 0; i < 6; ++i) {
        if (mine[i] != theirs[i])
            return mine[i] < theirs[i] ? -1 : 1;
    }
    return 0;
}

// False when either moment cannot be formed; the difference must be strictly below seconds, so a
// tolerance of 0 never matches.
bool GDateTime::AreEqual(GDateTime const& a, GDateTime const& b, double seconds) {
    std::time_t first;
    std::time_t second;
    if (!a.GetMoment(first) || !b.GetMoment(second))
        return false;
    return std::fabs(std::difftime(first, second)) < seconds;
}

// Positive when this moment is the later one; 0 both for equal moments and when either moment
// cannot be formed.
double GDateTime::GetSecondsBetween(GDateTime const& other) const {
    std::time_t mine;
    std::time_t theirs;
    if (!GetMoment(mine) || !other.GetMoment(theirs))
        return 0;
    return std::difftime(mine, theirs);
}

// Whole days are counted toward zero: -36 hours gives -1.
int GDateTime::GetDaysBetween(GDateTime const& other) const {
    // Beyond an int of days only for moments millions of years apart.
    const double days = std::trunc(GetSecondsBetween(other) / 86400);
    if (days >= INT_MAX)
        return INT_MAX;
    if (days <= INT_MIN)
        return INT_MIN;
    return static_cast<int>(days);
}

long long GDateTime::ElapsedSeconds() {
    // The time since boot, counting suspended time as the kernel's boot time does.
    timespec now;
    // 0 is returned when the clock cannot be read.
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0 || now.tv_sec < 0)
        return 0;
    return now.tv_sec;
}

// The offset in effect now; on failure it reads as +00:00.
void GDateTime::GetLocalToUTCDifference(int& sign, int& hours, int& minutes) {
    if (!MachineOffsetAt(std::time(nullptr), sign, hours, minutes)) {
        sign = 1;
        hours = 0;
        minutes = 0;
    }
}

// Adds the offset to the UTC fields to give local ones; if the carry fails, the arguments are left
// as they came.
void GDateTime::TranslateUTCToLocal(int& day, int& month, int& year, int& hour, int& minute, int& second, int sign,
                                    int offsetHours, int offsetMinutes) {
    const long long direction = sign < 0 ? -1 : 1;
    tm local;
    if (!Carry(day, month, year, hour + direction * offsetHours, minute + direction * offsetMinutes, second, local))
        return;
    day = local.tm_mday;
    month = local.tm_mon + 1;
    year = local.tm_year + 1900;
    hour = local.tm_hour;
    minute = local.tm_min;
    second = local.tm_sec;
}

// Writes "D:YYYYMMDDHHmmSS" in local time, followed by "Z" for a zero offset or by the offset as
// "+HH'mm'", e.g. D:20240305143000+02'00'.
void GDateTime::GetAsPDFDateTime(GBuffer& out) const {
    tm fields;
    GetLocalTm(fields);
    // The offset parts are magnitudes, so this holds only for a zero offset.
    bool inUTC = mOffsetHours <= 0 && mOffsetMinutes <= 0;
    // Four digits of year: near year 0 or 9999 the local year may not fit where the UTC one does.
    if (fields.tm_year < -1900 || fields.tm_year > 9999 - 1900) {
        GetAnsiCTm(fields);
        inUTC = true;
    }
    if (fields.tm_year < -1900 || fields.tm_year > 9999 - 1900) {
        out.Clear();
        return;
    }
    // The longest form is 23 bytes: 16 for the prefix and digits, 7 for the offset.
    char text[32];
    int n = std::snprintf(text, sizeof text, "D:%04d%02d%02d%02d%02d%02d", fields.tm_year + 1900, fields.tm_mon + 1,
                          fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec);
    if (inUTC)
        n += std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), "Z");
    else
        n += std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), "%c%02d'%02d'", mSign < 0 ? '-' : '+',
                           mOffsetHours, mOffsetMinutes);
    out.Set(reinterpret_cast<unsigned char const*>(text), n);
}

// Returns 0 and leaves the object unchanged when the text is not a date, 2 when it used the
// five-digit year form, and 1 otherwise.
int GDateTime::SetFromPDFDateTime(GBuffer const& text) {
    // The text ends at its first zero byte, as a C reader would see it.
    unsigned char const* begin = text.GetPtr();
    unsigned char const* end = begin + std::strlen(reinterpret_cast<char const*>(begin));
    if (end - begin < 2)
        return 0;
    // The "D:" prefix is optional, but a leading D must be followed by a colon.
    if (begin[0] == 'D') {
        if (begin[1] != ':')
            return 0;
        begin += 2;
    }
    if (end - begin < 4)
        return 0;
    // mark is the first '+', '-' or 'Z', or end; the date digits lie before it.
    unsigned char const* mark = begin;
    while (mark < end && *mark != '+' && *mark != '-' && *mark != 'Z')
        ++mark;
    if (mark - begin < 4)
        return 0;

    const bool fiveDigitYear = IsFiveDigitYear(begin, mark);
    unsigned fields[6] = {2000, 1, 1, 0, 0, 0};  // year, month, day, hour, minute, second
    PDFDateScanner date(begin, mark);
    int read = 0;
    // Reading stops at the first field without digits, so "2024" alone gives 1 January 2024 at
    // midnight; unread fields keep month 1, day 1 and zeros.
    while (read < 6 && date.Number(read == 0 ? (fiveDigitYear ? 5 : 4) : 2, fields[read]))
        ++read;
    if (read == 0)
        return 0;
    // Example: 19105 minus 17100 gives 2005.
    const long long year = fiveDigitYear ? fields[0] - 17100LL : fields[0];
    const unsigned month = fields[1];
    const unsigned day = fields[2];
    // Second 60 is refused like minute 60: a leap second carried into the next minute would be
    // a different moment from the one the text names.
    if (month < 1 || month > 12 || day < 1 || static_cast<int>(day) > DaysInMonth(year, month) || fields[3] >= 24 ||
        fields[4] >= 60 || fields[5] >= 60)
        return 0;

    // With no zone, the time is read as UTC and the object's current offset is kept.
    int sign = mSign;
    unsigned offsetHours = static_cast<unsigned>(mOffsetHours);
    unsigned offsetMinutes = static_cast<unsigned>(mOffsetMinutes);
    long long toUTCHours = 0;
    long long toUTCMinutes = 0;
    if (mark < end && *mark == 'Z') {
        sign = 1;
        offsetHours = 0;
        offsetMinutes = 0;
    } else if (mark < end) {
        sign = *mark == '-' ? -1 : 1;
        PDFDateScanner zone(mark + 1, end);
        offsetHours = 0;
        offsetMinutes = 0;
        // "+05'30'" gives 5 and 30; a zone of hours only, such as "-08", gives minutes 0; anything
        // after the minutes is ignored.
        if (zone.Number(2, offsetHours) && zone.Literal('\''))
            zone.Number(2, offsetMinutes);
        if (offsetHours >= 24 || offsetMinutes >= 60)
            return 0;
        // Converting to UTC subtracts the offset: 14:00 at -08'00' becomes 22:00.
        toUTCHours = -sign * static_cast<long long>(offsetHours);
        toUTCMinutes = -sign * static_cast<long long>(offsetMinutes);
    }
    tm utc;
    if (!Carry(day, month, year, fields[3] + toUTCHours, fields[4] + toUTCMinutes, fields[5], utc))
        return 0;
    SetUTCFields(utc);
    SetOffset(sign, static_cast<int>(offsetHours), static_cast<int>(offsetMinutes));
    return fiveDigitYear ? 2 : 1;
}

// Returns what SetFromPDFDateTime would return, without changing any caller's object.
int GDateTime::CheckPDFDateTime(GBuffer const& text) {
    GDateTime scratch;  // the result does not depend on the starting value
    return scratch.SetFromPDFDateTime(text);
}

// Ids 2401 to 2412 are the month names, so 2400 + month picks one; the arguments fill %1 with the
// day, %2 with the month name and %3 with the year, e.g. "March 5, 2024" from the default format.
void GDateTime::GetDateAsString(GString& out, bool inUTC, GString const& format, GString const& language) const {
    int day;
    int month;
    int year;
    GetDate(day, month, year, inUTC);
    GString result = format.IsEmpty() ? LookUpText(2413, language) : format;
    result.SubstituteParams(GString(day), LookUpText(2400 + month, language), GString(year));
    out = result;
}

// The default "%3:%2:%1" receives seconds, minutes and hours in that order, each set with width 2;
// it is always looked up in the current language.
void GDateTime::GetTimeAsString(GString& out, bool inUTC, GString const& format) const {
    int hour;
    int minute;
    int second;
    GetTime(hour, minute, second, inUTC);
    GString result = format.IsEmpty() ? LookUpText(2414, GString()) : format;
    GString seconds;
    GString minutes;
    GString hours;
    seconds.SetInt(second, 2);
    minutes.SetInt(minute, 2);
    hours.SetInt(hour, 2);
    result.SubstituteParams(seconds, minutes, hours);
    out = result;
}

// Adds the English texts for ids 2401 to 2414 to the string pool data.
void GDateTime::Initialize() {
    GStringPoolData::AddEnglishTexts(cEnglishTexts, static_cast<int>(sizeof cEnglishTexts / sizeof cEnglishTexts[0]));
}

// Copied without checks: utc is expected to be normalised already, as gmtime and Carry give it.
void GDateTime::SetUTCFields(tm const& utc) {
    mDay = utc.tm_mday;
    mMonth = utc.tm_mon + 1;
    mYear = utc.tm_year + 1900;
    mHour = utc.tm_hour;
    mMinute = utc.tm_min;
    mSecond = utc.tm_sec;
}

// Kept as sign and magnitude with minutes below 60, at most 99:59 so that the PDF form holds it;
// a zero offset has the sign +1, as "Z" reads.
void GDateTime::SetOffset(int sign, int hours, int minutes) {
    // Example: hours -1 and minutes 30 with sign +1 give total -30, so the sign flips and -00:30
    // is kept; 120 hours are clamped to 99:59.
    long long total = static_cast<long long>(hours) * 60 + minutes;
    mSign = sign < 0 && total != 0 ? -1 : 1;
    if (total < 0) {
        mSign = -mSign;
        total = -total;
    }
    if (total > cMaxOffsetMinutes)
        total = cMaxOffsetMinutes;
    mOffsetHours = static_cast<int>(total / 60);
    mOffsetMinutes = static_cast<int>(total % 60);
}

// If the machine's offset cannot be read, the stored one stays.
void GDateTime::SetMachineOffsetAt(std::time_t moment) {
    int sign;
    int hours;
    int minutes;
    if (MachineOffsetAt(moment, sign, hours, minutes))
        SetOffset(sign, hours, minutes);
}

// Seconds since the epoch of the stored UTC fields; false when the carry or timegm fails.
bool GDateTime::GetMoment(std::time_t& moment) const {
    tm fields;
    return Carry(mDay, mMonth, mYear, mHour, mMinute, mSecond, fields) && UTCTime(fields, moment);
}

// Signed seconds east of UTC, e.g. -05:30 gives -19800.
std::time_t GDateTime::OffsetSeconds() const {
    return mSign * (static_cast<std::time_t>(mOffsetHours) * 3600 + static_cast<std::time_t>(mOffsetMinutes) * 60);
}

// The stored offset is added to the UTC fields; if that carry fails, the plain UTC fields are
// returned instead.
void GDateTime::GetLocalTm(tm& local) const {
    const long long direction = mSign < 0 ? -1 : 1;
    if (Carry(mDay, mMonth, mYear, mHour + direction * mOffsetHours, mMinute + direction * mOffsetMinutes, mSecond,
              local))
        return;
    GetAnsiCTm(local);
}

// False, with the object left unchanged, when the carry fails, e.g. when the year leaves the int
// range.
bool GDateTime::StoreCarried(long long day, long long month, long long year, long long hour, long long minute,
                             long long second) {
    tm utc;
    if (!Carry(day, month, year, hour, minute, second, utc))
        return false;
    SetUTCFields(utc);
    return true;
}
