/*
 * Shows an error through the plug-in's user-message instance, titled "Trovel", once the UI layer
 * is initialised. Otherwise it uses the host's modal stop alert with a single OK button.
 */
#include "plugin-host/messages/GIDCSPMessages.h"

#include "core/text/GString.h"
#include "core/text/encodings/GUTF8Encoding.h"
#include "hostsdk/utils/CAlert.h"
#include "services/messages/GUserMessage.h"
#include "ui/startup/GCSPUPluginUILayer.h"

namespace GIDCSPMessages {

void ShowError(std::string const& text) noexcept {
    try {
        // An init count of zero means the UI layer is not running, so the host alert is used
        // instead.
        GUserMessage const* messages = GCSPUPluginUILayer::GetInitCount() > 0 ? GUserMessage::GetInstance() : nullptr;
        if (messages != nullptr) {
            GUTF8Encoding const* utf8 = GUTF8Encoding::GetInstance();
            messages->ShowErrorMessage(GString("Trovel", utf8), GString(text.c_str(), utf8));
            return;
        }
        CAlert::ModalAlert(text.c_str(), "OK", "", "", CAlert::cFirstButton, CAlert::cStopIcon);
    } catch (...) {
        // Nothing is left to tell the user with.
    }
}

}  // namespace GIDCSPMessages
