#pragma once
// GCPTStringIDs: the ids of the plug-in's message texts, one name each. The texts are
// GCPTZARidizoToolsLayer's table (English) and tools/plugin-strings' (German); the values are
// those of the string files and never change.
namespace GCPTStringIDs {

enum StringID : int {
    kCannotAcquirePlugin = 30060000,
    kNoDocument = 30060001,
    kExportAsPDFError = 30060002,
    kCannotLaunchTrovelor = 30060003,
    kNoPDFSetting = 30060004,
    kPluginError = 30060005,
    kCommandNotFound = 30060006,
    kCommandFailed = 30060007,
    kNoPreferences = 30060008,
    kJobOptionsNotRead = 30060009,
    kNoFileData = 30060010,
    kOneFontMissing = 30060011,
    kFontsMissing = 30060012,
    kNoFontUsage = 30060013,
    kExportToTrovelorError = 30060014,
    kPackageNotFound = 30060015,
    kPackageFailed = 30060016,
    kReportNotFound = 30060017,
    kReportFailed = 30060018,
    kCannotSave = 30060019,
    kInvalidDocument = 30060020,
    kCannotOpen = 30060021,
    kNoBook = 30060022,
    kNoCurrentBook = 30060023,
    kAdjustmentOutOfBounds = 30060024,
    kEndOfStrings = 30060025  // one past the last
};

}  // namespace GCPTStringIDs
