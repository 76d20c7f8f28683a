// The helpers of the document and book exports against the stand-in host: the export preferences
// from job options and adjustments, the missing-font report, the failure text and the conversions.
#include "plugin-host/export/GIDCSPHelperMethods.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "core/text/encodings/GUTF8Encoding.h"
#include "hostsdk/commands/CmdUtils.h"
#include "hostsdk/commands/HostPDFExportPrefs.h"
#include "hostsdk/documents/HostDocument.h"
#include "hostsdk/host/HostObjectClasses.h"
#include "hostsdk/host/StandInHost.h"
#include "hostsdk/trace/HostCallLog.h"
#include "hostsdk/trace/HostFaults.h"
#include "plugin-host/export/GIDCSConvertMethods.h"
#include "plugin/tools/GCPTZARidizoToolsLayer.h"
#include "services/preferences/GPrefMemoryModule.h"
#include "services/strings/GStringPoolSupport.h"
#include "support/FoundationStartup.h"
#include "support/ScopedTempFolder.h"

namespace {

// Builds a GString from UTF-8 bytes, so each test can write its texts as plain string literals.
GString Text(std::string const& utf8) { return GString(utf8.c_str(), GUTF8Encoding::GetInstance()); }

// The reverse of Text: re-encodes as UTF-8 and copies exactly GetLength bytes, so checks compare
// against ordinary std::string literals and an embedded zero byte would not cut the text short.
std::string UTF8(GString const& text) {
    GBuffer const bytes = text.GetBuffer(GUTF8Encoding::GetInstance());
    return std::string(reinterpret_cast<char const*>(bytes.GetPtr()), static_cast<std::size_t>(bytes.GetLength()));
}

class GIDCSPHelperMethodsTest : public ::testing::Test {
protected:
    // The string pool is registered for enUS so that ToLocaleString can render the error templates
    // checked below. The fault and call logs are reset so that armed faults and logged calls are
    // this test's only.
    void SetUp() override {
        StartFoundation();
        GStringPoolSupport::AddStringPoolData(GBuffer("enUS"), "WinAnsiEncoding",
                                              GCPTZARidizoToolsLayer::GetStringPoolData(),
                                              GCPTZARidizoToolsLayer::cStringCount, false);
        HostFaults::Reset();
        HostCallLog::Clear();
        // These values are what later checks expect to survive when the settings give nothing:
        // crop marks on, an offset of 9 and a top bleed of 2.
        std::ofstream(mFolder / "good.joboptions") << "cropMarks = true\nmarksOffset = 9\nbleedTop = 2\n";
        // "maybe" is not a boolean, so reading this file fails.
        std::ofstream(mFolder / "bad.joboptions") << "cropMarks = maybe\n";
    }

    // Each call makes a new PDF export command and keeps it in mCommand, so the returned
    // preferences start from the command's defaults and not from an earlier run. It replaces
    // whatever command the fixture held before.
    InterfacePtr<IPDFExportPrefs> Prefs() {
        mCommand.reset(CmdUtils::CreateCommand(HostObjectClasses::cPDFExportCommand));
        return InterfacePtr<IPDFExportPrefs>(mCommand.get(), IPDFExportPrefs::cDefaultIID);
    }
    static HostPdfSettings const& SettingsOf(InterfacePtr<IPDFExportPrefs> const& prefs) {
        return dynamic_cast<HostPDFExportPrefs&>(*prefs.get()).Settings();
    }
    // The calls to the preferences after the job options were read.
    static std::vector<std::string> Setters() {
        // rfind with position 0 is a prefix test. Calls keep the order in which they were logged,
        // so comparisons check the order of the setters as well as which ones ran.
        std::vector<std::string> setters;
        for (std::string const& call : HostCallLog::Calls())
            if (call.rfind("IPDFExportPrefs::Set", 0) == 0)
                setters.push_back(call);
        return setters;
    }
    // Joins the leaf to the temporary folder and hands the native path over as a GString.
    GPathName Path(std::string const& leaf) const {
        GPathName path;
        path.SetNativePathString(Text(mFolder / leaf));
        return path;
    }

