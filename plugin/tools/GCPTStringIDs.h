#pragma once
// GCPTStringIDs: the ids of the plug-in's message texts, one name each. The English texts are
// GCPTZARidizoToolsLayer's table; the German ones are written by tools/plugin-strings.
namespace GCPTStringIDs {

enum StringID : int {
    kCannotAcquirePlugin = 30060000,  // "Can't acquire plug-in"
    kNoDocument,                      // "No current document"
    kExportAsPDFError,                // "Export as Ambrelled PDF error"
    kCannotLaunchTrovelor,            // "Unable to automatically launch Trovelor. ..."
    kNoPDFSetting,                    // "Unable to retrieve PDF setting: %1"
    kPluginError,                     // "Plug-in Error: %1"
    kCommandNotFound,                 // "PDF Export command not found"
    kCommandFailed,                   // "Unable to execute PDF Export command"
    kNoPreferences,                   // "Unable to retrieve PDF Export preferences"
    kJobOptionsNotRead,               // "Unable to read job options. ..."
    kNoFileData,                      // "Unable to retrieve system file data"
    kOneFontMissing,                  // "Font is Missing! ..."
    kFontsMissing,                    // "Fonts are Missing! ..."
    kNoFontUsage,                     // "Can't retrieve all fonts used in the document."
    kExportToTrovelorError,           // "Export to Trovelor error"
    kPackageNotFound,                 // "Create Package command not found"
    kPackageFailed,                   // "Unable to execute Create Package command"
    kReportNotFound,                  // "Create Package Report command not found"
    kReportFailed,                    // "Unable to execute Create Package Report command"
    kCannotSave,                      // "Unable to save current document. ..."
    kInvalidDocument,                 // "Invalid document."
    kCannotOpen,                      // "Unable to open document."
    kNoBook,                          // "Book is either empty or invalid."
    kNoCurrentBook,                   // "No current book."
    kEndOfStrings                     // one past the last
};

}  // namespace GCPTStringIDs
