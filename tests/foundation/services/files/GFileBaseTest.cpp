/*
 * Tests GFileBase over PUNIXFileImp against a ten-byte file that each SetUp writes: the state of a
 * new handle, positions and lengths taken from caches or from the file system, a MoveTo applied
 * only at the next read, and removal on close for a handle built with its second argument true.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "core/bytes/GBuffer.h"
#include "core/text/encodings/GUTF8Encoding.h"
#include "mac/filesystem/PUNIXFileImp.h"
#include "services/files/GFileBase.h"
#include "support/FileFixtures.h"
#include "support/FoundationStartup.h"
#include "support/ScopedTempFolder.h"

namespace {

using File = GFileBase<PUNIXFileImp>;

// Turns a UTF-8 std::string path into a GPathName through a GString built with the UTF-8 encoding.
GPathName P(std::string const& utf8) {
    return GPathName(GString(utf8.c_str(), GUTF8Encoding::GetInstance()));
}

class FileBase : public ::testing::Test {
protected:
    void SetUp() override {
        StartFoundation();
        mPath = mTemp / "file";
        WriteFile(mPath, "0123456789");
    }

    ScopedTempFolder mTemp;
    std::string mPath;
};

TEST_F(FileBase, ANewHandleIsClosedAtZeroWithItsLengthUnknown) {
    File file(P(mPath), false);
    EXPECT_FALSE(file.GetIsOpen());
    EXPECT_EQ(file.GetCachedPos(), 0);
    EXPECT_EQ(file.GetCachedLength(), -1);
    EXPECT_FALSE(file.GetReopenWritable());
    EXPECT_EQ(file.GetFilePath(), P(mPath).GetNativePathString());
    // Closed: the length comes from the file system, -1 for a missing file.
    EXPECT_EQ(file.GetLength(), 10);
    EXPECT_EQ(File(P(mTemp / "missing"), false).GetLength(), -1);
}

TEST_F(FileBase, AnUnknownPositionIsAskedFromTheDescriptor) {
    File file(P(mPath), false);
    file.Open(PUNIXFileImp::cRead);
    GBuffer buffer;
    EXPECT_EQ(file.Read(buffer, 4), 4);
    EXPECT_EQ(file.GetCachedPos(), 4);
    // Setting -1 marks the cached position unknown, so GetPos asks the descriptor, which stands at
    // 4 after the read, and stores that answer back in the cache.
    file.SetCachedPos(-1);
    EXPECT_EQ(file.GetPos(), 4);
    EXPECT_EQ(file.GetCachedPos(), 4);
    // A position set with MoveTo is applied before the next read only.
    file.MoveTo(8);
    EXPECT_TRUE(file.GetPositionDirty());
    EXPECT_EQ(file.GetFilePosition(), 4);
    // The read first applies the pending move to 8, which leaves bytes 8 and 9 of ten: 2 bytes,
    // and the dirty flag clears.
    EXPECT_EQ(file.Read(buffer, 10), 2);
    EXPECT_FALSE(file.GetPositionDirty());
    // At the end Read returns 0 and empties the buffer instead of keeping the two bytes from the
    // read before.
    EXPECT_EQ(file.Read(buffer, 10), 0);
    EXPECT_EQ(buffer.GetLength(), 0);
}

TEST_F(FileBase, DeleteOnCloseRemovesTheFileQuietly) {
    {
        // With true as second argument the file is removed when the handle is destroyed at the end
        // of this block.
        File file(P(mPath), true);
        file.Open(PUNIXFileImp::cRead);
    }
    EXPECT_FALSE(Exists(mPath));
    // Nothing left to remove: no complaint.
    EXPECT_NO_THROW({ File gone(P(mPath), true); });
}

TEST_F(FileBase, DeleteOnCloseRemovesALinkNotItsTarget) {
    const std::string link = mTemp / "link";
    ASSERT_EQ(symlink(mPath.c_str(), link.c_str()), 0);
    {
        // Removing through the link path must delete the link entry only; its target mPath stays.
        File file(P(link), true);
        file.Open(PUNIXFileImp::cRead);
    }
    EXPECT_FALSE(Exists(link));
    EXPECT_TRUE(Exists(mPath));
}

}  // namespace
