/*
 * Builds the message for a failed host call from the exception being handled, and returns an empty
 * string if building it throws.
 */
#include "plugin-host/actions/GIDCSPHostEntry.h"

#include "core/base/GException.h"

namespace GIDCSPHostEntry {

std::string DescribeFailure(char const* where) noexcept {
    try {
        std::string const detail = DescribeCurrentException();
        std::string text = std::string("Trovel: ") + where + " failed";
        if (!detail.empty())
            text += ": " + detail;
        return text;
    } catch (...) {
        return {};
    }
}

}  // namespace GIDCSPHostEntry
