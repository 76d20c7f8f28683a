/*
 * Reports an exception caught around Qt event handling as an error message titled with the caution
 * text. Describe rethrows the exception so DescribeCurrentException can read it, and falls back to
 * a translated generic sentence when no detail comes out. Report swallows its own failures because
 * it is noexcept.
 */
#include "ui/layer/GQUISlotGuard.h"

#include <QtCore/QCoreApplication>

#include "core/base/GException.h"
#include "core/support/GStdSupport.h"
#include "core/text/GString.h"
#include "core/text/GStringPool.h"
#include "plugin/qtstrings/GQStringSupport.h"
#include "services/messages/GUserMessage.h"
#include "ui/layer/GQUILayerStrings.h"

namespace {

GString Describe(std::exception_ptr error) {
    std::string detail;
    try {
        std::rethrow_exception(error);
    } catch (...) {
        detail = DescribeCurrentException();
    }
    if (detail.empty())
        return GQStringSupport::ToGString(QCoreApplication::translate("GQUISlotGuard", "An unknown error occurred."));
    return GStdSupport::FromUTF8(detail);
}

}  // namespace

void GQUISlotGuard::Report(std::exception_ptr error) noexcept {
    try {
        GString const title = GStringPool::GetString(GQUILayerStrings::cCaution);
        GUserMessage::GetInstance()->ShowErrorMessage(title, Describe(error));
    } catch (...) {
        // Nothing is left to tell the user with; the event loop must still go on.
    }
}