    ScopedTempFolder mFolder;
    StandInHost mHost;
    InterfacePtr<ICommand> mCommand;
    GPrefMemoryModule mStore;
    // Built from mStore, so it must stay declared after mStore: members are constructed in
    // declaration order.
    GGPCPluginCSSettings mSettings{mStore};
};

// With every setting at its default, the only setter logged is the mark weight, and the default
// weight becomes 0.25. Everything else comes from the job options.
TEST_F(GIDCSPHelperMethodsTest, SettingsThatAreOffLeaveTheJobOptionsButTheMarkWeightIsAlwaysSet) {
    InterfacePtr<IPDFExportPrefs> prefs = Prefs();
    int errorId = 0;
    ASSERT_TRUE(GIDCSPHelperMethods::ToExportPrefs(Path("good.joboptions"), mSettings, prefs, errorId));
    EXPECT_EQ(Setters(), (std::vector<std::string>{"IPDFExportPrefs::SetMarksWeight 0.25"}));
    EXPECT_TRUE(SettingsOf(prefs).cropMarks);
    EXPECT_EQ(SettingsOf(prefs).marksOffset, 9);
    EXPECT_EQ(SettingsOf(prefs).bleed.top, 2);
}

TEST_F(GIDCSPHelperMethodsTest, GivenBleedValuesAndMarksAreAppliedInOrder) {
    // Marks that are turned on produce setters. An offset of 0 produces none, as the expected list
    // shows.
    mSettings.SetBleedChoice(GGPCPluginCSSettings::cBleedChoiceUseGivenValue);
    mSettings.SetBleedTopValue(1);
    mSettings.SetBleedInsideValue(2);
    mSettings.SetBleedOutsideValue(3);
    mSettings.SetBleedBottomValue(4);
    mSettings.SetIncludeSlugArea(true);
    mSettings.SetMarkBleedAllow(true);
    mSettings.SetMarkPageInfoAllow(true);
    mSettings.SetMarkOffset(0);
    mSettings.SetMarkWeight(GGPCPluginCSSettings::cMarkWeightType050);
    InterfacePtr<IPDFExportPrefs> prefs = Prefs();
    int errorId = 0;
    ASSERT_TRUE(GIDCSPHelperMethods::ToExportPrefs(Path("good.joboptions"), mSettings, prefs, errorId));
    // The order checked here is the bleed choice, then top, inside, outside and bottom, then the
    // slug, the marks and finally the weight.
    EXPECT_EQ(Setters(), (std::vector<std::string>{
                             "IPDFExportPrefs::SetUseDocumentBleed 0", "IPDFExportPrefs::SetBleedTop 1",
                             "IPDFExportPrefs::SetBleedInside 2", "IPDFExportPrefs::SetBleedOutside 3",
                             "IPDFExportPrefs::SetBleedBottom 4", "IPDFExportPrefs::SetIncludeSlug 1",
                             "IPDFExportPrefs::SetBleedMarks 1", "IPDFExportPrefs::SetPageInformation 1",
                             "IPDFExportPrefs::SetMarksWeight 0.5"}));
    // The job options' offset stands when the settings give none.
    EXPECT_EQ(SettingsOf(prefs).marksOffset, 9);
    // HostEdges holds top, bottom, inside, outside: the setters gave top 1, inside 2, outside 3,
    // bottom 4, hence {1, 4, 2, 3}.
    EXPECT_EQ(SettingsOf(prefs).bleed, (HostEdges{1, 4, 2, 3}));
    // The document's bleed, the thinnest weight.
    mSettings.SetBleedChoice(GGPCPluginCSSettings::cBleedChoiceUseDocSettings);
    mSettings.SetMarkWeight(GGPCPluginCSSettings::cMarkWeightType0125);
    // A new command, so the assertions below see only this second application of the same
    // mSettings.
    prefs = Prefs();
    ASSERT_TRUE(GIDCSPHelperMethods::ToExportPrefs(Path("good.joboptions"), mSettings, prefs, errorId));
    EXPECT_TRUE(SettingsOf(prefs).useDocumentBleed);
    EXPECT_EQ(SettingsOf(prefs).marksWeight, 0.125);
}

// Each of the marks, the spreads and a positive marks offset reaches its own setter and field:
// alone (so two swapped setters show), and all together in the order they are applied.
TEST_F(GIDCSPHelperMethodsTest, EachMarkTheSpreadsAndAPositiveOffsetReachTheirOwnSetter) {
    // This file sets only a bleed, so every mark and the spreads keep their defaults. Any flag
    // that comes out true can only have come from the setter under test.
    std::ofstream(mFolder / "plain.joboptions") << "bleedTop = 0\n";
    using Flag = bool HostPdfSettings::*;
    // All seven flags that the settings can turn on. The loop below checks every one of them in
    // every case.
    const Flag flags[] = {&HostPdfSettings::includeSlug,       &HostPdfSettings::spreads,
                          &HostPdfSettings::cropMarks,         &HostPdfSettings::bleedMarks,
                          &HostPdfSettings::registrationMarks, &HostPdfSettings::colorBars,
                          &HostPdfSettings::pageInformation};
    struct Case {
        char const* setter;
        void (GGPCPluginCSSettings::*turnOn)(bool);
        Flag flag;
    };
    const Case cases[] = {
        {"IPDFExportPrefs::SetIncludeSlug 1", &GGPCPluginCSSettings::SetIncludeSlugArea, &HostPdfSettings::includeSlug},
        {"IPDFExportPrefs::SetSpreads 1", &GGPCPluginCSSettings::SetPrintSpreadsAllow, &HostPdfSettings::spreads},
        {"IPDFExportPrefs::SetCropMarks 1", &GGPCPluginCSSettings::SetMarkTrimAllow, &HostPdfSettings::cropMarks},
        {"IPDFExportPrefs::SetBleedMarks 1", &GGPCPluginCSSettings::SetMarkBleedAllow, &HostPdfSettings::bleedMarks},
        {"IPDFExportPrefs::SetRegistrationMarks 1", &GGPCPluginCSSettings::SetMarkPrnRegistrationAllow,
         &HostPdfSettings::registrationMarks},
        {"IPDFExportPrefs::SetColorBars 1", &GGPCPluginCSSettings::SetMarkColorBarsAllow, &HostPdfSettings::colorBars},
        {"IPDFExportPrefs::SetPageInformation 1", &GGPCPluginCSSettings::SetMarkPageInfoAllow,
         &HostPdfSettings::pageInformation},
    };
    // The expected setters for the final combined run, in case order. allOn turns on each option
    // as the loop passes it, so by the end all seven are on.
    std::vector<std::string> all;
    GPrefMemoryModule allStore;
    GGPCPluginCSSettings allOn{allStore};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.setter);
        GPrefMemoryModule store;
        // A store of its own for each case, so exactly one option is on.
        GGPCPluginCSSettings settings{store};
        (settings.*c.turnOn)(true);
        (allOn.*c.turnOn)(true);
        all.push_back(c.setter);
        // Cleared before Prefs is called. Setters filters by prefix, so any logging done while the
        // command is made does not count.
        HostCallLog::Clear();
        InterfacePtr<IPDFExportPrefs> prefs = Prefs();
        int errorId = 0;
        ASSERT_TRUE(GIDCSPHelperMethods::ToExportPrefs(Path("plain.joboptions"), settings, prefs, errorId));
        EXPECT_EQ(Setters(), (std::vector<std::string>{c.setter, "IPDFExportPrefs::SetMarksWeight 0.25"}));
        // Each flag must be true only for its own case. If two setters were swapped, the wrong
        // field would turn true and this check would fail.
        for (Flag flag : flags)
            EXPECT_EQ(flag == c.flag, SettingsOf(prefs).*flag);
    }

    // The offset is set only when positive; otherwise the job options' own stays.
    struct Offset {
        double value;
        char const* setter;
        double result;
    };
    // 12.5 is applied. Both 0 and -3 leave the good file's 9 in place and log no offset setter.
    for (Offset const& o :
         {Offset{12.5, "IPDFExportPrefs::SetMarksOffset 12.5", 12.5}, Offset{0, nullptr, 9}, Offset{-3, nullptr, 9}}) {
        SCOPED_TRACE(o.value);
        GPrefMemoryModule store;
        GGPCPluginCSSettings settings{store};
        settings.SetMarkOffset(o.value);
        HostCallLog::Clear();
        InterfacePtr<IPDFExportPrefs> prefs = Prefs();
        int errorId = 0;
        ASSERT_TRUE(GIDCSPHelperMethods::ToExportPrefs(Path("good.joboptions"), settings, prefs, errorId));
        std::vector<std::string> expected;
        if (o.setter != nullptr)
            expected.push_back(o.setter);
        expected.push_back("IPDFExportPrefs::SetMarksWeight 0.25");
        EXPECT_EQ(Setters(), expected);
        EXPECT_EQ(o.result, SettingsOf(prefs).marksOffset);
    }

    // A positive offset of 4 comes after the seven marks and before the weight in the combined
    // run.
    allOn.SetMarkOffset(4);
    all.push_back("IPDFExportPrefs::SetMarksOffset 4");
    all.push_back("IPDFExportPrefs::SetMarksWeight 0.25");
    HostCallLog::Clear();
    InterfacePtr<IPDFExportPrefs> prefs = Prefs();
    int errorId = 0;
    ASSERT_TRUE(GIDCSPHelperMethods::ToExportPrefs(Path("plain.joboptions"), allOn, prefs, errorId));
    EXPECT_EQ(Setters(), all);
    for (Flag flag : flags)
        EXPECT_TRUE(SettingsOf(prefs).*flag);
    EXPECT_EQ(4, SettingsOf(prefs).marksOffset);
}

