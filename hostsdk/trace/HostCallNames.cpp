/*
 * Gathers every name the host can log as a call and tells whether a given name is one of them. All
 * joins the hand-written operation names, the IPDFExportPrefs setters and the package-command
 * operations built from word lists, and the names HostInterfaceNames::All gives, then sorts them
 * and drops duplicates. Known rebuilds that whole list on every call, searches it from the start,
 * and also accepts any hexadecimal identifier without looking it up. Nothing is cached between
 * calls, so each answer reflects the lists as they stand when it is asked.
 */
#include "hostsdk/trace/HostCallNames.h"

#include <algorithm>

#include "hostsdk/trace/HostInterfaceNames.h"

namespace {

// What the host's implementations pass to HostCallLog::Enter.
std::vector<std::string> OperationNames() {
    // This list does not have to be kept sorted or free of repeats: All sorts the combined names
    // and drops duplicates afterwards.
    std::vector<std::string> names = {"CAlert::ModalAlert",
                                      "CmdUtils::CreateCommand",
                                      "CmdUtils::ProcessCommand",
                                      "CreateObject",
                                      "GetExecutionContextSession",
                                      "HostNewFile::Commit",
                                      "HostPackageFolder::Write",
                                      "HostPackageFolder::Place",
                                      "HostPdfPainter::DrawText",
                                      "HostPdfWriter::DrawPage",
                                      "HostPdfWriter::WriteFile",
                                      "IActionManager::AddAction",
                                      "IActionManager::IsValidAction",
                                      "IActionStateList::GetNthAction",
                                      "IActionStateList::Length",
                                      "IActionStateList::SetNthActionName",
                                      "IActionStateList::SetNthActionState",
                                      "IApplication::QueryActionManager",
                                      "IApplication::QueryDocumentList",
                                      "IBook::GetFile",
                                      "IBook::GetName",
                                      "IBook::IsModified",
                                      "IBook::Save",
                                      "IBookContent::GetContentFile",
                                      "IBookContentMgr::GetContentCount",
                                      "IBookContentMgr::GetDataBase",
                                      "IBookContentMgr::GetNthContent",
                                      "IBookExportData::SetBookFile",
                                      "IBookExportData::SetContents",
                                      "IBookExportData::SetExportFormat",
                                      "IBookExportData::SetOutputFile",
                                      "IBookExportData::SetUIFlags",
                                      "IBookManager::FindBook",
                                      "IBookManager::GetBookCount",
                                      "IBookManager::GetCurrentActiveBook",
                                      "IBookManager::SetCurrentActiveBook",
                                      "IBookUtils::GetContentCount",
                                      "IBookUtils::GetCurrentBook",
                                      "IBookUtils::GetSelectedContents",
                                      "IDataBase::Instantiate",
                                      "IDocument::GetDocDataBase",
                                      "IDocument::GetName",
                                      "IDocument::IsSaved",
                                      "IDocumentFontUsage::FindMissingFonts",
                                      "IDocumentFontUsage::GetMissingFontCount",
                                      "IDocumentFontUsage::GetNthMissingFontName",
                                      "IDocumentList::GetDocCount",
                                      "IDocumentList::GetNthDoc",
                                      "IDocumentUtils::DoClose",
                                      "IDocumentUtils::DoSave",
                                      "IFrontDocumentUtils::QueryFrontDocument",
                                      "IMeasurementUnitPrefs::GetUnitClass",
                                      "IMenuManager::AddMenuItem",
                                      "IModalDialogUtils::AcquireModalDialogState",
                                      "IModalDialogUtils::ReleaseModalDialogState",
                                      "IOpenDocumentUtils::OpenDocument",
                                      "IPDFExportData::SetDocumentName",
                                      "IPDFExportData::SetPageUIDList",
                                      "IPDFExportPrefs::GetSpreads",
                                      "IPDFExportPrefs::ReadJobOptions",
                                      "IPackageReport::RunReport",
                                      "IPageList::GetNthPageUID",
                                      "IPageList::GetPageCount",
                                      "IPageList::PageRangeStringToUIDList",
                                      "ISession::GetActiveContext",
                                      "ISession::QueryApplication",
                                      "IShortcutManager::AddShortcut",
                                      "IShortcutUtils::ParseShortcutString",
                                      "ISysFileData::Set",
                                      "QueryPreferences",
                                      "UtilsBoss::QueryUtils",
                                      "create"};
    // Each of the 14 setter names becomes one entry with the interface prefix, so "SetBleedTop" is
    // logged as "IPDFExportPrefs::SetBleedTop".
    for (const char* setter :
         {"SetUseDocumentBleed", "SetBleedTop", "SetBleedBottom", "SetBleedInside", "SetBleedOutside", "SetIncludeSlug",
          "SetSpreads", "SetCropMarks", "SetBleedMarks", "SetRegistrationMarks", "SetColorBars", "SetPageInformation",
          "SetMarksOffset", "SetMarksWeight"})
        names.push_back(std::string("IPDFExportPrefs::") + setter);
    // The document's and the book's package commands share their operations.
    for (const char* command : {"IPackageCommand", "IBookPackageCommand"}) {
        // The 10 operations are added once per command, giving 20 names, such as
        // "IPackageCommand::SetCopyFonts" and "IBookPackageCommand::SetCopyFonts".
        for (const char* operation : {"SetDestination", "SetCopyFonts", "SetCopyLinkedGraphics",
                                      "SetUpdateGraphicLinks", "SetIncludeHiddenLayers", "SetIgnorePreflightErrors",
                                      "SetCreateReport", "SetCopyIDML", "SetCopyPDF", "Execute"})
            names.push_back(std::string(command) + "::" + operation);
    }
    // The operation that names what is packaged is not shared: only the document's command has
    // SetDocument, and only the book's command has SetBook.
    names.emplace_back("IPackageCommand::SetDocument");
    names.emplace_back("IBookPackageCommand::SetBook");
    return names;
}

// Needs the lowercase prefix "0x" and at least one hexadecimal digit after it, in either case:
// "0x1F" and "0xab" pass, "0x" alone fails on its size, "0X1F" fails the prefix comparison, and
// "0x1G" fails on the "G".
bool IsHexID(const std::string& name) {
    return name.size() > 2 && name.compare(0, 2, "0x") == 0 &&
           name.find_first_not_of("0123456789ABCDEFabcdef", 2) == std::string::npos;
}

}  // namespace

// The hex test comes first, so an identifier such as "0x2A" is accepted without building the list;
// any other name costs a full rebuild and a linear search.
bool HostCallNames::Known(const std::string& name) {
    const std::vector<std::string> all = All();
    return IsHexID(name) || std::find(all.begin(), all.end(), name) != all.end();
}

std::vector<std::string> HostCallNames::All() {
    std::vector<std::string> names = OperationNames();
    for (const std::string& name : HostInterfaceNames::All())
        names.push_back(name);
    // std::string compares bytes, so uppercase names come before lowercase ones: "create" sorts
    // after "UtilsBoss::QueryUtils".
    std::sort(names.begin(), names.end());
    // std::unique removes only neighbouring repeats, which is why the sort must come first; a name
    // found in both the operation and interface lists is left once.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}
