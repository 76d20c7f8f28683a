#pragma once
// The options and destination that the host's package commands share (IPackageOptions), and
// their run: the package is filled by Fill under a hidden name and put under its name when whole
// (for a document's with a report, once the report is in it); what a failure leaves goes.
#include <memory>
#include <string>

#include "hostsdk/base/IDFile.h"
#include "hostsdk/boss/CPMUnknown.h"
#include "hostsdk/commands/HostPackageFolder.h"
#include "hostsdk/trace/HostCallLog.h"
#include "hostsdk/trace/HostText.h"

template <class I>
class HostPackageBase : public CPMUnknown<I> {
public:
    explicit HostPackageBase(IPMUnknown* boss, const char* name) : CPMUnknown<I>(boss), mName(name) {}

    void SetDestination(const IDFile& folder) override {
        if (!Enter("SetDestination", HostQuote(folder.GetString())))
            mDestination = folder.GetString().GetUTF8String();
    }
    void SetCopyFonts(bool16 copy) override { Set("SetCopyFonts", mCopyFonts, copy); }
    void SetCopyLinkedGraphics(bool16 copy) override { Set("SetCopyLinkedGraphics", mCopyGraphics, copy); }
    void SetUpdateGraphicLinks(bool16 update) override { Set("SetUpdateGraphicLinks", mUpdateLinks, update); }
    void SetIncludeHiddenLayers(bool16 include) override { Set("SetIncludeHiddenLayers", mHiddenLayers, include); }
    void SetIgnorePreflightErrors(bool16 ignore) override { Set("SetIgnorePreflightErrors", mIgnorePreflight, ignore); }
    void SetCreateReport(bool16 create) override { Set("SetCreateReport", mCreateReport, create); }
    void SetCopyIDML(bool16 copy) override { Set("SetCopyIDML", mCopyIDML, copy); }
    void SetCopyPDF(bool16 copy) override { Set("SetCopyPDF", mCopyPDF, copy); }

    ~HostPackageBase() override {
        if (mFolder != nullptr)
            NotMade("its report was never run");
    }

    ErrorCode Execute() override {
        if (Enter("Execute", "\"" + mDestination + "\""))
            return cFailure;
        if (mRan) {
            HostCallLog::Violation(std::string(mName) + "::Execute run twice");
            return cFailure;
        }
        mRan = true;
        mFolder = std::make_unique<HostPackageFolder>();
        std::string error;
        if (mDestination.empty() || !mFolder->Make(mDestination, error) || !Fill(*mFolder, error) ||
            (!WaitsForReport() && !Place(error))) {
            NotMade(mDestination.empty() ? "no destination" : error);
            return cFailure;
        }
        mMade = true;
        return cSuccess;
    }

    // The options as the report lists them.
    std::string Options() const {
        const auto flag = [](bool value) { return value ? std::string("on") : std::string("off"); };
        return "Copy fonts: " + flag(mCopyFonts) + "\nCopy linked graphics: " + flag(mCopyGraphics) +
               "\nUpdate graphic links: " + flag(mUpdateLinks) + "\nInclude hidden layers: " + flag(mHiddenLayers) +
               "\nIgnore preflight errors: " + flag(mIgnorePreflight) + "\nCreate report: " + flag(mCreateReport) +
               "\nCopy IDML: " + flag(mCopyIDML) + "\nCopy PDF: " + flag(mCopyPDF) + "\n";
    }
    const std::string& Destination() const { return mDestination; }
    // Execute filled the package; it is under its name unless it waits for its report.
    bool Made() const { return mMade; }
    // The package filled and not under its name yet; null when there is none.
    HostPackageFolder* Waiting() const { return mFolder.get(); }

    // Puts the waiting package under its name and says so (`package-made`, with its files).
    bool Place(std::string& error) {
        if (mFolder == nullptr || !mFolder->Place(error))
            return false;
        HostCallLog::Event("package-made",
                           {HostCallLog::Fact("folder", mDestination), HostCallLog::List("files", mFolder->Names())},
                           "package \"" + mDestination + "\" made");
        mFolder.reset();
        return true;
    }
    // The package not made, for `reason`: what it holds so far goes.
    void NotMade(const std::string& reason) {
        HostCallLog::Event("package-not-made",
                           {HostCallLog::Fact("folder", mDestination), HostCallLog::Fact("reason", reason)},
                           "package not made: " + reason);
        mFolder.reset();
    }

protected:
    virtual bool Fill(HostPackageFolder& folder, std::string& error) = 0;
    // Whether the filled package stays hidden until its report is run (IPackageReport), so that
    // it appears whole with the report in it.
    virtual bool WaitsForReport() const { return false; }
    bool Enter(const char* operation, const std::string& detail) const {
        return HostCallLog::Enter(std::string(mName) + "::" + operation, detail);
    }
    bool mCopyFonts = false;
    bool mCreateReport = false;

private:
    void Set(const char* operation, bool& member, bool16 value) {
        if (!Enter(operation, std::to_string(value)))
            member = value != 0;
    }

    const char* mName;
    std::string mDestination;
    bool mCopyGraphics = false;
    bool mUpdateLinks = false;
    bool mHiddenLayers = false;
    bool mIgnorePreflight = false;
    bool mCopyIDML = false;
    bool mCopyPDF = false;
    bool mRan = false;
    bool mMade = false;
    std::unique_ptr<HostPackageFolder> mFolder;
};
