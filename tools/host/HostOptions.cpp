/*
 * Parser holds one QCommandLineParser with every option, so Parse and Usage work from the same
 * list. Parse handles cases in a fixed order: a parse error first, then --help, which needs no
 * bundle, then --check, then a run with a bundle. Values that name files go through Bytes, so they
 * come back as the bytes given. IDs and the pace are checked as numbers. options is assigned only
 * on success, so after a failure the caller's struct is unchanged.
 */
#include "host/HostOptions.h"

#include "common/ToolCommandLine.h"

#include <cerrno>
#include <cstdlib>

#include <QtCore/QCommandLineOption>
#include <QtCore/QCommandLineParser>
#include <QtCore/QStringList>

namespace {

// Only plain decimal digits, or 0x/0X followed by hex digits, are accepted, so a sign, a space or
// an empty text fails. A bare "0x" has size 2 and so is read as decimal; its 'x' then fails the
// digit check. Examples: "0x1F" gives 31, "4294967295" passes, "4294967296" fails.
bool ParseID(std::string const& text, std::uint32_t& id) {
    bool const hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    if (digits.empty() || digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos)
        return false;
    errno = 0;
    unsigned long long const value = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
    // errno catches a digit string too long even for unsigned long long, for which strtoull sets
    // ERANGE. The range test then limits the value to 32 bits.
    if (errno != 0 || value > 0xFFFFFFFFull)
        return false;
    id = static_cast<std::uint32_t>(value);
    return true;
}

using ToolCommandLine::Bytes;

std::vector<std::string> AllBytes(QStringList const& texts) {
    std::vector<std::string> out;
    for (QString const& text : texts)
        out.push_back(Bytes(text));
    return out;
}

struct Parser {
    QCommandLineParser parser;
    // This is an ordinary option, not addHelpOption, so isSet can report it and Usage can print
    // the text without an application object.
    QCommandLineOption help{{"h", "help"}, "Print this text."};
    QCommandLineOption document{"document", "Open a document from its sample file (the last one is in front).", "FILE"};
    QCommandLineOption book{"book", "Open a book from its sample file (the last one is current).", "FILE"};
    QCommandLineOption run{"run", "Run an action (decimal or 0x-hexadecimal ID), in order.", "ID"};
    // The text shows the same constant that HostOptions uses as its default, in hexadecimal
    // without padding.
    QCommandLineOption unit{"unit",
                            QString("The unit class of the measurement-unit preference (default 0x%1).")
                                    .arg(IMeasurementUnitPrefs::cPointsUnit, 0, 16),
                            "ID"};
    QCommandLineOption fail{"fail", "Make the host call NAME fail, always or only its Nth time.", "NAME[#N]"};
    QCommandLineOption crash{"crash", "End the host by SIGKILL at the host call NAME, its first or its Nth time.",
                             "NAME[#N]"};
    QCommandLineOption script{"script", "The choices that drive the plug-in's dialogs.", "FILE"};
    QCommandLineOption saveFolder{"save-folder", "Where untitled documents are saved (none: saving one fails).", "DIR"};
    QCommandLineOption pace{"pace", "Milliseconds between two script steps (default 10, at most 60000).", "MS"};
    QCommandLineOption events{"events", "Append the run's events to FILE, one JSON object a line.", "FILE"};
    QCommandLineOption calls{"calls", "Print every call made to the host."};
    QCommandLineOption check{"check",
                             "Say whether FILE opens as --document or --book would open it, a book's chapters "
                             "readable too, and end (no BUNDLE).",
                             "FILE"};

    // Usage lists the options in this order, with help last.
    QList<QCommandLineOption> All() const {
        return {document, book, run, unit, fail, crash, script, saveFolder, pace, events, calls, check, help};
    }

    Parser() {
        // A single dash followed by a word is read as a long option, so "-document FILE" is taken
        // the same as "--document FILE".
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.addOptions(All());
    }
};

}  // namespace

