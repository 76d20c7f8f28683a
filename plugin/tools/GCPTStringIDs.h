#pragma once
// GCPTStringIDs: the ids of the plug-in's message texts, one name each. The texts are
// GCPTZARidizoToolsLayer's table (English) and tools/plugin-strings' (German); the values are
// those of the string files and never change.
namespace GCPTStringIDs {

enum StringID : int {
    cCannotAcquirePlugin = 30060000,
    cNoDocument = 30060001,
    cExportAsPDFError = 30060002,
    cCannotLaunchTrovelor = 30060003,
    cNoPDFSetting = 30060004,
    cPluginError = 30060005,
    cCommandNotFound = 30060006,
    cCommandFailed = 30060007,
    cNoPreferences = 30060008,
    cJobOptionsNotRead = 30060009,
    cNoFileData = 30060010,
    cOneFontMissing = 30060011,
    cFontsMissing = 30060012,
    cNoFontUsage = 30060013,
    cExportToTrovelorError = 30060014,
    cPackageNotFound = 30060015,
    cPackageFailed = 30060016,
    cReportNotFound = 30060017,
    cReportFailed = 30060018,
    cCannotSave = 30060019,
    cInvalidDocument = 30060020,
    cCannotOpen = 30060021,
    cNoBook = 30060022,
    cNoCurrentBook = 30060023,
    cAdjustmentOutOfBounds = 30060024,
    cCannotSaveBook = 30060025,
    cJobOptionsNotWritten = 30060026,
    // Why the temporary or output folder cannot be used: the first, with the second of the others.
    cNoFileDataBecause = 30060027,
    cFolderMissing = 30060028,
    cFolderNotAFolder = 30060029,
    cFolderNotOpen = 30060030,
    cFolderNotWritable = 30060031,
    cFolderOpenNotSticky = 30060032,
    cFolderOpenToOthers = 30060033,
    cFolderOfAnotherUser = 30060034,
    cFolderIsLink = 30060035,
    cFolderNotUsable = 30060036,
    cEndOfStrings = 30060037  // one past the last
};

}  // namespace GCPTStringIDs
