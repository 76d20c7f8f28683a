/*
 * Maps each typed adjustment to a text in the PluginSettings group of the store it is given, and
 * back. Bools, the two enumerations and lengths are written as fixed ASCII texts. They are read
 * back either by comparing them with the same texts, built once by Stored(), or by parsing them,
 * so a value written here reads back as the same choice. An absent or unrecognised text always
 * reads as the default. Equality compares what the texts mean, and only for some of the keys.
 */
#include "plugin/settings/GGPCPluginCSSettings.h"

#include <charconv>
#include <cmath>

#include "core/text/encodings/GASCIIEncoding.h"

GBuffer const GGPCPluginCSSettings::cPluginSettingsGroup("PluginSettings");
GBuffer const GGPCPluginCSSettings::cPluginBleedChoice("BleedChoice");
GBuffer const GGPCPluginCSSettings::cPluginBleedTopValue("BleedTopValue");
GBuffer const GGPCPluginCSSettings::cPluginBleedBottomValue("BleedBottomValue");
GBuffer const GGPCPluginCSSettings::cPluginBleedInsideValue("BleedInsideValue");
GBuffer const GGPCPluginCSSettings::cPluginBleedOutsideValue("BleedOutsideValue");
GBuffer const GGPCPluginCSSettings::cPluginBleedIncludeSlugArea("BleedSlugArea");
GBuffer const GGPCPluginCSSettings::cPluginPrintSpreads("PrintSpreads");
GBuffer const GGPCPluginCSSettings::cPluginPrinterMarks("PrinterMarks");
GBuffer const GGPCPluginCSSettings::cPluginTrim("Trim");
GBuffer const GGPCPluginCSSettings::cPluginBleed("Bleed");
GBuffer const GGPCPluginCSSettings::cPluginPrnRegistration("PrinterRegistration");
GBuffer const GGPCPluginCSSettings::cPluginColorBars("ColorBars");
GBuffer const GGPCPluginCSSettings::cPluginPageInfo("PageInfo");
GBuffer const GGPCPluginCSSettings::cPluginMarkWeight("MarkWeight");
GBuffer const GGPCPluginCSSettings::cPluginMarkOffset("MarkOffset");
GBuffer const GGPCPluginCSSettings::cPluginUserSettingsEnable("UserSettings");
GBuffer const GGPCPluginCSSettings::cPluginIncludeFilePackage("IncludeFilePackage");

namespace {

// The stored forms of the enumeration values and bools; changing one makes every value already
// stored under it read as the default.
GBuffer const cBleedNotSet("BleedNotSet");
GBuffer const cBleedUseGivenValue("BleedValueSet");
GBuffer const cBleedUseDocSettings("BleedUseDocSettingsSet");
GBuffer const cMarkWeight0125("MarkWeight0125");
GBuffer const cMarkWeight025("MarkWeight025");
GBuffer const cMarkWeight050("MarkWeight050");
GBuffer const cTrue("true");
GBuffer const cFalse("false");

GString ASCII(GBuffer const& bytes) { return GString(bytes, GASCIIEncoding::GetInstance()); }

// The texts as stored, made once the encodings are up. A stored text in the same encoding
// compares by its bytes; one in another encoding compares by its characters, which for these
// ASCII texts is the comparison of UTF-8 bytes.
struct Texts {
    GString bleedNotSet = ASCII(cBleedNotSet);
    GString bleedUseGivenValue = ASCII(cBleedUseGivenValue);
    GString bleedUseDocSettings = ASCII(cBleedUseDocSettings);
    GString markWeight0125 = ASCII(cMarkWeight0125);
    GString markWeight025 = ASCII(cMarkWeight025);
    GString markWeight050 = ASCII(cMarkWeight050);
    GString trueText = ASCII(cTrue);
    GString falseText = ASCII(cFalse);
};

Texts const& Stored() {
    // A function-local static is built on the first call, not during static initialisation, whose
    // order across files is unspecified.
    static Texts const cTexts;
    return cTexts;
}

}  // namespace

// Any other text, such as "TRUE" or "1", and an absent key all read false.
bool GGPCPluginCSSettings::GetBool(GBuffer const& key) const { return GetText(key) == Stored().trueText; }

void GGPCPluginCSSettings::SetBool(GBuffer const& key, bool value) {
    mStore.Set(cPluginSettingsGroup, key, value ? Stored().trueText : Stored().falseText);
}

// GString::GetReal reads "." alone, so a value never depends on the process locale.
double GGPCPluginCSSettings::GetReal(GBuffer const& key) const { return GetText(key).GetReal(); }

