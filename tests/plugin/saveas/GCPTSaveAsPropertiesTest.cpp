// The export request: what an empty or unreadable request holds, and copies that carry the
// adjustments made after the request was built.
#include <filesystem>
#include <memory>

#include "plugin/saveas/GCPTSaveAsProperties.h"
#include "plugin/saveas/SaveAsFixture.h"

using namespace saveastest;
using namespace preftest;

namespace {

using Settings = GGPCPluginCSSettings;

class SaveAsProperties : public SaveAsFixture {
protected:
    static void ExpectEmpty(GCPTSaveAsProperties const& request) {
        EXPECT_TRUE(request.GetJobOptions().IsEmpty());
        EXPECT_EQ(0, request.GetBuildNumber());
        EXPECT_EQ(0, request.GetHasRange());
        EXPECT_TRUE(request.GetRange().IsEmpty());
        GTable<GBuffer> groups;
        request.GetProjectPreferences().GetGroupNames(groups);
        EXPECT_EQ(0, groups.GetCount());
        Settings const& settings = *request.GetPluginSettings();
        EXPECT_EQ(Settings::cBleedChoiceNotSet, settings.GetBleedChoice());
        EXPECT_FALSE(settings.IsUserSettingEnabled());
        EXPECT_FALSE(settings.IsFilePackageIncluded());
        EXPECT_EQ(Settings::cMarkWeightType025, settings.GetMarkWeight());
    }
};

}  // namespace

// The names "", "Nobody" and "known" must each give an empty request, because "Known" is the only
// Trovelor registered and "known" differs from it only in case. The request still keeps the name
// exactly as it was given.
TEST_F(SaveAsProperties, EmptyAndUnknownTrovelorsGiveAnEmptyRequest) {
    RegisterTrovelor("Known");
    for (char const* name : {"", "Nobody", "known"}) {
        GCPTSaveAsProperties const request(T(name));
        EXPECT_EQ(name, U8(request.GetName()));
        ExpectEmpty(request);
    }
}

// A plain file is put at the path of the registry's folder, so the registry cannot be opened. The
// request must then catch that failure and come out empty rather than let the exception escape its
// constructor.
TEST_F(SaveAsProperties, ARegistryThatCannotBeReadLeavesTheRequestEmptyWithoutThrowing) {
    // A file where the registry's folder belongs: opening the registry throws.
    GPathName const folder = GPPActorRegistry::GetRegistryPath().GetBranch();
    // Only the parent folder is created, so the registry's folder path is still free for WriteFile
    // to claim as a plain file.
    std::filesystem::create_directories(U8(folder.GetBranch().GetNativePathString()));
    WriteFile(U8(folder.GetNativePathString()));
    // This proves the broken registry is really in place, so the no-throw check after it means
    // something.
    ASSERT_ANY_THROW(GPPActorRegistry());
    std::unique_ptr<GCPTSaveAsProperties> request;
    // The request is built through a unique_ptr so that construction can sit inside
    // ASSERT_NO_THROW and the object still outlives the assertion.
    ASSERT_NO_THROW(request.reset(new GCPTSaveAsProperties(T("Press"))));
    EXPECT_EQ("Press", U8(request->GetName()));
    ExpectEmpty(*request);
}

// The tool's choices are made on the request after it has been built, and they must survive
// copying.
TEST_F(SaveAsProperties, ACopyCarriesTheAdjustmentsAndRangeAndIsIndependent) {
    GCPTSaveAsProperties request(T("Press"));
    request.GetPluginSettings()->SetUserSettingEnable(true);
    request.GetPluginSettings()->SetBleedChoice(Settings::cBleedChoiceUseGivenValue);
    request.GetPluginSettings()->SetBleedTopValue(9.5);
    request.GetPluginSettings()->IncludeFilePackage(true);
    // Setting a range also raises the range flag, which the copy is expected to report as 1.
    request.SetPageRange(T("1-3, 5"));

    GCPTSaveAsProperties copy(request);
    EXPECT_EQ("Press", U8(copy.GetName()));
    EXPECT_EQ(1, copy.GetHasRange());
    EXPECT_EQ("1-3, 5", U8(copy.GetRange()));
    // The two pointers differ, so the copy owns its own settings object rather than sharing the
    // source's.
    EXPECT_NE(request.GetPluginSettings(), copy.GetPluginSettings());
    EXPECT_TRUE(*copy.GetPluginSettings() == *request.GetPluginSettings());
    EXPECT_TRUE(copy.GetPluginSettings()->IsFilePackageIncluded());
    EXPECT_DOUBLE_EQ(9.5, copy.GetPluginSettings()->GetBleedTopValue());

    // A copy of a copy still carries them; a change to a copy stays there.
    GCPTSaveAsProperties const second(copy);
    // Only the first copy is changed, after the second has been taken. The original and the second
    // copy must still report true, which shows each copy stands on its own.
    copy.GetPluginSettings()->IncludeFilePackage(false);
    EXPECT_TRUE(request.GetPluginSettings()->IsFilePackageIncluded());
    EXPECT_TRUE(second.GetPluginSettings()->IsFilePackageIncluded());
    EXPECT_EQ(Settings::cBleedChoiceUseGivenValue, second.GetPluginSettings()->GetBleedChoice());
}

// The source is destroyed before the copy is read. A copy that still pointed into the source's
// settings or name would fail here.
TEST_F(SaveAsProperties, ACopyOutlivesItsSource) {
    std::unique_ptr<GCPTSaveAsProperties> source(new GCPTSaveAsProperties(T("Press")));
    source->GetPluginSettings()->SetPrinterMarkAllow(true);
    GCPTSaveAsProperties const copy(*source);
    source.reset();
    EXPECT_TRUE(copy.GetPluginSettings()->IsPrinterMarksAllowed());
    EXPECT_EQ("Press", U8(copy.GetName()));
}
