/*
 * Carries out the PDF export. Do takes the file from the file data and the page UIDs from the
 * export data, and checks the pages against the document behind the list's database. It then lays
 * the pages out in sheets and writes them with HostPdfWriter. Failures are logged as
 * pdf-export-failed events and return cFailure.
 */
#include "hostsdk/host/HostPDFExportCommand.h"

#include "hostsdk/commands/HostPDFExportData.h"
#include "hostsdk/commands/HostPDFExportPrefs.h"
#include "hostsdk/commands/HostSysFileData.h"
#include "hostsdk/documents/HostDataBase.h"
#include "hostsdk/pdf/HostPdfLayout.h"
#include "hostsdk/pdf/HostPdfWriter.h"
#include "hostsdk/trace/HostCallLog.h"
#include "hostsdk/trace/HostText.h"

namespace {

ErrorCode Failed(const std::string& why) {
    HostCallLog::Event("pdf-export-failed", {HostCallLog::Fact("reason", why)}, "PDF export failed: " + why);
    return cFailure;
}

}  // namespace

ErrorCode HostPDFExportCommand::Do() {
    const std::string file = mFile.GetSysFile().GetBytes();
    const UIDList& list = mData.Pages();
    const auto* database = dynamic_cast<const HostDataBase*>(list.GetDataBase());
    if (file.empty())
        return Failed("no file");
    if (database == nullptr || database->Document() == nullptr || list.IsEmpty())
        return Failed("no pages");
    // A copy: the document may change or close while the file is written.
    const HostDocumentRecord document = *database->Document();
    std::vector<int> pages;
    for (std::int32_t i = 0; i < list.Length(); ++i) {
        const UID uid = list.At(i);
        // Page UIDs run on from cFirstPageUID: in a 3-page document, cFirstPageUID to
        // cFirstPageUID+2 pass and map to indexes 0 to 2. Anything below or beyond fails the whole
        // export before anything is written.
        if (uid < HostDataBase::cFirstPageUID || uid - HostDataBase::cFirstPageUID >= document.pages.size())
            return Failed("UID " + std::to_string(uid) + " is no page of \"" + document.name + "\"");
        pages.push_back(static_cast<int>(uid - HostDataBase::cFirstPageUID));
    }
    // An empty document name in the export data gives the PDF the document's own name as its
    // title.
    const std::string title = mData.DocumentName().IsEmpty() ? document.name : mData.DocumentName().GetUTF8String();
    std::string error;
    // One PDF page a sheet: a spread puts two document pages on one.
    const std::vector<HostPdfSheet> sheets = HostPdfLayout::Sheets(document, pages, mPrefs.Settings());
    if (!HostPdfWriter::Write(file, title, sheets, mPrefs.Settings(), error))
        return Failed(error);
    HostPdfLayout::WarnOfLargeSheets(sheets);
    HostCallLog::Event(
            "pdf-written",
            {HostCallLog::Fact("file", file), HostCallLog::Number("pages", static_cast<long long>(sheets.size()))},
            "PDF \"" + file + "\" written, " + HostCount(sheets.size(), "page"));
    return cSuccess;
}
