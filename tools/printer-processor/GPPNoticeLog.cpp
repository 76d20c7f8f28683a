/*
 * Appends tab-separated, escaped lines to a log file opened once in the constructor. Append builds
 * the whole line in memory, hands it to a single write call, and syncs it before reporting
 * success.
 */
#include "printer-processor/GPPNoticeLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

// O_NOFOLLOW makes open fail when the last component is a link; mFD is then -1, IsOpen is false
// and every Append returns false.
GPPNoticeLog::GPPNoticeLog(std::string const& path)
    : mFD(open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600)) {}

GPPNoticeLog::~GPPNoticeLog() {
    if (mFD >= 0)
        close(mFD);
}

// Backslash is escaped too, so a written line reads back unambiguously: a tab becomes "\t", while
// a real backslash followed by "t" becomes "\\t".
std::string GPPNoticeLog::Escape(std::string const& field) {
    std::string out;
    out.reserve(field.size());
    for (char const c : field) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += c;
        }
    }
    return out;
}

bool GPPNoticeLog::Append(std::initializer_list<std::string> const& fields) {
    if (mFD < 0)
        return false;
    std::string line;
    bool first = true;
    for (std::string const& field : fields) {
        if (!first)
            line += '\t';
        first = false;
        line += Escape(field);
    }
    line += '\n';
    // One write per line: with O_APPEND a short write would leave a cut line, so it counts as failed.
    ssize_t written = -1;
    // An EINTR before anything is written simply retries; any other error leaves written at -1,
    // which then fails the size test.
    do {
        written = write(mFD, line.data(), line.size());
    } while (written < 0 && errno == EINTR);
    if (written != static_cast<ssize_t>(line.size()))
        return false;
    return fsync(mFD) == 0;
}
