// File dates are UTC moments both ways, whatever the machine's time zone.
#include <fcntl.h>

#include <ctime>

#include "PMacFileSystemImpCocoaTestSupport.h"
#include "support/ScopedEnvironment.h"

namespace {

// The fixture pins TZ to a zone with daylight saving, then makes a file and a symlink to it. Date
// handling is therefore checked against local-time drift and against link following.
class PMacFileSystemImpCocoaDatesTest : public PMacFileSystemImpCocoaTest {
protected:
    void SetUp() override {
        mEnvironment.Set("TZ", "America/New_York");
        // tzset has to follow the TZ change so that the C library's local-time conversions use the
        // new zone.
        tzset();
        WriteFile((*this)("file"), "x");
        Link((*this)("file"), (*this)("link"));
    }
    void TearDown() override { tzset(); }

    // stat follows links, so this gives the target's mtime in whole seconds. A failed stat is
    // recorded as a test failure, and the zeroed field is returned.
    static std::time_t ModificationOf(const std::string& path) {
        struct stat info {};
        EXPECT_EQ(stat(path.c_str(), &info), 0);
        return info.st_mtim.tv_sec;
    }

    ScopedEnvironment mEnvironment;
};

TEST_F(PMacFileSystemImpCocoaDatesTest, ModificationDatesRoundTripInUTC) {
    // A winter and a summer date, so both offsets of the zone are crossed.
    const struct {
        int day, month, year, hour, minute, second;
    } cases[] = {{15, 1, 2020, 12, 34, 56}, {1, 7, 2021, 3, 0, 1}, {31, 12, 1999, 23, 59, 59}};
    for (const auto& c : cases) {
        // The date is built with true, as are the reads below, so the written moment can be
        // compared with timegm's UTC seconds.
        const GDateTime value(c.day, c.month, c.year, c.hour, c.minute, c.second, true);
        FS::SetFileSystemDateTime(FS::cModificationDate, G((*this)("file")), value);
        // timegm reads the fields as UTC whatever TZ says. For 15 Jan 2020 12:34:56 the file's
        // mtime must therefore be 1579091696.
        std::tm utc{};
        utc.tm_mday = c.day;
        // tm_mon counts from 0 and tm_year from 1900, so July 2021 becomes 6 and 121.
        utc.tm_mon = c.month - 1;
        utc.tm_year = c.year - 1900;
        utc.tm_hour = c.hour;
        utc.tm_min = c.minute;
        utc.tm_sec = c.second;
        EXPECT_EQ(ModificationOf((*this)("file")), timegm(&utc));

        GDateTime read;
        FS::GetFileSystemDateTime(FS::cModificationDate, G((*this)("file")), read);
        int day, month, year, hour, minute, second;
        read.GetDate(day, month, year, true);
        read.GetTime(hour, minute, second, true);
        EXPECT_EQ(day, c.day);
        EXPECT_EQ(month, c.month);
        EXPECT_EQ(year, c.year);
        EXPECT_EQ(hour, c.hour);
        EXPECT_EQ(minute, c.minute);
        EXPECT_EQ(second, c.second);
        // Besides matching field by field, the value read back must compare equal to the value
        // written.
        EXPECT_TRUE(read == value);
    }
}

// Setting the date through the link changes the target file. lstat then shows that the link's own
// mtime differs, so the link itself was left alone.
TEST_F(PMacFileSystemImpCocoaDatesTest, DatesAreThoseOfTheLinksTarget) {
    const GDateTime value(2, 2, 2002, 2, 2, 2, true);
    FS::SetFileSystemDateTime(FS::cModificationDate, G((*this)("link")), value);
    GDateTime read;
    FS::GetFileSystemDateTime(FS::cModificationDate, G((*this)("file")), read);
    EXPECT_TRUE(read == value);
    struct stat info {};
    ASSERT_EQ(lstat((*this)("link").c_str(), &info), 0);
    EXPECT_NE(info.st_mtim.tv_sec, ModificationOf((*this)("file")));
}

TEST_F(PMacFileSystemImpCocoaDatesTest, TheCreationDateReadsButCannotBeSet) {
    GDateTime before;
    FS::GetFileSystemDateTime(FS::cCreationDate, G((*this)("file")), before);
    // A file created in SetUp must have a creation date within 600 seconds of now, either side.
    EXPECT_LT(std::abs(before.GetSecondsBetween(GDateTime(true))), 600.0);
    // Setting the creation date raises no error, yet the value read afterwards is unchanged.
    FS::SetFileSystemDateTime(FS::cCreationDate, G((*this)("file")), GDateTime(1, 1, 2001, true));
    GDateTime after;
    FS::GetFileSystemDateTime(FS::cCreationDate, G((*this)("file")), after);
    EXPECT_TRUE(before == after);
}

// Reads of a missing item or a broken link throw 40278, writes throw 40275, and unconvertible text
// throws 40004 for both.
TEST_F(PMacFileSystemImpCocoaDatesTest, MissingItemsFail) {
    GDateTime out;
    EXPECT_EQ(ThrownID([&] { FS::GetFileSystemDateTime(FS::cModificationDate, G((*this)("missing")), out); }), 40278);
    // The target "nowhere" does not exist, so this makes a broken link.
    Link((*this)("nowhere"), (*this)("broken"));
    EXPECT_EQ(ThrownID([&] { FS::GetFileSystemDateTime(FS::cCreationDate, G((*this)("broken")), out); }), 40278);
    EXPECT_EQ(ThrownID([&] { FS::GetFileSystemDateTime(FS::cCreationDate, BadText(), out); }), 40004);
    for (auto type : {FS::cCreationDate, FS::cModificationDate}) {
        EXPECT_EQ(ThrownID([&] { FS::SetFileSystemDateTime(type, G((*this)("missing")), out); }), 40275);
        EXPECT_EQ(ThrownID([&] { FS::SetFileSystemDateTime(type, G((*this)("broken")), out); }), 40275);
        EXPECT_EQ(ThrownID([&] { FS::SetFileSystemDateTime(type, BadText(), out); }), 40004);
    }
}

}  // namespace
