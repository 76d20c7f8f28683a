/*
 * Builds a file from raw path bytes, and finds the file name as the text after the last slash.
 */
#include "hostsdk/base/IDFile.h"

IDFile IDFile::OfBytes(const std::string& bytes) {
    IDFile file{PMString(bytes)};
    // Keeps the given bytes exactly, not the string's UTF-8 of them.
    file.mBytes = bytes;
    return file;
}

PMString IDFile::GetFileName() const {
    const std::u16string& units = mPath.UTF16();
    const std::u16string::size_type slash = units.rfind(u'/');
    if (slash == std::u16string::npos)
        return mPath;
    return PMString(units.substr(slash + 1));
}
