#include "ui/layer/GQUISlotGuard.h"

#include <QtCore/QCoreApplication>

#include "core/base/GException.h"
#include "plugin/qtstrings/GQStringSupport.h"
#include "core/text/GString.h"
#include "services/messages/GUserMessage.h"
#include "core/text/GStringPool.h"
#include "ui/layer/GQUILayerStrings.h"

namespace {

GString Describe(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (GException const& exception) {
        return exception.GetDescription();
    } catch (std::exception const& exception) {
        return GString(exception.what());
    } catch (...) {
    }
    return GQStringSupport::ToGString(QCoreApplication::translate("GQUISlotGuard", "An unknown error occurred."));
}

}  // namespace

void GQUISlotGuard::Report(std::exception_ptr error) noexcept {
    try {
        GString const title = GStringPool::GetString(GQUILayerStrings::kCaution);
        GUserMessage::GetInstance()->ShowErrorMessage(title, Describe(error));
    } catch (...) {
        // Nothing is left to tell the user with; the event loop must still go on.
    }
}
