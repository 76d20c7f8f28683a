/*
 * Holds its own copy of the settings it was built with. Only the logged setters and ReadJobOptions
 * change it, and Settings gives the host unlogged read access to it.
 */
#pragma once
// The host's implementation of IPDFExportPrefs over a HostPdfSettings.
#include "hostsdk/base/IPDFExportPrefs.h"
#include "hostsdk/boss/CPMUnknown.h"
#include "hostsdk/pdf/HostPdfSettings.h"

class HostPDFExportPrefs : public CPMUnknown<IPDFExportPrefs> {
public:
    // Copies `settings`, so later changes here do not touch the caller's object.
    HostPDFExportPrefs(IPMUnknown* boss, const HostPdfSettings& settings)
        : CPMUnknown<IPDFExportPrefs>(boss),
          mSettings(settings) {}

    ErrorCode ReadJobOptions(const IDFile& file) override;
    void SetUseDocumentBleed(bool16 use) override;
    void SetBleedTop(PMReal points) override;
    void SetBleedInside(PMReal points) override;
    void SetBleedOutside(PMReal points) override;
    void SetBleedBottom(PMReal points) override;
    void SetIncludeSlug(bool16 include) override;
    void SetSpreads(bool16 spreads) override;
    void SetCropMarks(bool16 marks) override;
    void SetBleedMarks(bool16 marks) override;
    void SetRegistrationMarks(bool16 marks) override;
    void SetColorBars(bool16 bars) override;
    void SetPageInformation(bool16 information) override;
    void SetMarksOffset(PMReal points) override;
    void SetMarksWeight(PMReal points) override;
    std::int32_t GetSpreads() const override;

    // The host's own access, not logged.
    const HostPdfSettings& Settings() const { return mSettings; }

private:
    // `member` points to one bool of HostPdfSettings and is applied to mSettings, so this one
    // function serves every flag setter.
    void SetFlag(const char* name, bool HostPdfSettings::*member, bool16 value);
    // A length outside 0 to `maximum` is a broken rule and leaves the setting.
    void SetLength(const char* name, double& member, PMReal value, double maximum);

    // The settings that every setter and ReadJobOptions change.
    HostPdfSettings mSettings;
};
