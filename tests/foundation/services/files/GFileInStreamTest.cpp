/*
 * Tests GFileInStream, a read stream over a reference-counted file handle, against a ten-byte file
 * that each SetUp writes. ReadText is the common probe: it seeds the buffer with stale bytes, so a
 * short read or the end marker -1 must visibly replace them. The cases cover chunked reads and the
 * end of file, clones that share one handle but keep separate positions, also on several threads,
 * Skip and SetPos past the end, a length cached on first request, streams built on a handle the
 * caller opened, and the system errors for a missing file or a folder.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/bytes/GBuffer.h"
#include "core/text/encodings/GUTF8Encoding.h"
#include "mac/filesystem/PUNIXSystemException.h"
#include "services/files/GFileInStream.h"
#include "support/FileFixtures.h"
#include "support/FoundationStartup.h"
#include "support/ScopedTempFolder.h"

namespace {

GPathName P(std::string const& utf8) {
    return GPathName(GString(utf8.c_str(), GUTF8Encoding::GetInstance()));
}

// Copies exactly GetLength bytes, so the text keeps any zero bytes.
std::string S(GBuffer const& buffer) {
    return std::string(reinterpret_cast<char const*>(buffer.GetPtr()), static_cast<std::size_t>(buffer.GetLength()));
}

// What Read hands out, or "<end>" for -1 (checking that the buffer is empty then).
std::string ReadText(GInStream& stream, int count) {
    // Five stale bytes: a Read that appended instead of replacing would fail the length checks
    // below.
    GBuffer buffer("stale");
    const int n = stream.Read(buffer, count);
    if (n == -1) {
        EXPECT_EQ(buffer.GetLength(), 0);
        return "<end>";
    }
    // The returned count must equal the buffer length, so Read never reports more or fewer bytes
    // than it hands out.
    EXPECT_EQ(n, buffer.GetLength());
    return S(buffer);
}

class FileInStream : public ::testing::Test {
protected:
    void SetUp() override {
        StartFoundation();
        mPath = mTemp / "file";
        WriteFile(mPath, "0123456789");
    }

    ScopedTempFolder mTemp;
    std::string mPath;
};

TEST_F(FileInStream, ReadsInChunksAndReportsTheEnd) {
    GFileInStream stream(P(mPath));
    EXPECT_EQ(ReadText(stream, 4), "0123");
    EXPECT_EQ(stream.GetPos(), 4);
    EXPECT_EQ(ReadText(stream, 100), "456789");
    // Once at the end, Read keeps returning -1, never 0, and the position stays at the length of
    // 10.
    EXPECT_EQ(ReadText(stream, 1), "<end>");
    EXPECT_EQ(ReadText(stream, 1), "<end>");
    EXPECT_EQ(stream.GetPos(), 10);
    // Counts below 1 deliver nothing and leave the position.
    stream.Reset();
    // A count of 0 or below is reported like the end, -1 with an empty buffer, even at position 0;
    // the read of 2 after it proves the position stayed at 0.
    EXPECT_EQ(ReadText(stream, 0), "<end>");
    EXPECT_EQ(ReadText(stream, -5), "<end>");
    EXPECT_EQ(ReadText(stream, 2), "01");
}

TEST_F(FileInStream, AnEmptyFileEndsAtOnce) {
    WriteFile(mPath, "");
    GFileInStream stream(P(mPath));
    EXPECT_EQ(stream.GetLength(), 0);
    EXPECT_EQ(ReadText(stream, 10), "<end>");
    // Skip in an empty file moves nothing and returns 0.
    EXPECT_EQ(stream.Skip(5), 0);
}

TEST_F(FileInStream, ClonesReadAlternatelyEachFromItsOwnPosition) {
    GFileInStream stream(P(mPath));
    EXPECT_EQ(ReadText(stream, 3), "012");
    // The clone shares the one handle, hence two references, but starts at the original's position
    // 3, as its first read of 3456 shows.
    std::unique_ptr<GInStream> clone(stream.CreateClone());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(stream.GetFile().GetRefCount(), 2);
    EXPECT_EQ(ReadText(stream, 2), "34");
    EXPECT_EQ(ReadText(*clone, 4), "3456");
    // Each stream must seek to its own position before reading the shared descriptor: the clone
    // left the descriptor at 7, yet the original resumes at 5.
    EXPECT_EQ(ReadText(stream, 3), "567");
    EXPECT_EQ(ReadText(*clone, 10), "789");
    EXPECT_EQ(ReadText(*clone, 1), "<end>");
    EXPECT_EQ(ReadText(stream, 10), "89");
    clone->Reset();
    EXPECT_EQ(ReadText(*clone, 2), "01");
    EXPECT_EQ(ReadText(stream, 1), "<end>");
    // The clone keeps the shared handle alive after the original is gone.
    std::unique_ptr<GInStream> second(clone->CreateClone());
    clone.reset();
    EXPECT_EQ(ReadText(*second, 3), "234");
}

TEST_F(FileInStream, ClonesOnSeveralThreadsEachReadTheWholeFile) {
    std::string contents;
    // Twenty thousand bytes cycling through the alphabet, so a byte read at a wrong offset changes
    // the result.
    for (int i = 0; i < 20000; ++i)
        contents += static_cast<char>('a' + i % 26);
    WriteFile(mPath, contents);
    auto original = std::make_unique<GFileInStream>(P(mPath));
    std::vector<std::unique_ptr<GInStream>> clones;
    for (int i = 0; i < 4; ++i)
        clones.emplace_back(original->CreateClone());
    std::vector<std::string> results(clones.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < clones.size(); ++i) {
        threads.emplace_back([&, i] {
            std::unique_ptr<GInStream> stream = std::move(clones[i]);
            // Clones of clones are made and dropped on this thread while others read.
            for (int round = 0; round < 50; ++round)
                std::unique_ptr<GInStream>(stream->CreateClone());
            GBuffer buffer;
            int n;
            // Chunk sizes of 7 to 10 bytes, one per thread, put the threads' seeks and reads at
            // different offsets on the one descriptor; a read at another thread's position would
            // garble or drop bytes.
            while ((n = stream->Read(buffer, 7 + static_cast<int>(i))) > 0)
                results[i] += S(buffer);
        });
    }
    // The original goes before the joins, while the threads still read, so only the clones keep
    // the handle alive.
    original.reset();
    for (std::thread& thread : threads)
        thread.join();
    for (std::string const& result : results)
        EXPECT_TRUE(result == contents) << result.size() << " bytes";
}

TEST_F(FileInStream, SkipStopsAtTheEnd) {
    GFileInStream stream(P(mPath));
    EXPECT_EQ(stream.Skip(3), 3);
    EXPECT_EQ(ReadText(stream, 2), "34");
    EXPECT_EQ(stream.Skip(0), 0);
    // Negative counts do not move backward; like 0 they return 0 and leave the position at 5.
    EXPECT_EQ(stream.Skip(-4), 0);
    EXPECT_EQ(stream.GetPos(), 5);
    // From position 5 a skip of 100 is clamped to the 10 - 5 = 5 bytes left and returns that
    // count.
    EXPECT_EQ(stream.Skip(100), 5);
    EXPECT_EQ(stream.GetPos(), 10);
    EXPECT_EQ(ReadText(stream, 1), "<end>");
    // A position set beyond the end: nothing to skip, nothing to read, and no step back.
    stream.SetPos(25);
    EXPECT_EQ(stream.Skip(3), 0);
    EXPECT_EQ(stream.GetPos(), 25);
    EXPECT_EQ(ReadText(stream, 1), "<end>");
    // Back inside the file, reading resumes and hands out only the two bytes left.
    stream.SetPos(8);
    EXPECT_EQ(ReadText(stream, 5), "89");
}

TEST_F(FileInStream, LengthIsAskedOnceAndLeavesThePositions) {
    GFileInStream stream(P(mPath));
    std::unique_ptr<GInStream> clone(stream.CreateClone());
    EXPECT_EQ(ReadText(stream, 4), "0123");
    // The first GetLength measures the file and stores 10 in the handle, whose cache the clone
    // shares.
    EXPECT_EQ(stream.GetLength(), 10);
    EXPECT_EQ(stream.GetFile()->GetCachedLength(), 10);
    // Measuring moved the descriptor; both streams still read on from where they stood.
    EXPECT_EQ(ReadText(stream, 2), "45");
    EXPECT_EQ(ReadText(*clone, 2), "01");
    // The length stays cached: growth after the first question is not seen.
    const int fd = open(mPath.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "ab", 2), 2);
    close(fd);
    EXPECT_EQ(stream.GetLength(), 10);
    // Reads are not cut at the cached length of 10: all six bytes from position 6 come out, the
    // appended two included.
    EXPECT_EQ(ReadText(stream, 100), "6789ab");
}

TEST_F(FileInStream, SharesAGivenHandle) {
    // The caller builds and opens the handle itself, setting its open mode and open flag by hand
    // before streams take it.
    GSmartPtr<GFileInStream::File> file(new GFileInStream::File(P(mPath), false));
    file->SetOpenMode(PUNIXFileImp::cRead);
    file->Open(PUNIXFileImp::cRead);
    file->SetIsOpen(true);
    {
        GFileInStream first(file);
        GFileInStream second(file);
        // Three references: the local smart pointer and the two streams.
        EXPECT_EQ(file.GetRefCount(), 3);
        EXPECT_EQ(ReadText(first, 5), "01234");
        // A stream built on a given handle starts at 0 with its own position, although the first
        // one has already read 5 bytes.
        EXPECT_EQ(ReadText(second, 2), "01");
        EXPECT_EQ(first.GetFile().Get(), file.Get());
    }
    // Destroying the streams drops their references; only the local pointer remains.
    EXPECT_EQ(file.GetRefCount(), 1);
}

TEST_F(FileInStream, AMissingFileThrowsTheSystemError) {
    try {
        // The constructor opens the file, so a missing path throws PUNIXSystemException carrying
        // ENOENT.
        GFileInStream stream(P(mTemp / "missing"));
        FAIL() << "opened a missing file";
    } catch (PUNIXSystemException const& error) {
        EXPECT_EQ(error.GetSystemErrorCode(), ENOENT);
        EXPECT_EQ(error.GetExceptionID(), PUNIXSystemException::cID);
    }
    // A folder opens but cannot be read.
    GFileInStream folder(P(mTemp.Path()));
    GBuffer buffer;
    try {
        folder.Read(buffer, 10);
        FAIL() << "read a folder";
    } catch (PUNIXSystemException const& error) {
        EXPECT_EQ(error.GetSystemErrorCode(), EISDIR);
    }
}

}  // namespace
