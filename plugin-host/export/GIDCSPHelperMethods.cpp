/*
 * Turns a save-as request into host PDF export preferences, reports a document's missing fonts,
 * and renders a failure as localised text. The request overload of ToExportPrefs first checks that
 * the request has settings. The path overload then loads the job options, checks the adjustments
 * against GetHostLimits, and only then applies bleed and marks. GetMissingFontsInfo finds the
 * missing fonts before counting them, and lists them through GetMissingFontListAsString.
 */
#include "plugin-host/export/GIDCSPHelperMethods.h"

#include "core/text/GLngString.h"
#include "plugin-host/export/GIDCSConvertMethods.h"
#include "plugin-host/export/GIDCSPExportIDs.h"
#include "plugin/tools/GCPTStringIDs.h"

using namespace GIDCSPExportIDs;
using namespace GCPTStringIDs;

namespace {

// Bleed reaches into the page's surroundings only; a negative or undefined value means none.
double Bleed(double value) { return value > 0.0 ? value : 0.0; }

// Given values switch the document bleed off and set each side through Bleed, so -3.0 becomes 0.0.
// The document choice only switches the document bleed on. Any other choice keeps what the job
// options loaded.
void ApplyBleed(GGPCPluginCSSettings const& settings, IPDFExportPrefs& prefs) {
    switch (settings.GetBleedChoice()) {
    case GGPCPluginCSSettings::cBleedChoiceUseGivenValue:
        prefs.SetUseDocumentBleed(false);
        prefs.SetBleedTop(Bleed(settings.GetBleedTopValue()));
        prefs.SetBleedInside(Bleed(settings.GetBleedInsideValue()));
        prefs.SetBleedOutside(Bleed(settings.GetBleedOutsideValue()));
        prefs.SetBleedBottom(Bleed(settings.GetBleedBottomValue()));
        break;
    case GGPCPluginCSSettings::cBleedChoiceUseDocSettings:
        prefs.SetUseDocumentBleed(true);
        break;
    default:
        break;
    }
}

// Marks only ever turn on, and a zero or negative offset keeps the loaded offset, so the job
// options decide everything the settings leave off. The weight alone is always written.
void ApplyMarks(GGPCPluginCSSettings const& settings, IPDFExportPrefs& prefs) {
    if (settings.IsSlugAreaIncluded())
        prefs.SetIncludeSlug(true);
    if (settings.IsPrintSpreadsAllowed())
        prefs.SetSpreads(true);
    if (settings.IsMarkTrimAllowed())
        prefs.SetCropMarks(true);
    if (settings.IsMarkBleedAllowed())
        prefs.SetBleedMarks(true);
    if (settings.IsMarkPrnRegistrationAllowed())
        prefs.SetRegistrationMarks(true);
    if (settings.IsMarkColorBarsAllowed())
        prefs.SetColorBars(true);
    if (settings.IsMarkPageInfoAllowed())
        prefs.SetPageInformation(true);
    if (settings.GetMarkOffset() > 0.0)
        prefs.SetMarksOffset(settings.GetMarkOffset());
    prefs.SetMarksWeight(GGPCPluginCSSettings::MarkWeightPoints(settings.GetMarkWeight()));
}

}  // namespace

GCPTAdjustmentLimits GIDCSPHelperMethods::GetHostLimits() {
    return GCPTAdjustmentLimits(IPDFExportPrefs::cMaximumBleed, IPDFExportPrefs::cMaximumMarksOffset,
                                IPDFExportPrefs::cMaximumMarksWeight);
}

bool GIDCSPHelperMethods::ToExportPrefs(GPathName const& jobOptions, GGPCPluginCSSettings const& settings,
                                        InterfacePtr<IPDFExportPrefs> const& prefs, int& errorId) {
    if (!prefs) {
        errorId = cNoPreferences;
        return false;
    }
    // The job options load before any adjustment, so the adjustments override the file. A failed
    // read leaves the preferences otherwise untouched.
    if (prefs->ReadJobOptions(GIDCSConvertMethods::ConvertToIDFile(jobOptions)) != cSuccess) {
        errorId = cJobOptionsNotRead;
        return false;
    }
    // The host would drop such a value and export as if it had been given.
    if (GetHostLimits().FindOutOfBounds(settings) != GCPTAdjustmentLimits::cNone) {
        errorId = cAdjustmentOutOfBounds;
        return false;
    }
    ApplyBleed(settings, *prefs.get());
    ApplyMarks(settings, *prefs.get());
    return true;
}

bool GIDCSPHelperMethods::ToExportPrefs(GCPTSaveAsProperties const& request, InterfacePtr<IPDFExportPrefs> const& prefs,
                                        int& errorId) {
    GGPCPluginCSSettings const* settings = request.GetPluginSettings();
    if (settings == nullptr) {
        // When both the settings and the preferences are missing, cNoPreferences is reported.
        errorId = prefs ? cJobOptionsNotRead : cNoPreferences;
        return false;
    }
    return ToExportPrefs(request.GetJobOptions(), *settings, prefs, errorId);
}

int GIDCSPHelperMethods::GetMissingFontsInfo(IDocument* document, int& errorId, GString& text) {
    text.Clear();
    InterfacePtr<IDocumentFontUsage> usage(document, IDocumentFontUsage::cDefaultIID);
    // A document without font usage returns 0, so a caller that tests only the count carries on.
    if (!usage) {
        errorId = cNoFontUsage;
        return 0;
    }
    usage->FindMissingFonts();
    int const missing = usage->GetMissingFontCount();
    if (missing > 0) {
        // errorId is written only when fonts are missing.
        errorId = missing == 1 ? cOneFontMissing : cFontsMissing;
        GetMissingFontListAsString(usage, text);
    }
    return missing;
}

void GIDCSPHelperMethods::GetMissingFontListAsString(InterfacePtr<IDocumentFontUsage> const& usage, GString& text) {
    text.Clear();
    int const count = usage ? usage->GetMissingFontCount() : 0;
    if (count <= 0)
        return;
    // With missing fonts A and B, the text is "\n    1. A\n    2. B\n", ready to follow the error
    // message.
    text = GString("\n");
    for (int i = 0; i < count; ++i) {
        GString line("    %1. ");
        line.SubstituteParams(GString(i + 1));
        GString name;
        GIDCSConvertMethods::ConvertToGString(usage->GetNthMissingFontName(i), name);
        text += line;
        text += name;
        text += GString("\n");
    }
}

// The detail, such as a font list, is appended after rendering and is not localised.
void GIDCSPHelperMethods::ToLocaleString(int messageId, GString const& detail, GString& out) {
    GLngString message(cPluginError);
    message.AddStringID(messageId);
    GString rendered;
    message.GetReadableString(rendered);
    rendered += detail;
    out = rendered;
}
