/*
 * Returns the chapter file this content holds as an IDFile, unless HostCallLog::Enter stops the
 * call.
 */
#include "hostsdk/documents/HostBookContent.h"

#include "hostsdk/trace/HostCallLog.h"

IDFile HostBookContent::GetContentFile() const {
    if (HostCallLog::Enter("IBookContent::GetContentFile", "\"" + mFile + "\""))
        return IDFile();
    return IDFile::OfBytes(mFile);
}
