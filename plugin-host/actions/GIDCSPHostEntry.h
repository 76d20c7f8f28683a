#pragma once
// GIDCSPHostEntry: runs the body of a call from the host so that no exception reaches the host:
// an exception is shown to the user (GIDCSPMessages::ShowError) and the call returns.
#include <exception>
#include <string>

#include "plugin-host/messages/GIDCSPMessages.h"

namespace GIDCSPHostEntry {

// Called only inside a handler: "Trovel: <where> failed", with what the exception says.
std::string DescribeFailure(char const* where) noexcept;

template <class Body>
void Run(char const* where, Body&& body) noexcept {
    try {
        body();
    } catch (...) {
        GIDCSPMessages::ShowError(DescribeFailure(where));
    }
}

}  // namespace GIDCSPHostEntry
