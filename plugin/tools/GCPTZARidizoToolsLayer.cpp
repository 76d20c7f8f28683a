#include "plugin/tools/GCPTZARidizoToolsLayer.h"

#include <memory>

#include "core/bytes/GBuffer.h"
#include "plugin/locale/GCPTApplicationLocale.h"
#include "plugin/paths/GCPTTemporaryFolder.h"
#include "plugin/preferences/GCPTSmartPathName.h"
#include "printerprocessor/layers/GPPPrinterProcessorLayer.h"
#include "services/framework/GBasicFrameworkCoreLayer.h"
#include "services/strings/GStringPoolSupport.h"

using namespace GCPTStringIDs;

int GCPTZARidizoToolsLayer::sInitCount = 0;
bool GCPTZARidizoToolsLayer::sPrinterProcessorStarted = false;

GStringPoolDataStruct const GCPTZARidizoToolsLayer::sStringPoolData[kStringCount] = {
        {kCannotAcquirePlugin, "Can't acquire plug-in"},
        {kNoDocument, "No current document"},
        {kExportAsPDFError, "Export as Ambrelled PDF error"},
        {kCannotLaunchTrovelor, "Unable to automatically launch Trovelor. Launch the Trovelor manually and try again."},
        {kNoPDFSetting, "Unable to retrieve PDF setting: %1"},
        {kPluginError, "Plug-in Error: %1"},
        {kCommandNotFound, "PDF Export command not found"},
        {kCommandFailed, "Unable to execute PDF Export command"},
        {kNoPreferences, "Unable to retrieve PDF Export preferences"},
        {kJobOptionsNotRead,
         "Unable to read job options. Reselect the job options setting under the Printer tab and recreate the "
         "Trovelor again."},
        {kNoFileData, "Unable to retrieve system file data"},
        {kOneFontMissing, "Font is Missing! Correct the following font and try again:"},
        {kFontsMissing, "Fonts are Missing! Correct the following fonts and try again:"},
        {kNoFontUsage, "Can't retrieve all fonts used in the document."},
        {kExportToTrovelorError, "Export to Trovelor error"},
        {kPackageNotFound, "Create Package command not found"},
        {kPackageFailed, "Unable to execute Create Package command"},
        {kReportNotFound, "Create Package Report command not found"},
        {kReportFailed, "Unable to execute Create Package Report command"},
        {kCannotSave, "Unable to save current document. Save the document and try again."},
        {kInvalidDocument, "Invalid document."},
        {kCannotOpen, "Unable to open document."},
        {kNoBook, "Book is either empty or invalid."},
        {kNoCurrentBook, "No current book."},
        {kAdjustmentOutOfBounds,
         "The bleed, the offset or the weight of the printer's marks is outside what the PDF export accepts."},
};

namespace {

// Owned by the layer; null while it is down.
std::unique_ptr<GCPTApplicationLocale> mApplicationLocale;

}  // namespace

GCPTApplicationLocale* GCPTZARidizoToolsLayer::GetApplicationLocale() { return mApplicationLocale.get(); }

void GCPTZARidizoToolsLayer::Initialize() {
    if (sInitCount++ != 0)
        return;
    GBasicFrameworkCoreLayer::Initialize();
    sPrinterProcessorStarted = GPPPrinterProcessorLayer::Initialize();
    GCPTSmartPathName::Initialize();
    GCPTTemporaryFolder::RemoveDeadLeftovers();
    mApplicationLocale = std::make_unique<GCPTApplicationLocale>();
    GStringPoolSupport::AddStringPoolData(GBuffer("enUS"), "WinAnsiEncoding", sStringPoolData, kStringCount, false);
}

void GCPTZARidizoToolsLayer::Finalize() {
    // A stop without a start (a bring-up that failed above this layer) must not leave the count
    // below zero, or every later start would do nothing.
    if (sInitCount == 0 || --sInitCount != 0)
        return;
    mApplicationLocale.reset();
    GCPTSmartPathName::Finalize();
    GCPTTemporaryFolder::RemoveInstanceFolder();
    // A start that failed has been undone already; its Finalize would take another user's count.
    if (sPrinterProcessorStarted)
        GPPPrinterProcessorLayer::Finalize();
    sPrinterProcessorStarted = false;
    GBasicFrameworkCoreLayer::Finalize();
}
