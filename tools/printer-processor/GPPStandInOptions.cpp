/*
 * Turns the command line into a GPPStandInOptions in one of two modes, chosen by --make-trovelor:
 * making a Trovelor, or serving. Parse rejects bad syntax, answers help and refuses positional
 * arguments. It then fills a fresh object and copies it to *this only when the mode's parser
 * succeeds, so a failed parse leaves the earlier options in place. Each mode refuses the other
 * mode's options, requires a value for every valued option it reads, reads numbers within a fixed
 * bound and applies its defaults.
 */
#include "printer-processor/GPPStandInOptions.h"

#include "common/ToolCommandLine.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include <QtCore/QCommandLineOption>
#include <QtCore/QCommandLineParser>
#include <QtCore/QStringList>

namespace {

// A decimal number from 0 to most, digits only.
bool ReadNumber(std::string const& text, long most, int& value) {
    // Only digits are allowed, so "-5", "+5", " 5" and "" fail before strtol is reached; a value
    // too large for long sets errno. With most 3600000, "3600001" is refused and "0" gives 0.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    errno = 0;
    long const parsed = std::strtol(text.c_str(), nullptr, 10);
    if (errno != 0 || parsed > most)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

// A GUID is one folder name of the package cache.
bool IsGUID(std::string const& text) {
    // At most 64 characters, each a letter, digit, '-' or '_', which keeps '/' and '.' out of the
    // folder name.
    if (text.empty() || text.size() > 64)
        return false;
    for (char c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_')
            return false;
    }
    return true;
}

using ToolCommandLine::Bytes;

// Declares every option once, so Usage and Parse work from the same list that All returns.
struct Parser {
    QCommandLineParser parser;
    QCommandLineOption help{{"h", "help"}, "Print this text."};
    // Serving.
    QCommandLineOption output{"output", "Serve: write each notice received to FILE, one line each.", "FILE"};
    QCommandLineOption folder{"folder", "Job paths must lie inside DIR (default: the output file's folder).", "DIR"};
    QCommandLineOption events{"events", "Append events (ready, each notice) to FILE, one JSON object a line.", "FILE"};
    QCommandLineOption noRead{"no-read", "Never read the queue."};
    QCommandLineOption readAfter{"read-after", "Read the queue only after MS milliseconds.", "MS"};
    QCommandLineOption dieHoldingLock{"die-holding-lock", "Die holding the own queue's lock."};
    QCommandLineOption stopHoldingLock{"stop-holding-lock", "Stop (SIGSTOP) holding the own queue's lock."};
    QCommandLineOption registerTwice{"register-twice", "Hold a second registration with a queue of its own."};
    // Making a Trovelor.
    QCommandLineOption makeTrovelor{"make-trovelor", "Make and register the Trovelor NAME, then end.", "NAME"};
    QCommandLineOption jobOptions{"job-options", "With --make-trovelor: the job options file it packs.", "FILE"};
    QCommandLineOption setting{"setting", "With --make-trovelor: a setting of the Trovelor (repeatable).", "KEY=VALUE"};
    QCommandLineOption build{"build", "With --make-trovelor: the build number (default 1).", "N"};
    QCommandLineOption guid{"guid", "With --make-trovelor: its GUID (letters, digits, '-', '_').", "GUID"};
    QCommandLineOption pdfSettings{"pdf-settings", "With --make-trovelor: the name of its PDF settings.", "TEXT"};
    QCommandLineOption package{"package", "With --make-trovelor: where the package is written (never over anything).",
                               "FILE"};

    QList<QCommandLineOption> All() const {
        return {output,       folder,     events,  noRead, readAfter, dieHoldingLock, stopHoldingLock, registerTwice,
                makeTrovelor, jobOptions, setting, build,  guid,      pdfSettings,    package,         help};
    }

    Parser() {
        // Single-dash words such as -output are read as long options rather than as a cluster of
        // one-letter flags.
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.addOptions(All());
    }

    std::string Value(QCommandLineOption const& option) const { return Bytes(parser.value(option)); }

    // The first of `options` given, as "--name"; empty when none is.
    std::string FirstSet(std::vector<const QCommandLineOption*> const& options) const {
        // Checks the options in the order given and names only the first one set, e.g. "--output"
        // when both --output and --events appear with --make-trovelor.
        for (QCommandLineOption const* option : options)
            if (parser.isSet(*option))
                return "--" + option->names().first().toStdString();
        return {};
    }
};

bool ParseTrovelor(Parser const& p, GPPStandInOptions& options, std::string& error) {
    const std::string serving = p.FirstSet({&p.output, &p.folder, &p.events, &p.noRead, &p.readAfter, &p.dieHoldingLock,
                                            &p.stopHoldingLock, &p.registerTwice});
    if (!serving.empty()) {
        error = "unknown option " + serving + " with --make-trovelor";
        return false;
    }
    // isSet is also true for "--guid=", so empty values are caught here rather than by the later
    // checks; --setting is checked by its own KEY=VALUE rule.
    for (QCommandLineOption const* option :
         {&p.makeTrovelor, &p.jobOptions, &p.build, &p.guid, &p.pdfSettings, &p.package})
        if (p.parser.isSet(*option) && p.parser.value(*option).isEmpty()) {
            error = "--" + option->names().first().toStdString() + " needs a value";
            return false;
        }
    options.mTrovelorName = p.Value(p.makeTrovelor);
    options.mJobOptions = p.Value(p.jobOptions);
    options.mPDFSettings = p.Value(p.pdfSettings);
    options.mPackage = p.Value(p.package);
    for (QString const& text : p.parser.values(p.setting)) {
        const std::string value = Bytes(text);
        const std::string::size_type equals = value.find('=');
        // Splits at the first '=', so "a=b=c" gives key "a" and value "b=c", and "a=" gives an
        // empty value; only a missing '=' or an empty key is refused.
        if (equals == std::string::npos || equals == 0) {
            error = "--setting needs KEY=VALUE";
            return false;
        }
        options.mSettings.emplace_back(value.substr(0, equals), value.substr(equals + 1));
    }
    // Without --build, mBuildNumber keeps the value GPPStandInOptions starts with; the bound of
    // 999999999 keeps the number within an int.
    if (p.parser.isSet(p.build) && !ReadNumber(p.Value(p.build), 999999999, options.mBuildNumber)) {
        error = "--build needs a number";
        return false;
    }
    if (p.parser.isSet(p.guid)) {
        if (!IsGUID(p.Value(p.guid))) {
            error = "--guid needs letters, digits, '-' or '_'";
            return false;
        }
        options.mGUID = p.Value(p.guid);
    }
    // This check comes last, so an earlier error such as a bad --build is reported first.
    if (options.mJobOptions.empty()) {
        error = "--make-trovelor needs --job-options";
        return false;
    }
    return true;
}

bool ParseServe(Parser const& p, GPPStandInOptions& options, std::string& error) {
    const std::string making = p.FirstSet({&p.jobOptions, &p.setting, &p.build, &p.guid, &p.pdfSettings, &p.package});
    if (!making.empty()) {
        error = making + " goes only with --make-trovelor";
        return false;
    }
    for (QCommandLineOption const* option : {&p.output, &p.folder, &p.events})
        if (p.parser.isSet(*option) && p.parser.value(*option).isEmpty()) {
            error = "--" + option->names().first().toStdString() + " needs a value";
            return false;
        }
    options.mOutput = p.Value(p.output);
    options.mFolder = p.Value(p.folder);
    options.mEvents = p.Value(p.events);
    options.mNoRead = p.parser.isSet(p.noRead);
    options.mDieHoldingLock = p.parser.isSet(p.dieHoldingLock);
    options.mStopHoldingLock = p.parser.isSet(p.stopHoldingLock);
    options.mRegisterTwice = p.parser.isSet(p.registerTwice);
    // The delay may be at most one hour, 3600000 ms.
    if (p.parser.isSet(p.readAfter) && !ReadNumber(p.Value(p.readAfter), 3600000, options.mReadAfterMs)) {
        error = "--read-after needs milliseconds";
        return false;
    }
    if (options.mOutput.empty()) {
        error = "--output is required";
        return false;
    }
    // "--no-read --read-after 0" passes, because only a positive delay counts as a conflict.
    if ((options.mNoRead && options.mReadAfterMs > 0) || (options.mDieHoldingLock && options.mStopHoldingLock)) {
        error = "conflicting options";
        return false;
    }
    // Default folder: "out/notices.txt" gives "out", "notices.txt" gives "." and "/notices.txt"
    // gives "/".
    if (options.mFolder.empty())
        options.mFolder = GPPStandInOptions::FolderOf(options.mOutput);
    return true;
}

}  // namespace

std::string GPPStandInOptions::Usage() {
    return ToolCommandLine::Usage(
            "PrinterProcessor",
            "--output FILE [--folder DIR] [--events FILE] [--no-read | --read-after MS]\n"
            "           [--die-holding-lock | --stop-holding-lock] [--register-twice]\n"
            "       PrinterProcessor --make-trovelor NAME --job-options FILE [--setting KEY=VALUE]... [--build N]\n"
            "           [--guid GUID] [--pdf-settings TEXT] [--package FILE]",
            "The stand-in printer-processor: serves the hand-off queue and writes each job notice it receives,\n"
            "or makes and registers a Trovelor. Exit status: 0 ended cleanly; 1 could not start, or lost a\n"
            "notice line; 2 wrong command line.",
            Parser().All());
}

bool GPPStandInOptions::Parse(int argc, char** argv, std::string& error) {
    Parser parser;
    if (!parser.parser.parse(ToolCommandLine::Arguments(argc, argv, "PrinterProcessor"))) {
        error = parser.parser.errorText().toStdString();
        return false;
    }
    // Help wins over everything else, including positional arguments and mode errors, and leaves
    // every other field as it was.
    if (parser.parser.isSet(parser.help)) {
        mHelp = true;
        return true;
    }
    if (!parser.parser.positionalArguments().isEmpty()) {
        error = "unexpected argument " + Bytes(parser.parser.positionalArguments().first());
        return false;
    }
    GPPStandInOptions parsed;
    bool const ok = parser.parser.isSet(parser.makeTrovelor) ? ParseTrovelor(parser, parsed, error)
                                                             : ParseServe(parser, parsed, error);
    if (ok)
        *this = parsed;
    return ok;
}

// Works on the text alone and resolves nothing; "a/b/" gives "a/b".
std::string GPPStandInOptions::FolderOf(std::string const& file) {
    const std::string::size_type slash = file.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : file.substr(0, slash);
}
