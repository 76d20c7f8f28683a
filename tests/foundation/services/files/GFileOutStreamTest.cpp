/*
 * Tests GFileOutStream, a write stream that opens or creates its file, or works over a handle the
 * caller opened, either lent by raw pointer or handed over in a GAutoPtr. The cases cover
 * overwriting with and without truncation, creation of missing folders under the umask, open and
 * write failures surfaced as PUNIXSystemException with their errno, Skip forward into a gap and
 * backward clamped at the start, cached length and position that stay right around pending moves,
 * reopening a handle for writing, and a writer that keeps others from opening the file. Most
 * checks read the file back from disk with ReadFile.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "core/bytes/GBuffer.h"
#include "core/memory/GAutoPtr.h"
#include "core/text/encodings/GUTF8Encoding.h"
#include "mac/filesystem/PUNIXSystemException.h"
#include "services/files/GFileInStream.h"
#include "services/files/GFileOutStream.h"
#include "support/FileFixtures.h"
#include "support/FoundationStartup.h"
#include "support/ScopedTempFolder.h"
#include "support/UnprivilegedChild.h"

namespace {

GPathName P(std::string const& utf8) {
    return GPathName(GString(utf8.c_str(), GUTF8Encoding::GetInstance()));
}

GBuffer B(std::string const& bytes) {
    // Wraps the bytes of a std::string in a GBuffer of exactly its size.
    return GBuffer(reinterpret_cast<unsigned char const*>(bytes.data()), static_cast<int>(bytes.size()));
}

class FileOutStream : public ::testing::Test {
protected:
    void SetUp() override {
        StartFoundation();
        mPath = mTemp / "file";
    }

    ScopedTempFolder mTemp;
    std::string mPath;
};

TEST_F(FileOutStream, OverwritingKeepsTheTailUnlessTruncating) {
    struct Case {
        bool truncate;
        std::string expected;
    };
    // Each case rewrites the ten-byte file first; without truncation the 3 written bytes replace
    // only the head, with it the file is cut to them.
    for (Case const& c : {Case{false, "xyzDEFGHIJ"}, Case{true, "xyz"}}) {
        WriteFile(mPath, "ABCDEFGHIJ");
        {
            GFileOutStream stream(P(mPath), c.truncate);
            EXPECT_EQ(stream.Write(B("xy")), 2);
            EXPECT_EQ(stream.Write(B("z")), 1);
            // An empty buffer writes nothing and returns 0.
            EXPECT_EQ(stream.Write(GBuffer()), 0);
            stream.Flush();
            // Every write is in the file at once.
            EXPECT_EQ(ReadFile(mPath).substr(0, 3), "xyz");
        }
        EXPECT_EQ(ReadFile(mPath), c.expected) << "truncate " << c.truncate;
    }
}

TEST_F(FileOutStream, CreatesTheFileAndMissingFoldersWithTheUsersUmask) {
    // The modes match files created with 0666 and folders with 0777, less the umask: 0644 and 0755
    // here, 0600 under 077 below.
    ScopedUmask mask(022);
    const std::string path = mTemp / "a/b/c/new.txt";
    {
        GFileOutStream stream(P(path), false);
        EXPECT_EQ(stream.Write(B("hello")), 5);
    }
    EXPECT_EQ(ReadFile(path), "hello");
    EXPECT_EQ(ModeOf(path), 0644);
    EXPECT_EQ(ModeOf(mTemp / "a"), 0755);
    EXPECT_EQ(ModeOf(mTemp / "a/b/c"), 0755);
    {
        ScopedUmask tighter(077);
        // Constructing with truncation alone creates the file, empty although nothing is written.
        GFileOutStream stream(P(mTemp / "private"), true);
    }
    EXPECT_EQ(ModeOf(mTemp / "private"), 0600);
    EXPECT_EQ(ReadFile(mTemp / "private"), "");
}

TEST_F(FileOutStream, WhatCannotBeOpenedThrowsAndCreatesNothing) {
    WriteFile(mTemp / "plain", "x");
    struct Case {
        std::string path;
        int error;
    };
    // A path below a plain file fails with ENOTDIR, the temporary folder itself with EISDIR;
    // neither may create anything or touch plain.
    for (Case const& c : {Case{mTemp / "plain/below", ENOTDIR}, Case{mTemp.Path(), EISDIR}}) {
        try {
            GFileOutStream stream(P(c.path), false);
            FAIL() << "opened " << c.path;
        } catch (PUNIXSystemException const& error) {
            EXPECT_EQ(error.GetSystemErrorCode(), c.error) << c.path;
        }
    }
    EXPECT_EQ(ReadFile(mTemp / "plain"), "x");
}

TEST_F(FileOutStream, AFolderWithoutWriteAccessRefusesTheFile) {
    // Root passes folder permission checks, so the refusal can only be seen from a child running
    // as an unprivileged user.
    if (!UnprivilegedChild::IsRoot())
        GTEST_SKIP() << "needs root to drop to an unprivileged user";
    // 0755 leaves the root-owned folder unwritable for any other user.
    ASSERT_EQ(chmod(mTemp.Path().c_str(), 0755), 0);
    const std::string folder = mTemp.Path();
    const int status = UnprivilegedChild::Run([&]() {
        // A file directly in the folder and one that needs a missing subfolder must both fail with
        // EACCES; the exit status tells which check broke: 1 opened, 2 wrong errno.
        for (std::string const& path : {folder + "/new", folder + "/missing/new"}) {
            try {
                GFileOutStream stream(P(path), true);
                return 1;
            } catch (PUNIXSystemException const& error) {
                if (error.GetSystemErrorCode() != EACCES)
                    return 2;
            }
        }
        return 0;
    });
    // Status 255 means the child could not drop privileges, so the test is skipped, not failed.
    if (status == 255)
        GTEST_SKIP() << "could not drop to an unprivileged user";
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(Exists(mTemp / "new"));
    EXPECT_FALSE(Exists(mTemp / "missing"));
}

TEST_F(FileOutStream, WriteErrorsSurfaceAsExceptions) {
    // A device that is always full.
    if (!Exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // Opening the device succeeds; only the write fails, with ENOSPC.
    GFileOutStream full(P("/dev/full"), false);
    try {
        full.Write(B("data"));
        FAIL() << "a write to a full device passed";
    } catch (PUNIXSystemException const& error) {
        EXPECT_EQ(error.GetSystemErrorCode(), ENOSPC);
    }
}

TEST_F(FileOutStream, WritingThroughAReadOnlyHandleThrows) {
    WriteFile(mPath, "abc");
    GFileOutStream::File file(P(mPath), false);
    // The handle is opened for reading only; writing through it must throw and leave the file as
    // abc.
    file.SetOpenMode(PUNIXFileImp::cRead);
    file.Open(PUNIXFileImp::cRead);
    file.SetIsOpen(true);
    GFileOutStream stream(&file);
    EXPECT_THROW(stream.Write(B("x")), PUNIXSystemException);
    EXPECT_EQ(ReadFile(mPath), "abc");
}

TEST_F(FileOutStream, SkipLeavesAGapAndMovesBackNoFurtherThanTheStart) {
    {
        GFileOutStream stream(P(mPath), true);
        stream.Write(B("ab"));
        // From 2, a skip of 3 moves to 5 without writing, so c lands at offset 5, the file is 6
        // long and offsets 2 and 3 read back as zero bytes.
        EXPECT_EQ(stream.Skip(3), 3);
        stream.Write(B("c"));
        EXPECT_EQ(stream.GetLength(), 6);
        // Backward skips are allowed here: -2 from 6 moves to 4, where D is written.
        EXPECT_EQ(stream.Skip(-2), -2);
        stream.Write(B("D"));
        // From position 5 a skip of -100 is clamped at the start and returns the -5 actually
        // moved; E then replaces a.
        EXPECT_EQ(stream.Skip(-100), -5);
        stream.Write(B("E"));
        EXPECT_EQ(stream.Skip(0), 0);
    }
    EXPECT_EQ(ReadFile(mPath), std::string("Eb\0\0D", 5) + "c");
}

TEST_F(FileOutStream, ResetWritesFromTheStartAgain) {
    {
        GFileOutStream stream(P(mPath), true);
        stream.Write(B("abcdef"));
        // Reset goes back to 0 without truncating, so XY replaces only the first two bytes.
        stream.Reset();
        stream.Write(B("XY"));
    }
    EXPECT_EQ(ReadFile(mPath), "XYcdef");
}

TEST_F(FileOutStream, LengthAndPositionsStayRightAroundCachedValues) {
    WriteFile(mPath, "0123456789");
    GFileOutStream stream(P(mPath), false);
    stream.Write(B("ab"));
    // Each write advances the cached position by the bytes written.
    EXPECT_EQ(stream.GetFile()->GetCachedPos(), 2);
    // A skip not yet applied survives the measuring of the length.
    stream.Skip(10);
    EXPECT_EQ(stream.GetLength(), 10);
    // Z lands at 12, two past the old end, so offsets 10 and 11 read as zero bytes and the file
    // grows to 13.
    stream.Write(B("Z"));
    EXPECT_EQ(ReadFile(mPath), std::string("ab23456789\0\0Z", 13));
    // The cached length grows with the writes.
    EXPECT_EQ(stream.GetLength(), 13);
    EXPECT_EQ(stream.GetFile()->GetPos(), 13);
    // Clearing the cached length makes the next GetLength measure again; the pending skip from 13
    // to 12 must survive that, so ! replaces Z instead of being appended.
    stream.GetFile()->SetCachedLength(-1);
    stream.Skip(-1);
    EXPECT_EQ(stream.GetLength(), 13);
    stream.Write(B("!"));
    EXPECT_EQ(ReadFile(mPath), std::string("ab23456789\0\0!", 13));
    // ? lands at 13, one past the end, so the cached length grows to 14.
    stream.Write(B("?"));
    EXPECT_EQ(stream.GetLength(), 14);
}

TEST_F(FileOutStream, ABorrowedHandleStartsAtZeroAndOutlivesTheStream) {
    GFileOutStream::File file(P(mPath), false);
    file.SetOpenMode(PUNIXFileImp::cWrite | PUNIXFileImp::cCreate);
    // The caller opens the handle with write and create and marks it open before lending it.
    file.Open(file.GetOpenMode());
    file.SetIsOpen(true);
    {
        GFileOutStream first(&file);
        first.Write(B("hello"));
    }
    // After the borrowing stream is gone, the handle keeps the position it reached.
    EXPECT_EQ(file.GetCachedPos(), 5);
    {
        GFileOutStream second(&file);
        // A new stream over a lent handle sets its cached position to 0, so J replaces h.
        EXPECT_EQ(file.GetCachedPos(), 0);
        second.Write(B("J"));
    }
    EXPECT_EQ(ReadFile(mPath), "Jello");
    // Destroying streams over a raw pointer leaves the handle open.
    EXPECT_TRUE(file.GetIsOpen());
}

TEST_F(FileOutStream, AHandleHandedOverWithOwnershipGoesWithTheStream) {
    // Built with deletion on close, so destroying the handle removes the file too.
    auto* file = new GFileOutStream::File(P(mPath), true);
    file->SetOpenMode(PUNIXFileImp::cWrite | PUNIXFileImp::cCreate);
    file->Open(file->GetOpenMode());
    file->SetIsOpen(true);
    {
        // GAutoPtr with GDeletePtr hands ownership over: the stream deletes the handle when it is
        // destroyed.
        GFileOutStream stream{GAutoPtr<GFileOutStream::File, GDeletePtr>(file)};
        stream.Write(B("temporary"));
        EXPECT_EQ(ReadFile(mPath), "temporary");
    }
    // The stream deleted the handle, which removed its file.
    EXPECT_FALSE(Exists(mPath));
}

TEST_F(FileOutStream, AReopenedHandleWritesWhereItStood) {
    WriteFile(mPath, "0123456789");
    GFileOutStream stream(P(mPath), false);
    stream.Write(B("ab"));
    // The flag makes the next write reopen the file for writing and clear it; cd must still go at
    // the cached position 2.
    stream.GetFile()->SetReopenWritable(true);
    stream.Write(B("cd"));
    EXPECT_FALSE(stream.GetFile()->GetReopenWritable());
    EXPECT_EQ(ReadFile(mPath), "abcd456789");
}

TEST_F(FileOutStream, AReopenThatTruncatesForgetsTheCachedLength) {
    GFileOutStream stream(P(mPath), true);
    stream.Write(B("abcdef"));
    EXPECT_EQ(stream.GetLength(), 6);
    stream.Reset();
    // The stream was opened truncating, so the reopen truncates again; the cached length of 6 must
    // be dropped, or GetLength would keep reporting it.
    stream.GetFile()->SetReopenWritable(true);
    stream.Write(B("xy"));
    EXPECT_EQ(ReadFile(mPath), "xy");
    EXPECT_EQ(stream.GetLength(), 2);
}

TEST_F(FileOutStream, AWriterExcludesOtherOpenersOfTheFile) {
    // While this writer holds the file, a second writer and a reader are both refused with
    // PUNIXSystemException.
    GFileOutStream writer(P(mPath), true);
    writer.Write(B("busy"));
    EXPECT_THROW(GFileOutStream(P(mPath), true), PUNIXSystemException);
    EXPECT_THROW(GFileInStream(P(mPath)), PUNIXSystemException);
    // The refused truncating writer emptied nothing.
    EXPECT_EQ(ReadFile(mPath), "busy");
}

}  // namespace
