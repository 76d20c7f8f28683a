/*
 * Path rules are decided from the portable text alone, read as UTF-16 units, two bytes each. A
 * path is absolute exactly when its first unit is '/', and that one slash is its root directory.
 * The leaf begins after the last slash, and hashing ignores letter case. MakeRootDirectory writes
 * through SetCrossPlatformString, which derived classes supply.
 */
#include "mac/paths/PMachOPathNameImp.h"

#include <cstring>

#include "core/base/GException.h"
#include "mac/paths/PMacPathText.h"

namespace {

// The unit at index i of a UTF-16 text, or 0 past its end.
char16_t UnitAt(GString const& text, int i) {
    if (text.IsEmpty())
        return 0;
    text.EnsureUnicode();
    GBuffer const& bytes = text.GetEncodedBuffer();
    // Unit i takes bytes 2i and 2i+1: for "ab" (4 bytes), i=1 reads bytes 2–3, while i=2 returns
    // 0.
    if (i < 0 || 2 * i + 1 >= bytes.GetLength())
        return 0;
    char16_t unit;
    std::memcpy(&unit, bytes.GetPtr() + 2 * i, 2);
    return unit;
}

}  // namespace

// An empty path yields unit 0, so it counts as relative.
bool PMachOPathNameImp::IsRelative() const { return UnitAt(GetPortablePath(), 0) != u'/'; }

bool PMachOPathNameImp::HasRootDirectory() const { return !IsRelative(); }

int PMachOPathNameImp::GetRootDirectoryLength() const { return IsRelative() ? 0 : 1; }

int PMachOPathNameImp::GetLeafStartPosition() const {
    GString const& text = GetPortablePath();
    if (text.IsEmpty())
        return -1;
    const int last = text.FindLast(u'/');
    if (last < 0)
        return 0;
    // For "a/b/" (8 bytes) the last slash is at 3 and 2*4 equals 8, giving -1; "a/b" gives 2.
    return 2 * (last + 1) == text.GetEncodedBuffer().GetLength() ? -1 : last + 1;
}

uint32_t PMachOPathNameImp::GetHash() const {
    GString const& text = GetPortablePath();
    if (text.IsEmpty())
        return PMacPathText::HashIgnoringCase(nullptr, 0);
    // The setters keep the text in UTF-16, so this converts nothing and cannot fail.
    text.EnsureUnicode();
    GBuffer const& bytes = text.GetEncodedBuffer();
    return PMacPathText::HashIgnoringCase(bytes.GetPtr(), static_cast<std::size_t>(bytes.GetLength() / 2));
}

void PMachOPathNameImp::MakeRootDirectory() {
    const std::u16string text = PMacPathText::Units(GetPortablePath());
    if (!text.empty() && text[0] == u'/')
        return;
    if (text.compare(0, 2, u"..") == 0)
        throw GSimpleException(cInvalidPath);
    SetCrossPlatformString(PMacPathText::FromUnits(u"/" + text));
}

void PMachOPathNameImp::SetCrossPlatformRootPathString(GString const&) { MakeRootDirectory(); }
