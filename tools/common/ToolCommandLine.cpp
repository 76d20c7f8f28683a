#include "common/ToolCommandLine.h"

#include <QtCore/QFile>

namespace ToolCommandLine {

QStringList Arguments(int argc, char const* const* argv, char const* program) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QFile::decodeName(argv[i]);
    if (arguments.isEmpty())
        arguments << QString::fromLatin1(program);
    return arguments;
}

std::string Bytes(QString const& text) { return QFile::encodeName(text).toStdString(); }

std::string Usage(std::string const& program, std::string const& synopsis, std::string const& description,
                  QList<QCommandLineOption> const& options) {
    constexpr int cColumn = 24;
    std::string text = "usage: " + program + " " + synopsis + "\n\n" + description + "\n\n";
    for (QCommandLineOption const& option : options) {
        std::string names;
        for (QString const& name : option.names())
            names += (names.empty() ? "" : ", ") + std::string(name.size() == 1 ? "-" : "--") + name.toStdString();
        if (!option.valueName().isEmpty())
            names += " " + option.valueName().toStdString();
        std::string line = "  " + names;
        line += line.size() + 1 < cColumn ? std::string(cColumn - line.size(), ' ') : "\n" + std::string(cColumn, ' ');
        text += line + option.description().toStdString() + "\n";
    }
    return text;
}

}  // namespace ToolCommandLine
