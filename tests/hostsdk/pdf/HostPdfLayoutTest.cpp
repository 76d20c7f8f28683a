/*
 * Checks that HostPdfLayout::WarnOfLargeSheets logs a sheet-too-large entry whose sizes use a
 * decimal point under a German numeric locale.
 */
#include "hostsdk/pdf/HostPdfLayout.h"

#include <gtest/gtest.h>

#include <clocale>

#include "hostsdk/HostSdkTest.h"

namespace {

using HostPdfLayoutTest = hostsdktest::HostSdkTest;

// Returns the texts of the log entries whose event is sheet-too-large, in log order.
std::vector<std::string> Warnings() {
    std::vector<std::string> warnings;
    for (const HostCallEntry& entry : HostCallLog::Entries())
        if (entry.event == "sheet-too-large")
            warnings.push_back(entry.text);
    return warnings;
}

// The host's Qt sets the C locale from the environment: a German one must not turn the size of a
// sheet into "14400,5".
TEST_F(HostPdfLayoutTest, ALargeSheetsSizeIsWrittenWithAPointWhateverTheLocale) {
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not generated (scripts/install-deps makes it)";
    HostDocumentRecord document;
    document.name = "Wide.indd";
    document.pageWidth = 14400;
    document.pageHeight = 100;
    document.pages.resize(1);
    HostPdfSettings settings;
    // The sheet grows by 0.05 and 0 in height, to 100.05, and by 0.25 twice in width, to 14400.5,
    // just past the 14400 pt the message names.
    settings.bleed = {0.05, 0, 0.25, 0.25};
    HostPdfLayout::WarnOfLargeSheets(HostPdfLayout::Sheets(document, {0}, settings));
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(Warnings(), std::vector<std::string>{"page 1 of \"Wide.indd\": its sheet is 14400.5 x 100.05 pt, larger "
                                                   "than the 14400 pt that PDF readers and RIPs take"});
}

}  // namespace
