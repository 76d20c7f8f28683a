#pragma once
// The machine-readable events of a stand-in program, for scripts and tests: one JSON object per
// line, appended to a file that several programs may share (O_APPEND, one write per line, so
// lines of two programs never mix). Every line carries "time_us", microseconds of
// CLOCK_MONOTONIC taken as the line is written, so the lines of all processes of one machine
// compare on one clock; "program", "pid" and "event" name who wrote it and what happened.
// Without a file (none given, or it could not be opened) Write does nothing.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class ToolEventLog {
public:
    // One field of an event: a text, a whole number, a flag or a list of texts.
    struct Field {
        Field(std::string name, std::vector<std::string> texts)
            : name(std::move(name)),
              texts(std::move(texts)),
              isList(true) {}
        Field(std::string name, std::string text) : name(std::move(name)), text(std::move(text)) {}
        Field(std::string name, char const* text) : name(std::move(name)), text(text) {}
        Field(std::string name, std::int64_t number) : name(std::move(name)), number(number), isNumber(true) {}
        Field(std::string name, int number) : Field(std::move(name), static_cast<std::int64_t>(number)) {}
        Field(std::string name, bool flag)
            : name(std::move(name)),
              number(flag ? 1 : 0),
              isNumber(true),
              isFlag(true) {}
        std::string name;
        std::string text;
        std::int64_t number = 0;
        bool isNumber = false;
        bool isFlag = false;
        std::vector<std::string> texts;
        bool isList = false;
    };

    ToolEventLog() = default;
    ToolEventLog(ToolEventLog const&) = delete;
    ToolEventLog& operator=(ToolEventLog const&) = delete;
    ~ToolEventLog();

    // Opens or creates the file (0600) for appending; never follows a link in its last component.
    bool Open(std::string const& path, std::string const& program);
    bool IsOpen() const { return mFD >= 0; }
    // False when the file is open and the line could not be written whole.
    bool Write(std::string const& event, std::vector<Field> const& fields = {});
    // The same for an event that happened at timeUs (NowMicroseconds then), written later.
    bool WriteAt(std::int64_t timeUs, std::string const& event, std::vector<Field> const& fields);

    // Microseconds of CLOCK_MONOTONIC.
    static std::int64_t NowMicroseconds();
    // The JSON line (with its newline) Write appends.
    static std::string Line(std::int64_t timeUs, std::string const& program, std::int64_t pid, std::string const& event,
                            std::vector<Field> const& fields);

private:
    int mFD = -1;
    std::string mProgram;
};
