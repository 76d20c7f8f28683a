// The tools layer: its nesting, the language it picks from the user's languages, the string files
// and Qt translations it loads from the strings folder, and the plug-in's message texts.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QObject>

#include <sys/stat.h>

#include <fstream>
#include <string>

#include "core/text/GLngString.h"
#include "core/text/GStringPool.h"
#include "plugin/locale/GCPTApplicationLocale.h"
#include "plugin/locale/GCVLocale.h"
#include "plugin/paths/GCPTTemporaryFolder.h"
#include "plugin/qtstrings/GQStringSupport.h"
#include "plugin/tools/GCPTZARidizoToolsLayer.h"
#include "plugin/tools/PluginPrefTestSupport.h"
#include "printerprocessor/layers/GPPPrinterProcessorLayer.h"
#include "support/ChildCheck.h"
#include "support/ScopedEnvironment.h"

using namespace plugintest;

namespace {

// Fixture that unsets the four locale variables, so the chosen language depends only on LANGUAGE
// as a case sets it, and points the strings path at the built strings folder.
class ToolsLayer : public PluginPrefs {
protected:
    void SetUp() override {
        PluginPrefs::SetUp();
        for (char const* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
            mLanguages.Unset(name);
        UseStringsFolder(TROVEL_PLUGIN_STRINGS_DIR);
    }
    void TearDown() override {
        // Stopping until the count is zero, and resetting the pool to English, keeps an unbalanced
        // or failed case from reaching the next one. Both happen before PluginPrefs::TearDown
        // restores the preference module.
        while (GCPTZARidizoToolsLayer::GetInitCount() > 0)
            GCPTZARidizoToolsLayer::Finalize();
        GStringPool::SetLanguage(GStringPool::GetEnglish());
        PluginPrefs::TearDown();
    }
    static void UseStringsFolder(std::string const& folder) {
        GFileSystem::AddSpecialPath(GFileSystem::cStringsPath, GPathName(T(folder)));
    }
    // LANGUAGE takes a colon-separated list in order of preference, as in the "pt_BR:nl" case
    // below.
    void PreferLanguage(char const* language) { mLanguages.Set("LANGUAGE", language); }
    static std::string PoolText(int id) { return Text(GStringPool::GetString(id)); }
    // The text passes through QObject::tr, so it comes back translated only while a matching
    // translator is installed, and otherwise comes back as the English source.
    static QString Menu() { return QObject::tr("Export to Trovelor..."); }

    ScopedEnvironment mLanguages;
};

}  // namespace

// The first start brings up the printer-processor layer once and creates the locale. Inner starts
// and stops change neither, and the last stop undoes both.
TEST_F(ToolsLayer, NestedStartsCountAndOnlyTheBalancingStopEnds) {
    int const printerProcessor = GPPPrinterProcessorLayer::GetInitializeCount();
    GCPTZARidizoToolsLayer::Initialize();
    GCPTApplicationLocale* const locale = GCPTZARidizoToolsLayer::GetApplicationLocale();
    ASSERT_NE(nullptr, locale);
    EXPECT_EQ(printerProcessor + 1, GPPPrinterProcessorLayer::GetInitializeCount());
    GCPTZARidizoToolsLayer::Initialize();
    EXPECT_EQ(2, GCPTZARidizoToolsLayer::GetInitCount());
    EXPECT_EQ(locale, GCPTZARidizoToolsLayer::GetApplicationLocale()) << "a second start changes nothing";
    EXPECT_EQ(printerProcessor + 1, GPPPrinterProcessorLayer::GetInitializeCount());
    GCPTZARidizoToolsLayer::Finalize();
    EXPECT_EQ(locale, GCPTZARidizoToolsLayer::GetApplicationLocale());
    GCPTZARidizoToolsLayer::Finalize();
    EXPECT_EQ(0, GCPTZARidizoToolsLayer::GetInitCount());
    // The last stop destroys the locale, so the getter returns null.
    EXPECT_EQ(nullptr, GCPTZARidizoToolsLayer::GetApplicationLocale());
    EXPECT_EQ(printerProcessor, GPPPrinterProcessorLayer::GetInitializeCount());
}

// A bring-up that fails above the layer stops it without a start: the count stays at zero and
// the next start brings everything up.
TEST_F(ToolsLayer, AStopWithoutAStartLeavesTheNextStartWhole) {
    int const printerProcessor = GPPPrinterProcessorLayer::GetInitializeCount();
    // A stop at zero keeps the count at zero and does not stop the printer-processor layer.
    GCPTZARidizoToolsLayer::Finalize();
    EXPECT_EQ(0, GCPTZARidizoToolsLayer::GetInitCount());
    EXPECT_EQ(printerProcessor, GPPPrinterProcessorLayer::GetInitializeCount());
    GCPTZARidizoToolsLayer::Initialize();
    EXPECT_EQ(1, GCPTZARidizoToolsLayer::GetInitCount());
    EXPECT_NE(nullptr, GCPTZARidizoToolsLayer::GetApplicationLocale());
    EXPECT_EQ(printerProcessor + 1, GPPPrinterProcessorLayer::GetInitializeCount());
    EXPECT_EQ("Plug-in Error: %1", PoolText(GCPTStringIDs::cPluginError)) << "the texts are registered";
}

// This process's folder in the plug-in's temporary root goes with the last stop, not before.
TEST_F(ToolsLayer, TheLastStopRemovesThisProcesssTemporaryFolder) {
    GCPTZARidizoToolsLayer::Initialize();
    GCPTZARidizoToolsLayer::Initialize();
    GPathName const folder = GCPTTemporaryFolder::GetInstanceFolder();
    ASSERT_FALSE(folder.IsEmpty());
    std::string const native = Text(folder.GetNativePathString());
    // A file is left inside, so the last stop must remove the folder together with its contents,
    // not only an empty one.
    std::ofstream(native + "/left") << "x";
    struct stat info {};
    GCPTZARidizoToolsLayer::Finalize();
    EXPECT_EQ(0, lstat(native.c_str(), &info)) << "still in use";
    GCPTZARidizoToolsLayer::Finalize();
    // lstat fails once the folder is gone.
    EXPECT_NE(0, lstat(native.c_str(), &info));
}

TEST_F(ToolsLayer, TheLanguageIsTheFirstSupportedOneTheUserPrefers) {
    GTable<GBuffer> codes;
    codes.AddItem(GBuffer("kept"));
    // The codes are appended after what the table holds: "kept" stays first and nine codes follow.
    GCVLocale::GetSupportedLangCodes(codes);
    ASSERT_EQ(10, codes.GetCount());
    EXPECT_EQ("kept", S(codes[0]));
    EXPECT_EQ("jaJA", S(codes[7]));
    EXPECT_EQ("zhCN", S(codes[9]));

    struct Case {
        char const* languages;
        char const* code;
    };
    // An unknown region falls back to the language's supported code (fr_CA gives frFR, de_AT deDE,
    // zh_TW zhCN). An unsupported pt_BR is skipped in favour of a later nl, and an unsupported or
    // empty list gives enUS.
    for (Case c : {Case{"fr_CA", "frFR"}, Case{"ja", "jaJA"}, Case{"ja_JP", "jaJA"}, Case{"pt_BR", "enUS"},
                   Case{"de_AT", "deDE"}, Case{"pt_BR:nl", "nlNL"}, Case{"zh_TW", "zhCN"}, Case{"", "enUS"}}) {
        PreferLanguage(c.languages);
        EXPECT_EQ(c.code, Text(GCVLocale::GetCurrentLanguage())) << c.languages;
    }
}

TEST_F(ToolsLayer, TheMessageTextsAreRegisteredInEnglish) {
    GCPTZARidizoToolsLayer::Initialize();
    EXPECT_EQ("Can't acquire plug-in", PoolText(GCPTStringIDs::cCannotAcquirePlugin));
    EXPECT_EQ("No current book.", PoolText(GCPTStringIDs::cNoCurrentBook));
    // cEndOfStrings marks the end of the IDs and has no text of its own.
    EXPECT_TRUE(GStringPool::GetString(GCPTStringIDs::cEndOfStrings).IsEmpty());
    GString error = GStringPool::GetString(GCPTStringIDs::cPluginError);
    // SubstituteParams replaces %1 with "Pages".
    error.SubstituteParams(T("Pages"));
    EXPECT_EQ("Plug-in Error: Pages", Text(error));
    // GLngString keeps the ID and its parameters and substitutes them when read, giving the same
    // text as the manual substitution above.
    GLngString message(GCPTStringIDs::cPluginError);
    message.AddString(T("Pages"));
    EXPECT_EQ("Plug-in Error: Pages", Text(message.GetReadableString()));
    EXPECT_EQ(QString("Export to Trovelor..."), Menu()) << "no English translation changes a text";
}

TEST_F(ToolsLayer, GermanTextsComeFromTheStringFilesAndTheQtTranslation) {
    PreferLanguage("de_DE");
    GCPTZARidizoToolsLayer::Initialize();
    GCPTApplicationLocale const* locale = GCPTZARidizoToolsLayer::GetApplicationLocale();
    EXPECT_EQ("deDE", Text(locale->GetLanguage()));
    EXPECT_TRUE(locale->HasTranslation());
    EXPECT_EQ("deDE", Text(GStringPool::GetLanguage()));
    EXPECT_EQ("Plug-in-Fehler: %1", PoolText(GCPTStringIDs::cPluginError));
    EXPECT_EQ("Kein aktuelles Buch.", PoolText(GCPTStringIDs::cNoCurrentBook));
    EXPECT_EQ(QString::fromUtf8("Nach Trovelor exportieren..."), Menu());
    GCPTZARidizoToolsLayer::Finalize();
    // Finalize removes the German translator, so tr returns the English source again.
    EXPECT_EQ(QString("Export to Trovelor..."), Menu()) << "the translator leaves with the layer";
}

TEST_F(ToolsLayer, ATranslationIsLoadedOnlyWhenItsFileIsThere) {
    // A strings folder holding a French translation file (the German one under the French name).
    std::string const folder = mSandbox.Root() + "/Strings";
    // The folder starts empty, so the first locale finds no translation file.
    mkdir(folder.c_str(), 0700);
    UseStringsFolder(folder);
    PreferLanguage("fr_CA");
    {
        // A locale made directly, not through the layer; its scope bounds the lifetime of its
        // translator.
        GCPTApplicationLocale locale;
        EXPECT_EQ("frFR", Text(locale.GetLanguage()));
        EXPECT_FALSE(locale.HasTranslation());
        EXPECT_EQ(QString("Export to Trovelor..."), Menu());
    }
    // The file is looked up by its language code in the name, so the German file copied as
    // Plugin_frFR.qm is loaded for frFR and gives German texts.
    ASSERT_TRUE(QFile::copy(TROVEL_PLUGIN_STRINGS_DIR "/Plugin_deDE.qm", QString::fromStdString(folder + "/Plugin_frFR.qm")));
    {
        GCPTApplicationLocale locale;
        EXPECT_TRUE(locale.HasTranslation());
        EXPECT_EQ(QString::fromUtf8("Nach Trovelor exportieren..."), Menu());
    }
    // Destroying the second locale removed its translator.
    EXPECT_EQ(QString("Export to Trovelor..."), Menu());

    PreferLanguage("pt_BR");
    // An unsupported language falls back to enUS and switches the pool to English too.
    GCPTApplicationLocale english;
    EXPECT_EQ("enUS", Text(english.GetLanguage()));
    EXPECT_EQ("enUS", Text(GStringPool::GetLanguage()));
}

TEST_F(ToolsLayer, AMissingStringsFolderLeavesEnglish) {
    // The pool tries a language's files once per process, and keeps what it read: the case runs
    // in a child, so neither the German texts an earlier case read nor the failed read here reach
    // the cases after.
    ExpectPassesInChild([&] {
        // The child drops the German texts the pool already holds, so the missing folder is the
        // only source it can read.
        GStringPool::DeleteLanguage(GString("deDE"));
        UseStringsFolder(mSandbox.Root() + "/no such folder");
        // "de" without a region still selects deDE; the only thing failing is the missing folder.
        PreferLanguage("de");
        GCPTZARidizoToolsLayer::Initialize();
        EXPECT_FALSE(GCPTZARidizoToolsLayer::GetApplicationLocale()->HasTranslation());
        EXPECT_EQ("Plug-in Error: %1", PoolText(GCPTStringIDs::cPluginError));
        EXPECT_EQ(QString("Export to Trovelor..."), Menu());
        GCPTZARidizoToolsLayer::Finalize();
    });
}