std::string HostOptions::Usage() {
    return ToolCommandLine::Usage("trovel-host", "[options] BUNDLE | --check FILE [--events FILE]",
                                  "The stand-in host: loads the plug-in bundle BUNDLE (a folder NAME.plugin), opens "
                                  "sample documents and books,\nruns actions and drives their dialogs from a script. "
                                  "Exit status: 0 every action asked for ran and the plug-in\nshowed no error; 1 an "
                                  "input could not be used or an action is unknown; 2 wrong command line;\n3 the "
                                  "plug-in misbehaved (an exception, or it left references, objects, modal states or "
                                  "broken\nrules); 4 none of these, but an action asked for was disabled, or the "
                                  "plug-in showed an error message\n(such as a failed export's).",
                                  Parser().All());
}

bool HostOptions::Parse(int argc, char const* const* argv, HostOptions& options, std::string& error) {
    Parser parser;
    if (!parser.parser.parse(ToolCommandLine::Arguments(argc, argv, "trovel-host"))) {
        error = parser.parser.errorText().toStdString();
        return false;
    }
    HostOptions parsed;
    parsed.help = parser.parser.isSet(parser.help);
    // Help returns at once, with every other field at its default: no bundle is required and
    // nothing else is checked.
    if (parsed.help) {
        options = parsed;
        return true;
    }
    const QStringList positional = parser.parser.positionalArguments();
    if (parser.parser.isSet(parser.check)) {
        // --check loads no bundle, so any positional argument is an error, reported by the first
        // one. Options other than --events are ignored here.
        if (!positional.isEmpty()) {
            error = "--check loads no bundle: " + Bytes(positional[0]);
            return false;
        }
        parsed.check = Bytes(parser.parser.value(parser.check));
        if (parser.parser.isSet(parser.events))
            parsed.events = Bytes(parser.parser.value(parser.events));
        options = parsed;
        return true;
    }
    // Too many bundles is checked before none, so the error names the second argument.
    if (positional.size() > 1) {
        error = "one bundle only: " + Bytes(positional[1]);
        return false;
    }
    if (positional.isEmpty()) {
        error = "no bundle given";
        return false;
    }
    parsed.bundle = Bytes(positional[0]);
    // Repeatable options keep every value in command-line order, so the last --document is the one
    // in front.
    parsed.documents = AllBytes(parser.parser.values(parser.document));
    parsed.books = AllBytes(parser.parser.values(parser.book));
    parsed.faults = AllBytes(parser.parser.values(parser.fail));
    parsed.crashes = AllBytes(parser.parser.values(parser.crash));
    parsed.calls = parser.parser.isSet(parser.calls);
    // The last of a repeated single-value option counts.
    if (parser.parser.isSet(parser.script))
        parsed.script = Bytes(parser.parser.value(parser.script));
    if (parser.parser.isSet(parser.saveFolder))
        parsed.saveFolder = Bytes(parser.parser.value(parser.saveFolder));
    if (parser.parser.isSet(parser.events))
        parsed.events = Bytes(parser.parser.value(parser.events));
    for (QString const& value : parser.parser.values(parser.run)) {
        std::uint32_t id = 0;
        if (!ParseID(value.toStdString(), id)) {
            error = "--run: not an ID: " + Bytes(value);
            return false;
        }
        parsed.runs.push_back(id);
    }
    // Without --unit, parsed.unit keeps the points default. ParseID writes the value only on
    // success.
    if (parser.parser.isSet(parser.unit) && !ParseID(parser.parser.value(parser.unit).toStdString(), parsed.unit)) {
        error = "--unit: not an ID: " + Bytes(parser.parser.value(parser.unit));
        return false;
    }
    if (parser.parser.isSet(parser.pace)) {
        const std::string value = parser.parser.value(parser.pace).toStdString();
        std::uint32_t ms = 0;
        // The extra digit check allows decimal only, which ParseID alone would not enforce. For
        // example, "0x10" fails, "60000" passes and "60001" fails the bound.
        if (value.find_first_not_of("0123456789") != std::string::npos || !ParseID(value, ms) || ms > 60000) {
            error = "--pace: not a number of milliseconds from 0 to 60000: " + value;
            return false;
        }
        parsed.paceMs = static_cast<int>(ms);
    }
    options = parsed;
    return true;
}
