/*
 * Open keeps a raw file descriptor in mFD for Write and WriteAt to use. Write stamps the current
 * monotonic time and hands over to WriteAt, which builds the text with Line and appends it with a
 * single write call. Line is static and takes the program and pid as arguments, so it can build a
 * line without an open log.
 */
#include "common/ToolEventLog.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include <QtCore/QByteArray>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QString>

ToolEventLog::~ToolEventLog() {
    if (mFD >= 0)
        close(mFD);
}

// A second Open closes the first file. If the new file cannot be opened, mFD stays -1 and later
// writes do nothing. mProgram is set even then.
bool ToolEventLog::Open(std::string const& path, std::string const& program) {
    if (mFD >= 0)
        close(mFD);
    mFD = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    mProgram = program;
    return mFD >= 0;
}

std::int64_t ToolEventLog::NowMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Example: tv_sec 12 and tv_nsec 345678901 give 12000000 + 345678 = 12345678 microseconds. The
    // sub-microsecond rest is dropped.
    return static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

std::string ToolEventLog::Line(std::int64_t timeUs, std::string const& program, std::int64_t pid,
                               std::string const& event, std::vector<Field> const& fields) {
    QJsonObject object;
    // Doubles hold whole numbers exactly up to 2^53: microseconds of uptime stay far below.
    object.insert("time_us", static_cast<double>(timeUs));
    object.insert("program", QString::fromStdString(program));
    object.insert("pid", static_cast<double>(pid));
    object.insert("event", QString::fromStdString(event));
    // A flag's constructor also sets isNumber, so isFlag must be tested before isNumber. Otherwise
    // a flag would be written as 0 or 1 instead of false or true.
    for (Field const& field : fields) {
        const QString name = QString::fromStdString(field.name);
        if (field.isList) {
            QJsonArray texts;
            for (std::string const& text : field.texts)
                texts.append(QString::fromStdString(text));
            object.insert(name, texts);
        } else if (field.isFlag)
            object.insert(name, field.number != 0);
        else if (field.isNumber)
            object.insert(name, static_cast<double>(field.number));
        else
            object.insert(name, QString::fromStdString(field.text));
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString() + "\n";
}

bool ToolEventLog::Write(std::string const& event, std::vector<Field> const& fields) {
    return WriteAt(NowMicroseconds(), event, fields);
}

bool ToolEventLog::WriteAt(std::int64_t timeUs, std::string const& event, std::vector<Field> const& fields) {
    // With no file open, the call counts as written, so callers need no separate check for a
    // missing log.
    if (mFD < 0)
        return true;
    const std::string line = Line(timeUs, mProgram, getpid(), event, fields);
    // One write per line: with O_APPEND a short write would leave a cut line, so it counts as failed.
    ssize_t written = -1;
    do {
        written = write(mFD, line.data(), line.size());
    } while (written < 0 && errno == EINTR);
    // The call is retried only when it was interrupted before writing anything. Any partial write
    // returns false.
    return written == static_cast<ssize_t>(line.size());
}
