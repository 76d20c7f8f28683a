/*
 * Implements the PDF export preference setters over one HostPdfSettings. Each call is logged
 * through HostCallLog::Enter and, when that returns true, fails without a change. Flags go through
 * SetFlag, which takes a pointer to the bool member. Lengths go through SetLength, which checks
 * them against the interface's maxima.
 */
#include "hostsdk/commands/HostPDFExportPrefs.h"

#include <cmath>
#include <sstream>

#include "hostsdk/pdf/HostJobOptions.h"
#include "hostsdk/trace/HostCallLog.h"
#include "hostsdk/trace/HostText.h"

namespace {

// Uses the stream's default formatting, so 432 prints as "432" and 0.5 as "0.5".
std::string Number(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

}  // namespace

ErrorCode HostPDFExportPrefs::ReadJobOptions(const IDFile& file) {
    if (HostCallLog::Enter("IPDFExportPrefs::ReadJobOptions", HostQuote(file.GetString())))
        return cFailure;
    std::string error;
    // Reads the file by the path's bytes, not its display string, so a name that is not UTF-8
    // still opens.
    if (!HostJobOptions::Read(file.GetBytes(), mSettings, error)) {
        // A refused file is logged as an event with its reason, not as a broken rule.
        HostCallLog::Event("job-options-refused", {HostCallLog::Fact("reason", error)},
                           "job options not read: " + error);
        return cFailure;
    }
    return cSuccess;
}

void HostPDFExportPrefs::SetFlag(const char* name, bool HostPdfSettings::*member, bool16 value) {
    if (HostCallLog::Enter(std::string("IPDFExportPrefs::") + name, std::to_string(value)))
        return;
    // Any non-zero value sets the flag.
    mSettings.*member = value != 0;
}

void HostPDFExportPrefs::SetLength(const char* name, double& member, PMReal value, double maximum) {
    const std::string call = std::string("IPDFExportPrefs::") + name;
    if (HostCallLog::Enter(call, Number(value)))
        return;
    // isfinite comes first, so NaN, which fails every comparison, is refused. For example, a bleed
    // of 500 against the maximum of 432 is refused and the old bleed stays.
    if (!std::isfinite(value) || value < 0 || value > maximum) {
        HostCallLog::Violation(call + " " + Number(value) + " outside 0 to " + Number(maximum));
        return;
    }
    member = value;
}

void HostPDFExportPrefs::SetUseDocumentBleed(bool16 use) {
    SetFlag("SetUseDocumentBleed", &HostPdfSettings::useDocumentBleed, use);
}
void HostPDFExportPrefs::SetBleedTop(PMReal points) {
    SetLength("SetBleedTop", mSettings.bleed.top, points, cMaximumBleed);
}
void HostPDFExportPrefs::SetBleedInside(PMReal points) {
    SetLength("SetBleedInside", mSettings.bleed.inside, points, cMaximumBleed);
}
void HostPDFExportPrefs::SetBleedOutside(PMReal points) {
    SetLength("SetBleedOutside", mSettings.bleed.outside, points, cMaximumBleed);
}
void HostPDFExportPrefs::SetBleedBottom(PMReal points) {
    SetLength("SetBleedBottom", mSettings.bleed.bottom, points, cMaximumBleed);
}
void HostPDFExportPrefs::SetIncludeSlug(bool16 include) {
    SetFlag("SetIncludeSlug", &HostPdfSettings::includeSlug, include);
}
void HostPDFExportPrefs::SetSpreads(bool16 spreads) { SetFlag("SetSpreads", &HostPdfSettings::spreads, spreads); }
void HostPDFExportPrefs::SetCropMarks(bool16 marks) { SetFlag("SetCropMarks", &HostPdfSettings::cropMarks, marks); }
void HostPDFExportPrefs::SetBleedMarks(bool16 marks) { SetFlag("SetBleedMarks", &HostPdfSettings::bleedMarks, marks); }
void HostPDFExportPrefs::SetRegistrationMarks(bool16 marks) {
    SetFlag("SetRegistrationMarks", &HostPdfSettings::registrationMarks, marks);
}
void HostPDFExportPrefs::SetColorBars(bool16 bars) { SetFlag("SetColorBars", &HostPdfSettings::colorBars, bars); }
void HostPDFExportPrefs::SetPageInformation(bool16 information) {
    SetFlag("SetPageInformation", &HostPdfSettings::pageInformation, information);
}
void HostPDFExportPrefs::SetMarksOffset(PMReal points) {
    SetLength("SetMarksOffset", mSettings.marksOffset, points, cMaximumMarksOffset);
}

void HostPDFExportPrefs::SetMarksWeight(PMReal points) {
    // A weight of 0 draws nothing: not a weight.
    if (points == 0) {
        // Logged as a call first; the 0 is logged as a broken rule only when Enter does not fail.
        if (!HostCallLog::Enter("IPDFExportPrefs::SetMarksWeight", "0"))
            HostCallLog::Violation("IPDFExportPrefs::SetMarksWeight 0");
        return;
    }
    SetLength("SetMarksWeight", mSettings.marksWeight, points, cMaximumMarksWeight);
}

std::int32_t HostPDFExportPrefs::GetSpreads() const {
    // A failed Enter reports 0, as if spreads were off.
    if (HostCallLog::Enter("IPDFExportPrefs::GetSpreads"))
        return 0;
    return mSettings.spreads ? 1 : 0;
}