void GGPCPluginCSSettings::SetReal(GBuffer const& key, double value) {
    mStore.Set(cPluginSettingsGroup, key, FormatReal(value));
}

// to_chars never looks at the locale, unlike "%f" under a process locale Qt has set.
GString GGPCPluginCSSettings::FormatReal(double value) {
    char text[400];
    // Fixed format with precision 6 writes 2.5 as "2.500000". The largest finite double needs 309
    // integer digits, a sign, a point and six decimals, which fits in 400 bytes.
    std::to_chars_result const r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    if (r.ec != std::errc())
        return ASCII(GBuffer(std::isnan(value) ? "nan" : value < 0 ? "-inf" : "inf"));
    // The length is r.ptr - text because to_chars writes no terminating zero.
    return GString(reinterpret_cast<unsigned char const*>(text), static_cast<int>(r.ptr - text),
                   GASCIIEncoding::GetInstance());
}

GGPCPluginCSSettings::BleedChoice GGPCPluginCSSettings::GetBleedChoice() const {
    // Stored "BleedValueSet" gives cBleedChoiceUseGivenValue; an absent key or any other text
    // gives cBleedChoiceNotSet.
    GString const text = GetText(cPluginBleedChoice);
    if (text == Stored().bleedUseGivenValue)
        return cBleedChoiceUseGivenValue;
    if (text == Stored().bleedUseDocSettings)
        return cBleedChoiceUseDocSettings;
    return cBleedChoiceNotSet;
}

void GGPCPluginCSSettings::SetBleedChoice(int choice) {
    // A choice other than 1 or 2, say 7, is stored as "BleedNotSet", so it reads back as
    // cBleedChoiceNotSet.
    GString const& text = choice == cBleedChoiceUseGivenValue    ? Stored().bleedUseGivenValue
                          : choice == cBleedChoiceUseDocSettings ? Stored().bleedUseDocSettings
                                                                 : Stored().bleedNotSet;
    mStore.Set(cPluginSettingsGroup, cPluginBleedChoice, text);
}

GGPCPluginCSSettings::MarkWeightType GGPCPluginCSSettings::GetMarkWeight() const {
    GString const text = GetText(cPluginMarkWeight);
    if (text == Stored().markWeight0125)
        return cMarkWeightType0125;
    if (text == Stored().markWeight050)
        return cMarkWeightType050;
    // An absent or unknown text gives the 0.25 pt weight, the same default that MarkWeightPoints
    // uses.
    return cMarkWeightType025;
}

void GGPCPluginCSSettings::SetMarkWeight(int weight) {
    GString const& text = weight == cMarkWeightType0125  ? Stored().markWeight0125
                          : weight == cMarkWeightType050 ? Stored().markWeight050
                                                         : Stored().markWeight025;
    mStore.Set(cPluginSettingsGroup, cPluginMarkWeight, text);
}

// cMarkWeightType050 (2) gives 0.5; cMarkWeightType025 (1) and an unknown 9 both give 0.25.
double GGPCPluginCSSettings::MarkWeightPoints(int weight) {
    switch (weight) {
    case cMarkWeightType0125:
        return 0.125;
    case cMarkWeightType050:
        return 0.5;
    default:
        return 0.25;
    }
}

bool GGPCPluginCSSettings::operator==(GGPCPluginCSSettings const& other) const {
    // Choices are compared as decoded enums, so an unknown stored text equals "BleedNotSet".
    if (GetBleedChoice() != other.GetBleedChoice())
        return false;
    // The bleed values are compared as texts, not numbers: "2.5" differs from "2.500000", although
    // SetReal always writes six decimals.
    if (GetBleedChoice() == cBleedChoiceUseGivenValue) {
        for (GBuffer const* key :
             {&cPluginBleedTopValue, &cPluginBleedBottomValue, &cPluginBleedInsideValue, &cPluginBleedOutsideValue})
            if (GetText(*key) != other.GetText(*key))
                return false;
    }
    // The bools are compared as read, so an absent key equals a stored "false".
    for (GBuffer const* key :
         {&cPluginPrintSpreads, &cPluginPrinterMarks, &cPluginTrim, &cPluginBleed, &cPluginPrnRegistration,
          &cPluginColorBars, &cPluginPageInfo, &cPluginUserSettingsEnable})
        if (GetBool(*key) != other.GetBool(*key))
            return false;
    // The mark weight is compared as decoded, so two different unknown texts are equal.
    return GetMarkWeight() == other.GetMarkWeight() && IsFilePackageIncluded() == other.IsFilePackageIncluded();
}
