#pragma once
// GIDCSPMessages: where the host-bound half tells the user of an error: the plug-in's
// user-message instance while the UI layer runs, the host's alert otherwise.
//
// Callers may rely on:
// - ShowError never throws. Main thread only.
#include <string>

namespace GIDCSPMessages {
void ShowError(std::string const& text) noexcept;
}  // namespace GIDCSPMessages
