#pragma once
// What the stand-in programs share of their command lines, parsed with QCommandLineParser before
// any application object exists (the host's plug-in makes its own): the arguments as Qt texts, a
// value back as the bytes it came from, and the usage text, which the parser's own help cannot
// give without an application object.
#include <string>

#include <QtCore/QCommandLineOption>
#include <QtCore/QList>
#include <QtCore/QStringList>

namespace ToolCommandLine {

QStringList Arguments(int argc, const char* const* argv, const char* program);
std::string Bytes(const QString& text);
// "usage: PROGRAM SYNOPSIS", the description, then one line or more per option.
std::string Usage(const std::string& program, const std::string& synopsis, const std::string& description,
                  const QList<QCommandLineOption>& options);

}  // namespace ToolCommandLine
