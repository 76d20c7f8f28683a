#include "common/ToolCommandLine.h"

#include <QtCore/QFile>

namespace ToolCommandLine {

QStringList Arguments(int argc, const char* const* argv, const char* program) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QFile::decodeName(argv[i]);
    if (arguments.isEmpty())
        arguments << QString::fromLatin1(program);
    return arguments;
}

std::string Bytes(const QString& text) { return QFile::encodeName(text).toStdString(); }

std::string Usage(const std::string& program, const std::string& synopsis, const std::string& description,
                  const QList<QCommandLineOption>& options) {
    constexpr int kColumn = 24;
    std::string text = "usage: " + program + " " + synopsis + "\n\n" + description + "\n\n";
    for (const QCommandLineOption& option : options) {
        std::string names;
        for (const QString& name : option.names())
            names += (names.empty() ? "" : ", ") + std::string(name.size() == 1 ? "-" : "--") + name.toStdString();
        if (!option.valueName().isEmpty())
            names += " " + option.valueName().toStdString();
        std::string line = "  " + names;
        line += line.size() + 1 < kColumn ? std::string(kColumn - line.size(), ' ') : "\n" + std::string(kColumn, ' ');
        text += line + option.description().toStdString() + "\n";
    }
    return text;
}

}  // namespace ToolCommandLine
