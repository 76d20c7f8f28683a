#pragma once
// What the stand-in programs share of their command lines, parsed with QCommandLineParser before
// any application object exists (the host's plug-in makes its own): the arguments as Qt texts, a
// value back as the bytes it came from, and the usage text, which the parser's own help cannot
// give without an application object. An argument is bytes, a file name too, and need not be
// UTF-8: each byte that is not part of a UTF-8 character stands in the text as U+DC80 to U+DCFF
// (a low surrogate, which no UTF-8 text holds), so that Bytes gives back every argument as given.
#include <string>

#include <QtCore/QCommandLineOption>
#include <QtCore/QList>
#include <QtCore/QStringList>

namespace ToolCommandLine {

QStringList Arguments(int argc, char const* const* argv, char const* program);
std::string Bytes(QString const& text);
// "usage: PROGRAM SYNOPSIS", the description, then one line or more per option.
std::string Usage(std::string const& program, std::string const& synopsis, std::string const& description,
                  QList<QCommandLineOption> const& options);

}  // namespace ToolCommandLine
