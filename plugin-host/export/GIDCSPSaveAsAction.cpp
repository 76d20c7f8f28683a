#include "plugin-host/export/GIDCSPSaveAsAction.h"

#include <string>

#include "core/support/GStdSupport.h"
#include "hostsdk/base/IPDFExportPrefs.h"
#include "hostsdk/base/InterfacePtr.h"
#include "hostsdk/commands/CmdUtils.h"
#include "hostsdk/commands/IPDFExportData.h"
#include "hostsdk/commands/IPackageCommand.h"
#include "hostsdk/commands/IPackageReport.h"
#include "hostsdk/commands/ISysFileData.h"
#include "hostsdk/documents/IDocument.h"
#include "hostsdk/documents/IPageList.h"
#include "hostsdk/utils/IDocumentUtils.h"
#include "hostsdk/utils/IFrontDocumentUtils.h"
#include "hostsdk/utils/UtilsBoss.h"
#include "plugin-host/export/GIDCSConvertMethods.h"
#include "plugin-host/export/GIDCSPExportIDs.h"
#include "plugin-host/export/GIDCSPHelperMethods.h"
#include "plugin/tools/GCPTStringIDs.h"
#include "services/filesystem/GFileSystem.h"
#include "services/paths/GNativePath.h"
#include "ui/layer/GQUILayerStrings.h"

using namespace GIDCSPExportIDs;
using namespace GCPTStringIDs;

namespace {

// The pages to export: the request's range, or every page in document order. Empty when the
// range does not parse or names no page, or the document has none.
UIDList PagesToExport(IDocument& document, GCPTSaveAsProperties const& request) {
    UIDList pages(document.GetDocDataBase());
    InterfacePtr<IPageList> pageList(&document, IPageList::cDefaultIID);
    if (!pageList)
        return pages;
    if (request.GetHasRange() != 0) {
        PMString range;
        GIDCSConvertMethods::ConvertToPMString(request.GetRange(), range);
        if (pageList->PageRangeStringToUIDList(range, &pages) != cSuccess)
            pages.Clear();
        return pages;
    }
    std::int32_t const count = pageList->GetPageCount();
    for (std::int32_t i = 0; i < count; ++i)
        pages.Append(pageList->GetNthPageUID(i));
    return pages;
}

// The document in front; none when no document is open.
InterfacePtr<IDocument> FrontDocument() {
    InterfacePtr<IFrontDocumentUtils> front(UtilsBoss::QueryUtils<IFrontDocumentUtils>());
    return InterfacePtr<IDocument>(front ? front->QueryFrontDocument() : nullptr);
}

// Saves an untitled document, which gets its file. A saved document with unsaved changes is
// exported as shown and not saved.
bool SaveIfNeeded(IDocument* document) {
    if (document->IsSaved())
        return true;
    InterfacePtr<IDocumentUtils> utils(UtilsBoss::QueryUtils<IDocumentUtils>());
    return utils && utils->DoSave(document) == cSuccess;
}

}  // namespace

bool GIDCSPSaveAsAction::Fail(int errorId, GString const& detail) {
    GString text;
    GIDCSPHelperMethods::ToLocaleString(errorId, detail, text);
    SetLastError(text);
    return false;
}

GString GIDCSPSaveAsAction::BaseName(PMString const& name) {
    GString text;
    GIDCSConvertMethods::ConvertToGString(name, text);
    // A name, not a path: a "/" in it stays for the safe name to turn into "_".
    std::string bytes = GStdSupport::ToUTF8(text);
    std::size_t const point = bytes.rfind('.');
    if (point != std::string::npos && point > 0)
        bytes.resize(point);
    return GStdSupport::FromUTF8(bytes);
}

bool GIDCSPSaveAsAction::Finished(ErrorCode result, GPathName const& pdf) {
    if (result != cSuccess) {
        RemoveLeftover(pdf);
        return Fail(cCommandFailed);
    }
    SetSaveAsPDF(pdf);
    return true;
}

