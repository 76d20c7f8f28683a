/*
 * Turns a list of page positions into sheets. Group collects the pages of one spread when spreads
 * are on, and Lay sizes each group's sheet from bleed, slug and marks. WarnOfLargeSheets then
 * reports, through the call log, each sheet past the size readers take.
 */
#include "hostsdk/pdf/HostPdfLayout.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "hostsdk/documents/HostPageRange.h"
#include "hostsdk/trace/HostCallLog.h"

namespace {

// Positions count from 0, so position 0 is spread 0 alone and 1-2, 3-4 pair up: (1+1)/2 = (2+1)/2
// = 1.
int SpreadOf(int position) { return (position + 1) / 2; }

std::vector<std::vector<int>> Group(const std::vector<int>& pages, bool spreads) {
    std::vector<std::vector<int>> groups;
    for (int page : pages) {
        // Only pages next to each other in the list join. The list [2, 1] becomes one group,
        // sorted to [1, 2], while [1, 5, 2] gives three groups.
        if (spreads && !groups.empty() && SpreadOf(groups.back().back()) == SpreadOf(page))
            groups.back().push_back(page);
        else
            groups.push_back({page});
    }
    for (std::vector<int>& group : groups)
        std::sort(group.begin(), group.end());
    return groups;
}

HostPdfSheet Lay(const HostDocumentRecord& document, const std::vector<int>& pages, const HostPdfSettings& settings) {
    const HostEdges& chosen = settings.useDocumentBleed ? document.bleed : settings.bleed;
    // Edges of the sheet: left is the inside of a single page, the outside of a spread.
    HostEdges bleed = chosen;
    // A spread's left edge is the outside of its left page, so both sides take the outside bleed.
    if (pages.size() > 1)
        bleed.inside = chosen.outside;
    HostEdges slug;
    if (settings.includeSlug) {
        slug = document.slug;
        if (pages.size() > 1)
            slug.inside = document.slug.outside;
    }
    HostPdfSheet sheet;
    sheet.document = &document;
    sheet.pages = pages;
    // Each side's margin is bleed plus slug, and with marks at least the mark start plus 18. For
    // example, with bleed 9, no slug and offset 6, the start is max(6, 9) = 9 and the margin is
    // max(9, 27) = 27.
    const auto side = [&](double HostEdges::*edge) {
        const double start = std::max(settings.marksOffset, bleed.*edge);
        sheet.marksStart.*edge = start;
        const double margin = bleed.*edge + slug.*edge;
        return settings.AnyMarks() ? std::max(margin, start + HostPdfLayout::cMarkLength) : margin;
    };
    const double left = side(&HostEdges::inside);
    const double right = side(&HostEdges::outside);
    const double top = side(&HostEdges::top);
    const double bottom = side(&HostEdges::bottom);
    // The trim box sits at the left and top margins and spans all the group's pages side by side.
    sheet.trim = {left, top, document.pageWidth * static_cast<double>(pages.size()), document.pageHeight};
    sheet.bleed = {left - bleed.inside, top - bleed.top, sheet.trim.width + bleed.inside + bleed.outside,
                   sheet.trim.height + bleed.top + bleed.bottom};
    sheet.width = left + sheet.trim.width + right;
    sheet.height = top + sheet.trim.height + bottom;
    return sheet;
}

// Points as pdfinfo shows a box: at most two decimals, none when the number is whole; with a
// "." whatever the locale the host runs in.
std::string PointsText(double points) {
    // Rounds to hundredths: 612.5 gives 61250, shown as 612.5; 3.05 gives 305, shown as 3.05;
    // 14400 stays whole.
    const long long hundredths = std::llround(points * 100);
    std::string shown = std::to_string(hundredths / 100);
    const long long fraction = hundredths % 100;
    if (fraction != 0)
        shown += (fraction < 10 ? ".0" : ".") + std::to_string(fraction % 10 == 0 ? fraction / 10 : fraction);
    return shown;
}

}  // namespace

std::vector<HostPdfSheet> HostPdfLayout::Sheets(const HostDocumentRecord& document, const std::vector<int>& pages,
                                                const HostPdfSettings& settings) {
    std::vector<HostPdfSheet> sheets;
    for (const std::vector<int>& group : Group(pages, settings.spreads))
        sheets.push_back(Lay(document, group, settings));
    return sheets;
}

void HostPdfLayout::WarnOfLargeSheets(const std::vector<HostPdfSheet>& sheets) {
    for (const HostPdfSheet& sheet : sheets) {
        // A sheet without a document or pages is skipped, as is any sheet with both sides within
        // the limit.
        if (sheet.document == nullptr || sheet.pages.empty() ||
            (sheet.width <= cLargestSheetSide && sheet.height <= cLargestSheetSide))
            continue;
        const HostDocumentRecord& document = *sheet.document;
        std::string pages = HostPageRange::PageName(sheet.pages.front(), document.sections);
        // A spread is named by its first and last page, joined by '-'.
        if (sheet.pages.size() > 1)
            pages += "-" + HostPageRange::PageName(sheet.pages.back(), document.sections);
        const std::string size = PointsText(sheet.width) + " x " + PointsText(sheet.height);
        HostCallLog::Event("sheet-too-large",
                           {HostCallLog::Fact("page", pages), HostCallLog::Fact("document", document.name),
                            HostCallLog::Fact("size", size)},
                           (sheet.pages.size() > 1 ? "pages " : "page ") + pages + " of \"" + document.name +
                                   "\": its sheet is " + size + " pt, larger than the " +
                                   PointsText(cLargestSheetSide) + " pt that PDF readers and RIPs take");
    }
}
