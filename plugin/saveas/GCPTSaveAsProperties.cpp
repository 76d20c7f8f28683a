#include "plugin/saveas/GCPTSaveAsProperties.h"

#include "core/base/GException.h"
#include "plugin/tools/ZARidizoTools.h"

GCPTSaveAsProperties::GCPTSaveAsProperties(GString const& name)
    : mName(name),
      mProjectPrefs(new GPrefMemoryModule),
      mSettings(new GGPCPluginCSSettings(*mProjectPrefs)) {
    ReadProjectProperties(nullptr);
}

GCPTSaveAsProperties::GCPTSaveAsProperties(ZARidizoTools::PluginTrovelor const& listed)
    : mName(listed.name),
      mProjectPrefs(new GPrefMemoryModule),
      mSettings(new GGPCPluginCSSettings(*mProjectPrefs)) {
    // As by name: an empty name finds nothing.
    if (!mName.IsEmpty())
        ReadProjectProperties(&listed);
}

GCPTSaveAsProperties::GCPTSaveAsProperties(GCPTSaveAsProperties const& other)
    : mName(other.mName),
      mJobOptions(other.mJobOptions),
      mProjectPrefs(new GPrefMemoryModule),
      mSettings(new GGPCPluginCSSettings(*mProjectPrefs)),
      mHasRange(other.mHasRange),
      mRange(other.mRange),
      mBuildNumber(other.mBuildNumber) {
    mProjectPrefs->UpdateWith(other.mProjectPrefs.Get());
}

GCPTSaveAsProperties::~GCPTSaveAsProperties() {
    try {
        mProjectPrefs->FlushPrefs();
    } catch (...) {
        // A memory module writes no file; nothing is lost when its commit fails here.
    }
}

void GCPTSaveAsProperties::ReadProjectProperties(ZARidizoTools::PluginTrovelor const* listed) {
    // The dialog makes a request on every choice, inside Qt's event loop: a registry that cannot
    // be read leaves the request empty, and the export then reports the failure.
    try {
        std::shared_ptr<ZARidizoTools::DeferredJobOptions> jobOptions;
        int buildNumber = 0;
        if (listed == nullptr) {
            ZARidizoTools::GetProjectPropertiesDeferred(mName, jobOptions, *mProjectPrefs, buildNumber);
        } else {
            buildNumber = listed->buildNumber;
            ZARidizoTools::GetProjectPropertiesDeferred(listed->package, jobOptions, *mProjectPrefs);
        }
        mJobOptions = jobOptions;
        mBuildNumber = buildNumber;
    } catch (GException const&) {
        ReleaseJobOptions();
        mBuildNumber = 0;
        ForgetProjectPreferences();
    }
}

void GCPTSaveAsProperties::ForgetProjectPreferences() noexcept {
    try {
        GTable<GBuffer> groups;
        mProjectPrefs->GetGroupNames(groups);
        for (GBuffer const& group : groups)
            mProjectPrefs->RemoveGroup(group);
    } catch (GException const&) {
        // Out of memory while emptying: what stays is what the package held.
    }
}

GPathName GCPTSaveAsProperties::GetJobOptions() const {
    return mJobOptions != nullptr ? mJobOptions->Get() : GPathName();
}

std::string GCPTSaveAsProperties::GetJobOptionsRefusal() const {
    return mJobOptions != nullptr ? mJobOptions->GetRefusal() : std::string();
}

void GCPTSaveAsProperties::ReleaseJobOptions() { mJobOptions.reset(); }

void GCPTSaveAsProperties::SetPageRange(GString const& range) {
    mHasRange = 1;
    mRange = range;
}