bool GIDCSPSaveAsAction::MakePackage(IPackageOptions& package, GPathName const& folder, PMString const& name,
                                     std::function<bool()> const& complete) {
    // A long name keeps its " Folder" as a PDF's keeps its ".pdf".
    GString const leaf = GFileSystem::FitName(BaseName(name), GString(" Folder"));
    GPathName destination;
    HeldName held(destination, folder, GetUniqueFolderPath(folder, leaf, destination));
    package.SetDestination(GIDCSConvertMethods::ConvertToIDFile(destination));
    SetPackageOptions(package);
    bool const executed = package.Execute() == cSuccess;
    held.SetFilled(executed);
    if (!executed)
        return Fail(cPackageFailed);
    // Recorded before the report runs: a report that fails then removes the package with the PDF,
    // whether the host shows the package as its command ends or only once its report is in.
    SetPackagePath(destination);
    return !complete || complete();
}

GIDCSPSaveAsAction::HeldName::~HeldName() {
    if (mFilled)
        return;
    RemoveLeftover(mPath);
    mHold.Release();
    GPathName const branch = mPath.GetBranch();
    if (!(branch.GetNativePathString() == mFolder.GetNativePathString()))
        RemoveLeftover(branch);
}

void GIDCSPSaveAsAction::SetPackageOptions(IPackageOptions& package) {
    package.SetCopyFonts(true);
    package.SetCopyLinkedGraphics(true);
    package.SetUpdateGraphicLinks(true);
    package.SetIncludeHiddenLayers(false);
    package.SetIgnorePreflightErrors(false);
    package.SetCopyPDF(false);
    package.SetCreateReport(true);
    package.SetCopyIDML(false);
}

void GIDCSPSaveAsAction::RemoveLeftover(GPathName const& path) {
    // No kinds to remove inside: a folder goes only while it is empty.
    if (!GFileSystem::TryToRemoveFile(path))
        GFileSystem::TryToRemoveFolder(path, 0, 0);
}

bool GIDCSPSaveAsAction::SaveAsPDF(GCPTSaveAsProperties const& request, GPathName const& folder) {
    InterfacePtr<ICommand> command(CmdUtils::CreateCommand(cPDFExportCommand));
    if (!command)
        return Fail(cCommandNotFound);
    InterfacePtr<IPDFExportPrefs> prefs(command.get(), IPDFExportPrefs::cDefaultIID);
    if (!prefs)
        return Fail(cNoPreferences);
    int errorId = 0;
    if (!GIDCSPHelperMethods::ToExportPrefs(request, prefs, errorId))
        return Fail(errorId);
    InterfacePtr<ISysFileData> file(command.get(), ISysFileData::cDefaultIID);
    if (!file)
        return Fail(cNoFileData);
    InterfacePtr<IDocument> document = FrontDocument();
    if (!document)
        return Fail(cNoDocument);
    if (!SaveIfNeeded(document.get()))
        return Fail(cCannotSave);

    PMString const name = document->GetName();
    GPathName pdf;
    HeldName held(pdf, folder, GetUniquePDFFilePath(folder, BaseName(name), pdf));
    file->Set(GIDCSConvertMethods::ConvertToIDFile(pdf));

    UIDList const pages = PagesToExport(*document.get(), request);
    if (pages.IsEmpty())
        return Fail(GQUILayerStrings::cPages);
    // The command cannot export without it; a host that lacks it has no PDF export to offer.
    InterfacePtr<IPDFExportData> data(command.get(), IPDFExportData::cDefaultIID);
    if (!data)
        return Fail(cCommandNotFound);
    data->SetPageUIDList(pages, prefs->GetSpreads() == 1);
    data->SetDocumentName(name);

    GString fonts;
    if (GIDCSPHelperMethods::GetMissingFontsInfo(document.get(), errorId, fonts) != 0)
        return Fail(errorId, fonts);
    bool const finished = Finished(CmdUtils::ProcessCommand(command.get()), pdf);
    held.SetFilled(finished);
    return finished;
}

bool GIDCSPSaveAsAction::CreatePackage(GPathName const& folder) {
    InterfacePtr<IPackageCommand> package(CreateObject<IPackageCommand>(cPackageClass));
    if (!package)
        return Fail(cPackageNotFound);
    InterfacePtr<IDocument> document = FrontDocument();
    if (!document)
        return Fail(cNoDocument);
    package->SetDocument(document.get());

    // The host's package appears only once its report is in it: the name stays held till then.
    return MakePackage(*package.get(), folder, document->GetName(), [&] {
        InterfacePtr<IPackageReport> report(CreateObject<IPackageReport>(cPackageReportClass));
        if (!report)
            return Fail(cReportNotFound);
        if (report->RunReport(package.get(), 0, 0, 1) != 1)
            return Fail(cReportFailed);
        return true;
    });
}
