/*
 * Checks how FromErrno turns POSIX errno values into 16-bit file-manager result codes, and what it
 * falls back to for values it does not list. Also checks that ThrowInternal raises a
 * GCustomException with ID 40275 whose description is the system's strerror text.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "core/base/GException.h"
#include "mac/filesystem/PMacFileErrors.h"
#include "support/ExceptionTestText.h"

namespace {

// The mapping is many-to-one: ENOENT, ENOTDIR and ELOOP all give -43. Only 0 gives 0.
TEST(PMacFileErrorsTest, EveryErrnoMapsToItsFileManagerCode) {
    const struct {
        int error;
        int16_t code;
    } cases[] = {
        {0, 0},          {ENOENT, -43},       {ENOTDIR, -43}, {ELOOP, -43},     {EEXIST, -48},   {EACCES, -5000},
        {EPERM, -5000},  {ENAMETOOLONG, -37}, {EILSEQ, -37},  {EXDEV, -1303},   {EIO, -36},      {ENOSPC, -34},
        {EDQUOT, -34},   {EROFS, -44},        {EBUSY, -47},   {ENOTEMPTY, -47}, {ETXTBSY, -47},  {EMFILE, -42},
        {ENFILE, -42},   {EISDIR, -1302},     {EFBIG, -1309}, {ENOMEM, -41},    {EINVAL, -50},   {ENODEV, -35},
        {ENXIO, -35},
    };
    // The strerror text labels any failing row, so the output shows which errno went wrong.
    for (const auto& c : cases)
        EXPECT_EQ(PMacFileErrors::FromErrno(c.error), c.code) << std::strerror(c.error);
}

// An unlisted errno, including an out-of-range or a negative one, falls back to cIOErr and never
// to 0.
TEST(PMacFileErrorsTest, AnErrnoWithoutEntryIsAnIOErrorNeverSuccess) {
    EXPECT_EQ(PMacFileErrors::FromErrno(EPROTO), PMacFileErrors::cIOErr);
    EXPECT_EQ(PMacFileErrors::FromErrno(123456), PMacFileErrors::cIOErr);
    EXPECT_EQ(PMacFileErrors::FromErrno(-1), PMacFileErrors::cIOErr);
}

TEST(PMacFileErrorsTest, InternalErrorsCarryTheSystemsText) {
    // Foundation and the exception machinery are set up before the throw.
    StartFoundation();
    GException::Initialize();
    try {
        PMacFileErrors::ThrowInternal(EACCES);
    } catch (const GCustomException& e) {
        EXPECT_EQ(e.GetExceptionID(), 40275);
        EXPECT_EQ(Text(e.GetDescription()), std::strerror(EACCES));
        return;
    }
    // Reached only when ThrowInternal returns without throwing, because the catch block returns.
    FAIL() << "nothing thrown";
}

}  // namespace
