/*
 * Counted bring-up and tear-down of the plug-in's shared tools: the core layer, the
 * printer-processor layer, temporary-path records and folders, the application locale and the
 * English message table. Initialize starts them in that order. Finalize tears down the locale
 * first and the core layer last. sInitCount turns nested calls into count changes only.
 * sPrinterProcessorStarted remembers whether the printer-processor start succeeded, so Finalize
 * balances only a start that happened.
 */
#include "plugin/tools/GCPTZARidizoToolsLayer.h"

#include <memory>

#include "core/bytes/GBuffer.h"
#include "plugin/locale/GCPTApplicationLocale.h"
#include "plugin/paths/GCPTTemporaryFolder.h"
#include "plugin/tools/GCPTSmartPathName.h"
#include "printerprocessor/layers/GPPPrinterProcessorLayer.h"
#include "services/framework/GBasicFrameworkCoreLayer.h"
#include "services/strings/GStringPoolSupport.h"

using namespace GCPTStringIDs;

int GCPTZARidizoToolsLayer::sInitCount = 0;
// Set by the first Initialize and cleared by the last Finalize; stays false when the
// printer-processor layer refused to start.
bool GCPTZARidizoToolsLayer::sPrinterProcessorStarted = false;

// One row per id, in id order: cStringCount is 30060037 − 30060000 = 37, matching the 37 rows from
// cCannotAcquirePlugin to cFolderNotUsable. An id added before cEndOfStrings needs its row here,
// or the array keeps a value-initialized entry at its end. Texts with %1 or %2 take arguments when
// shown.
GStringPoolDataStruct const GCPTZARidizoToolsLayer::sStringPoolData[cStringCount] = {
        {cCannotAcquirePlugin, "Can't acquire plug-in"},
        {cNoDocument, "No current document"},
        {cExportAsPDFError, "Export as Ambrelled PDF error"},
        {cCannotLaunchTrovelor, "Unable to automatically launch Trovelor. Launch the Trovelor manually and try again."},
        {cNoPDFSetting, "Unable to retrieve PDF setting: %1"},
        {cPluginError, "Plug-in Error: %1"},
        {cCommandNotFound, "PDF Export command not found"},
        {cCommandFailed, "Unable to execute PDF Export command"},
        {cNoPreferences, "Unable to retrieve PDF Export preferences"},
        {cJobOptionsNotRead,
         "Unable to read job options. Reselect the job options setting under the Printer tab and recreate the "
         "Trovelor again."},
        {cNoFileData, "Unable to retrieve system file data"},
        {cOneFontMissing, "Font is Missing! Correct the following font and try again:"},
        {cFontsMissing, "Fonts are Missing! Correct the following fonts and try again:"},
        {cNoFontUsage, "Can't retrieve all fonts used in the document."},
        {cExportToTrovelorError, "Export to Trovelor error"},
        {cPackageNotFound, "Create Package command not found"},
        {cPackageFailed, "Unable to execute Create Package command"},
        {cReportNotFound, "Create Package Report command not found"},
        {cReportFailed, "Unable to execute Create Package Report command"},
        {cCannotSave, "Unable to save current document. Save the document and try again."},
        {cInvalidDocument, "Invalid document."},
        {cCannotOpen, "Unable to open document."},
        {cNoBook, "Book is either empty or invalid."},
        {cNoCurrentBook, "No current book."},
        {cAdjustmentOutOfBounds,
         "The bleed, the offset or the weight of the printer's marks is outside what the PDF export accepts."},
        {cCannotSaveBook, "Unable to save current book. Save the book and try again."},
        {cJobOptionsNotWritten, "Unable to write the PDF settings of %1 into the temporary folder: %2"},
        {cNoFileDataBecause, "Unable to retrieve system file data: %1"},
        {cFolderMissing, "the folder %1 does not exist"},
        {cFolderNotAFolder, "%1 is not a folder"},
        {cFolderNotOpen, "the folder %1 cannot be opened"},
        {cFolderNotWritable, "the folder %1 cannot be written into"},
        {cFolderOpenNotSticky,
         "others may write into the folder %1 and it is not sticky (as /tmp is), so they could replace what is made "
         "in it"},
        {cFolderOpenToOthers, "others may write into the folder %1"},
        {cFolderOfAnotherUser, "the folder %1 belongs to another user"},
        {cFolderIsLink, "%1 is a symbolic link, not a folder of your own"},
        {cFolderNotUsable, "the folder %1 cannot be used"},
};

namespace {

// Owned by the layer; null while it is down.
std::unique_ptr<GCPTApplicationLocale> mApplicationLocale;

}  // namespace

// The layer keeps ownership; the pointer must not be kept past the last Finalize, which deletes
// the object.
GCPTApplicationLocale* GCPTZARidizoToolsLayer::GetApplicationLocale() { return mApplicationLocale.get(); }

void GCPTZARidizoToolsLayer::Initialize() {
    // Nested starts only raise the count.
    if (sInitCount++ != 0)
        return;
    GBasicFrameworkCoreLayer::Initialize();
    // A failed start here does not stop the rest; the flag records the outcome for Finalize.
    sPrinterProcessorStarted = GPPPrinterProcessorLayer::Initialize();
    // Runs inside this layer's own core-layer start, so the sweep of recorded paths can read
    // preferences; it keeps a count of its own.
    GCPTSmartPathName::Initialize();
    GCPTTemporaryFolder::RemoveDeadLeftovers();
    mApplicationLocale = std::make_unique<GCPTApplicationLocale>();
    // Registers all cStringCount rows under the tag "enUS" in the WinAnsi encoding.
    GStringPoolSupport::AddStringPoolData(GBuffer("enUS"), "WinAnsiEncoding", sStringPoolData, cStringCount, false);
}

void GCPTZARidizoToolsLayer::Finalize() {
    // A stop without a start (a bring-up that failed above this layer) must not leave the count
    // below zero, or every later start would do nothing.
    if (sInitCount == 0 || --sInitCount != 0)
        return;
    // The locale goes first, the reverse of its creation late in Initialize.
    mApplicationLocale.reset();
    // Recorded paths are swept while the instance folder still exists; the folder is then removed
    // as a whole.
    GCPTSmartPathName::Finalize();
    GCPTTemporaryFolder::RemoveInstanceFolder();
    // A start that failed has been undone already; its Finalize would take another user's count.
    if (sPrinterProcessorStarted)
        GPPPrinterProcessorLayer::Finalize();
    // Reset in every case, so a later first start records its own outcome.
    sPrinterProcessorStarted = false;
    // Last, balancing this layer's first core-layer start.
    GBasicFrameworkCoreLayer::Finalize();
}
