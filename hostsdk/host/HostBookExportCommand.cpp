/*
 * Carries out the book export. Do checks the format, the file and the open book. Chapters turns
 * the export data's content UIDs into chapter indexes in book order. Each chapter's pages are laid
 * out into sheets, and HostPdfWriter writes all the sheets as one PDF. Every failure goes through
 * Failed, which logs a book-export-failed event with the reason and returns cFailure.
 */
#include "hostsdk/host/HostBookExportCommand.h"

#include <list>

#include "hostsdk/commands/HostBookExportData.h"
#include "hostsdk/documents/HostBook.h"
#include "hostsdk/documents/HostBookContentMgr.h"
#include "hostsdk/files/HostDocumentFile.h"
#include "hostsdk/files/HostFilePath.h"
#include "hostsdk/host/StandInHost.h"
#include "hostsdk/pdf/HostPdfLayout.h"
#include "hostsdk/pdf/HostPdfWriter.h"
#include "hostsdk/trace/HostCallLog.h"
#include "hostsdk/trace/HostText.h"

namespace {

ErrorCode Failed(const std::string& why) {
    HostCallLog::Event("book-export-failed", {HostCallLog::Fact("reason", why)}, "book export failed: " + why);
    return cFailure;
}

// The chapters to export, by index, in book order.
bool Chapters(const HostBookExportData& data, const HostBookRecord& book, std::vector<int>& chapters,
              std::string& error) {
    const int count = static_cast<int>(book.chapters.size());
    // For the whole book every chapter starts chosen and the loop below does not run; otherwise
    // none starts chosen and only the listed contents are.
    std::vector<bool> chosen(book.chapters.size(), data.WholeBook());
    for (std::int32_t i = 0; !data.WholeBook() && i < data.Contents().Length(); ++i) {
        const UID uid = data.Contents().At(i);
        // Content UIDs run on from cFirstContentUID, so the index is the offset: with a first UID
        // of F, UID F+2 is chapter 2. A UID below F, or at F plus the chapter count or beyond,
        // fails.
        const int index = static_cast<int>(uid) - static_cast<int>(HostBookContentMgr::cFirstContentUID);
        if (index < 0 || index >= count) {
            error = "UID " + std::to_string(uid) + " is no content of \"" + book.name + "\"";
            return false;
        }
        // Marking rather than appending drops duplicate UIDs and yields book order, whatever order
        // the list has.
        chosen[static_cast<std::size_t>(index)] = true;
    }
    for (int index = 0; index < count; ++index)
        if (chosen[static_cast<std::size_t>(index)])
            chapters.push_back(index);
    // Reached with an empty content list for a partial export, or with a book that has no
    // chapters.
    if (chapters.empty()) {
        error = "no content to export";
        return false;
    }
    return true;
}

}  // namespace

ErrorCode HostBookExportCommand::Do() {
    const std::string file = mData.OutputFile().GetBytes();
    const std::string bookFile = mData.BookFile().GetBytes();
    if (mData.Format() != IBookExportData::cPDFFormat)
        return Failed("format " + HostHex(mData.Format()) + " is not PDF");
    if (file.empty())
        return Failed("no file");
    const HostBook* book = HostBook::Of(mHost.Documents().FindBook(bookFile));
    if (book == nullptr)
        return Failed("no open book \"" + HostFilePath::Shown(bookFile) + "\"");
    const HostBookRecord& record = *book->Record();
    std::vector<int> chapters;
    std::string error;
    if (!Chapters(mData, record, chapters, error))
        return Failed(error);
    // A list keeps each record in place while the sheets point to it.
    std::list<HostDocumentRecord> documents;
    std::vector<HostPdfSheet> sheets;
    const HostPdfSettings& settings = mHost.SessionPdfSettings();
    for (int index : chapters) {
        const std::string& chapter = record.chapters[static_cast<std::size_t>(index)];
        // The record is placed in the list before it is filled, so ReadDocument writes straight
        // into the element the sheets will point to.
        documents.emplace_back();
        // A chapter open in the host is copied as it stands; otherwise it is read from its file,
        // and a failed read ends the whole export.
        if (const auto open = mHost.Documents().FindDocument(chapter))
            documents.back() = *open;
        else if (!HostDocumentFile::ReadDocument(chapter, documents.back(), error))
            return Failed(error);
        // Drawn from what was read: a book of many chapters keeps none of their files open.
        documents.back().file.reset();
        std::vector<int> pages;
        for (std::size_t page = 0; page < documents.back().pages.size(); ++page)
            pages.push_back(static_cast<int>(page));
        for (HostPdfSheet& sheet : HostPdfLayout::Sheets(documents.back(), pages, settings))
            sheets.push_back(sheet);
    }
    // Chapters may have no pages; when none has any, the reason is theirs, not the writer's.
    if (sheets.empty())
        return Failed(chapters.size() == 1 ? "the chapter exported has no pages"
                                           : "the chapters exported have no pages");
    if (!HostPdfWriter::Write(file, record.name, sheets, settings, error))
        return Failed(error);
    // Large sheets are warned of only once the PDF is written.
    HostPdfLayout::WarnOfLargeSheets(sheets);
    HostCallLog::Event("pdf-written",
                       {HostCallLog::Fact("file", file),
                        HostCallLog::Number("chapters", static_cast<long long>(chapters.size())),
                        HostCallLog::Number("pages", static_cast<long long>(sheets.size()))},
                       "PDF \"" + file + "\" written, " + HostCount(chapters.size(), "chapter") + ", " +
                               HostCount(sheets.size(), "page"));
    return cSuccess;
}
