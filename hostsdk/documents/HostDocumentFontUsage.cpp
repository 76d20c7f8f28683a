/*
 * Keeps a document's missing font names between calls. FindMissingFonts rebuilds the list from the
 * record and the installed fonts, while the count and name getters only read that list. They
 * therefore see nothing until the search has run, and they go stale if the record changes
 * afterwards.
 */
#include "hostsdk/documents/HostDocumentFontUsage.h"

#include "hostsdk/documents/HostInstalledFonts.h"
#include "hostsdk/trace/HostCallLog.h"

void HostDocumentFontUsage::FindMissingFonts() {
    if (HostCallLog::Enter("IDocumentFontUsage::FindMissingFonts", "\"" + mRecord->name + "\""))
        return;
    // Cleared first, so a repeated search does not list fonts twice.
    mMissing.clear();
    // A font the machine does not have is as missing as one the document marks so.
    for (const HostFontRecord& font : mRecord->fonts)
        if (HostInstalledFonts::Missing(font))
            mMissing.push_back(font.name);
}

std::int32_t HostDocumentFontUsage::GetMissingFontCount() const {
    if (HostCallLog::Enter("IDocumentFontUsage::GetMissingFontCount"))
        return 0;
    return static_cast<std::int32_t>(mMissing.size());
}

PMString HostDocumentFontUsage::GetNthMissingFontName(std::int32_t index) const {
    if (HostCallLog::Enter("IDocumentFontUsage::GetNthMissingFontName", std::to_string(index)))
        return PMString();
    if (!HostCallLog::InList("IDocumentFontUsage::GetNthMissingFontName", index, mMissing.size()))
        return PMString();
    return PMString(mMissing[static_cast<std::size_t>(index)]);
}