// The host drops a length beyond its bound and exports as if all went well: such settings are
// refused before any is applied, and a value at the bound reaches the host.
TEST_F(GIDCSPHelperMethodsTest, SettingsBeyondTheHostsBoundsAreRefusedAndTheBoundsThemselvesPass) {
    struct Case {
        char const* name;
        std::function<void(GGPCPluginCSSettings&)> set;
        bool accepted;
    };
    // Returns a lambda that captures the two values by copy, picks given bleed values and sets
    // only the top and inside edges.
    auto const bleeds = [](double top, double inside) {
        return [top, inside](GGPCPluginCSSettings& settings) {
            settings.SetBleedChoice(GGPCPluginCSSettings::cBleedChoiceUseGivenValue);
            settings.SetBleedTopValue(top);
            settings.SetBleedInsideValue(inside);
        };
    };
    // Each bound is tried at its exact value and 0.01 above it. 500 pt is a top bleed well beyond
    // the bound.
    Case const cases[] = {
            {"bleeds at the bound", bleeds(IPDFExportPrefs::cMaximumBleed, IPDFExportPrefs::cMaximumBleed), true},
            {"a top bleed of 500 pt", bleeds(500, 0), false},
            {"an inside bleed just above", bleeds(0, IPDFExportPrefs::cMaximumBleed + 0.01), false},
            {"the offset at the bound",
             [](GGPCPluginCSSettings& settings) { settings.SetMarkOffset(IPDFExportPrefs::cMaximumMarksOffset); },
             true},
            {"an offset just above",
             [](GGPCPluginCSSettings& settings) {
                 settings.SetMarkOffset(IPDFExportPrefs::cMaximumMarksOffset + 0.01);
             },
             false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        GPrefMemoryModule store;
        GGPCPluginCSSettings settings{store};
        // A weight of 0.5 in every case. An accepted run shows it; a refused run must keep the
        // 0.25 that the job options load gives.
        settings.SetMarkWeight(GGPCPluginCSSettings::cMarkWeightType050);
        c.set(settings);
        HostCallLog::Clear();
        InterfacePtr<IPDFExportPrefs> prefs = Prefs();
        // A copy taken before the call, so that the check below can show the job options did
        // change the preferences even when the settings were refused.
        HostPdfSettings const loaded = SettingsOf(prefs);
        int errorId = 0;
        bool const applied = GIDCSPHelperMethods::ToExportPrefs(Path("good.joboptions"), settings, prefs, errorId);
        EXPECT_EQ(c.accepted, applied);
        // The host's log must record no violation, whether the settings were accepted or refused.
        EXPECT_EQ(0, HostCallLog::Violations());
        if (c.accepted) {
            EXPECT_EQ(0.5, SettingsOf(prefs).marksWeight);
            continue;
        }
        EXPECT_EQ(GCPTStringIDs::cAdjustmentOutOfBounds, errorId);
        // The refusal happens before any setter, not partway through, so none is logged.
        EXPECT_TRUE(Setters().empty());
        // The job options were read; nothing of the settings reached the preferences.
        EXPECT_NE(loaded, SettingsOf(prefs));
        EXPECT_EQ(9, SettingsOf(prefs).marksOffset);
        EXPECT_EQ(2, SettingsOf(prefs).bleed.top);
        EXPECT_EQ(0.25, SettingsOf(prefs).marksWeight);
    }
    GString text;
    // An empty detail leaves the template text on its own.
    GIDCSPHelperMethods::ToLocaleString(GCPTStringIDs::cAdjustmentOutOfBounds, GString(), text);
    EXPECT_EQ("Plug-in Error: The bleed, the offset or the weight of the printer's marks is outside what the PDF "
              "export accepts.",
              UTF8(text));
}

TEST_F(GIDCSPHelperMethodsTest, JobOptionsThatDoNotLoadChangeNothing) {
    mSettings.SetMarkTrimAllow(true);
    int errorId = 0;
    // An empty preferences pointer is reported as cNoPreferences, not as a job-options failure.
    EXPECT_FALSE(GIDCSPHelperMethods::ToExportPrefs(Path("good.joboptions"), mSettings,
                                                    InterfacePtr<IPDFExportPrefs>(), errorId));
    EXPECT_EQ(errorId, GCPTStringIDs::cNoPreferences);
    // A file that does not parse and a file that does not exist both fail as unread. The crop
    // marks turned on above would log a setter if the settings were applied anyway.
    for (char const* leaf : {"bad.joboptions", "absent.joboptions"}) {
        InterfacePtr<IPDFExportPrefs> prefs = Prefs();
        errorId = 0;
        EXPECT_FALSE(GIDCSPHelperMethods::ToExportPrefs(Path(leaf), mSettings, prefs, errorId));
        EXPECT_EQ(errorId, GCPTStringIDs::cJobOptionsNotRead);
        EXPECT_TRUE(Setters().empty());
        // Equal to a default-constructed struct: nothing of a partly read file reaches the
        // preferences.
        EXPECT_EQ(SettingsOf(prefs), HostPdfSettings());
    }
}

TEST_F(GIDCSPHelperMethodsTest, MissingFontsAreCountedAndListed) {
    HostDocumentRecord record;
    record.name = "Brochure.indd";
    // The flag is the document's own "missing" mark. Here only Minion Pro carries it, so the count
    // is 1.
    record.fonts = {{"DejaVu Sans", false}, {"Minion Pro", true}};
    InterfacePtr<IDocument> document(
        InterfaceCast<IDocument>(mHost.Documents().OpenDocument(record)->QueryInterface(IDocument::cDefaultIID)));
    int errorId = 0;
    GString text = Text("old");
    // The text "old" is replaced, not appended to. The list starts and ends with a newline and
    // indents each entry by four spaces.
    EXPECT_EQ(GIDCSPHelperMethods::GetMissingFontsInfo(document.get(), errorId, text), 1);
    EXPECT_EQ(errorId, GCPTStringIDs::cOneFontMissing);
    EXPECT_EQ(UTF8(text), "\n    1. Minion Pro\n");
    GString rendered;
    // The detail is placed straight after the template's colon, so its leading newline begins the
    // list on a line of its own.
    GIDCSPHelperMethods::ToLocaleString(errorId, text, rendered);
    EXPECT_EQ(UTF8(rendered),
              "Plug-in Error: Font is Missing! Correct the following font and try again:\n    1. Minion Pro\n");

    record.fonts = {{"Gill Sans", true}, {"DejaVu Sans", false}, {"Minion Pro", true}};
    InterfacePtr<IDocument> two(
        InterfaceCast<IDocument>(mHost.Documents().OpenDocument(record)->QueryInterface(IDocument::cDefaultIID)));
    // Missing fonts are listed in document order and numbered from 1. With two of them the error
    // becomes the plural id, cFontsMissing.
    EXPECT_EQ(GIDCSPHelperMethods::GetMissingFontsInfo(two.get(), errorId, text), 2);
    EXPECT_EQ(errorId, GCPTStringIDs::cFontsMissing);
    EXPECT_EQ(UTF8(text), "\n    1. Gill Sans\n    2. Minion Pro\n");

    // A font the machine does not have is missing though the document does not say so; one it
    // has is found by any name fontconfig gives it, in any case.
    record.fonts = {{"Trovel Uninstalled Serif", false}, {"dejavu sans", false}};
    InterfacePtr<IDocument> absent(
        InterfaceCast<IDocument>(mHost.Documents().OpenDocument(record)->QueryInterface(IDocument::cDefaultIID)));
    // Only the font that is not installed counts. The lower-case name of an installed font is not
    // listed.
    EXPECT_EQ(GIDCSPHelperMethods::GetMissingFontsInfo(absent.get(), errorId, text), 1);
    EXPECT_EQ(UTF8(text), "\n    1. Trovel Uninstalled Serif\n");

    errorId = 0;
    // While this fault is armed, the font usage query on the document fails: the count is 0, the
    // id is cNoFontUsage, and the previous list in text is cleared.
    HostFaults::Arm("IDocumentFontUsage", 0);
    EXPECT_EQ(GIDCSPHelperMethods::GetMissingFontsInfo(two.get(), errorId, text), 0);
    EXPECT_EQ(errorId, GCPTStringIDs::cNoFontUsage);
    EXPECT_TRUE(text.IsEmpty());
    // A null document also yields a count of 0.
    EXPECT_EQ(GIDCSPHelperMethods::GetMissingFontsInfo(nullptr, errorId, text), 0);
}

TEST_F(GIDCSPHelperMethodsTest, FailuresRenderInTheTemplate) {
    GString out;
    // An empty detail renders the bare template.
    GIDCSPHelperMethods::ToLocaleString(GCPTStringIDs::cCommandFailed, GString(), out);
    EXPECT_EQ(UTF8(out), "Plug-in Error: Unable to execute PDF Export command");
    // The detail is appended verbatim, including its leading space.
    GIDCSPHelperMethods::ToLocaleString(GCPTStringIDs::cNoBook, Text(" (detail)"), out);
    EXPECT_EQ(UTF8(out), "Plug-in Error: Book is either empty or invalid. (detail)");
}

TEST_F(GIDCSPHelperMethodsTest, ConversionsKeepTheText) {
    // The empty text, plain ASCII and multi-byte UTF-8 all round-trip unchanged, and the host
    // string comes out marked not translatable.
    for (std::string const& text : {std::string(), std::string("Brochure.indd"), std::string("Grüße 日本 \xF0\x9F\x93\x84")}) {
        PMString host;
        GIDCSConvertMethods::ConvertToPMString(Text(text), host);
        EXPECT_EQ(host.GetUTF8String(), text);
        EXPECT_FALSE(host.GetTranslatable());
        GString back;
        GIDCSConvertMethods::ConvertToGString(host, back);
        EXPECT_EQ(UTF8(back), text);
    }
    // The host's code units come over as they are, a lone surrogate included.
    GString lone;
    // A lone high surrogate after 'a'. A length of 4 matches two two-byte units, so neither unit
    // is dropped on the way over.
    GIDCSConvertMethods::ConvertToGString(PMString(std::u16string{u'a', char16_t(0xD800)}), lone);
    EXPECT_EQ(lone.GetEncodedBuffer().GetLength(), 4);
    // The IDFile holds the whole native path, with the space in the folder name kept, and takes
    // the last component as its file name.
    IDFile const file = GIDCSConvertMethods::ConvertToIDFile(Path("Brochure Folder/Brochure.pdf"));
    EXPECT_EQ(file.GetString().GetUTF8String(), mFolder / "Brochure Folder/Brochure.pdf");
    EXPECT_EQ(file.GetFileName(), PMString("Brochure.pdf"));
}

}  // namespace
