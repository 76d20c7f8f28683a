/*
 * Parses a script file line by line into steps. mSteps is replaced only when every line parses, so
 * a failed Read leaves the earlier steps in place.
 */
#include "host/HostScript.h"

#include <cctype>
#include <fstream>

namespace {

// The cast to unsigned char keeps bytes above 127 within the range isalnum accepts.
bool IsWordCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; }

std::string Trimmed(std::string const& text) {
    const std::string::size_type first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    // "  button OK \r" gives "button OK". Text made only of blanks gives an empty string.
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

bool HostScript::Read(std::string const& file, std::string& error) {
    std::ifstream input(file);
    if (!input) {
        error = "script " + file + ": cannot be read";
        return false;
    }
    std::vector<Step> steps;
    std::string text;
    // `line` counts every line, including skipped ones, so errors and steps name the line as it
    // stands in the file.
    for (int line = 1; std::getline(input, text); ++line) {
        text = Trimmed(text);
        if (text.empty() || text[0] == '#')
            continue;
        std::string::size_type end = 0;
        while (end < text.size() && IsWordCharacter(text[end]))
            ++end;
        // The word must end the line or be followed by a blank. "button:OK" stops at ':' and is
        // refused, and ":OK" has no word at all.
        if (end == 0 || (end < text.size() && text[end] != ' ' && text[end] != '\t')) {
            error = "script " + file + " line " + std::to_string(line) + ": not a word and a value: " + text;
            return false;
        }
        // The value is the rest after the word, trimmed. "button" alone gives an empty value.
        steps.push_back({line, text.substr(0, end), Trimmed(text.substr(end))});
    }
    if (input.bad()) {
        error = "script " + file + ": cannot be read";
        return false;
    }
    mSteps = steps;
    return true;
}
