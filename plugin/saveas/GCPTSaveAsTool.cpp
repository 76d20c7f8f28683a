/*
 * Turns the dialog's choices into a request, sends it through the export signal, and reacts to the
 * outcome codes its action reports. SetPrinterName replaces the whole request on each choice, so a
 * page range or adjustments set before it are lost. ExportToPDF sends the request inside the
 * sender's call, so Update and HandOver have already run when it returns. On success, HandOver
 * sends the PDF notice and then the package notice, whose text depends on the receiver's build
 * number.
 */
#include "plugin/saveas/GCPTSaveAsTool.h"

#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>

#include "core/base/GException.h"
#include "core/signals/GSignal.h"
#include "core/text/GStringPool.h"
#include "plugin/qtstrings/GQStringSupport.h"
#include "plugin/settings/GGPCPluginCSSettings.h"
#include "plugin/tools/GCPTStringIDs.h"
#include "plugin/tools/ZARidizoTools.h"
#include "services/messages/GUserMessage.h"

namespace {

// A build below cFirstPackageURLBuild that still gets the marked URL; GetPackageNoticeText tests
// it by exact equality only.
constexpr int cOldPackageURLBuild = 666;

}  // namespace

GBuffer const GCPTSaveAsTool::cIsInDesignPackage("isinddpkg");

GCPTSaveAsTool::GCPTSaveAsTool(GCPTSaveAsAction& action, GCPTFeatureConfiguration const* features)
    : mAction(action),
      mFeatures(features) {
    // Attaching through the action's GSubjectT<> base is what routes codes 11, 12 and 13 to
    // Update.
    static_cast<GSubjectT<>&>(mAction).Attach(this, 0);
}

GCPTSaveAsTool::~GCPTSaveAsTool() {
    try {
        static_cast<GSubjectT<>&>(mAction).Detach(this);
    } catch (...) {
        // The observer's own destructor detaches from what is left.
    }
}

void GCPTSaveAsTool::SetPrinterName(GString const& name) {
    // A name found on the list set by SetListedTrovelors builds the request from that entry; any
    // other name, an empty one included, falls back to the by-name constructor, so a request
    // exists after every call.
    if (mListed != nullptr) {
        for (ZARidizoTools::PluginTrovelor const& listed : *mListed) {
            if (listed.name == name) {
                mRequest = GAutoPtr<GCPTSaveAsProperties>(new GCPTSaveAsProperties(listed));
                return;
            }
        }
    }
    mRequest = GAutoPtr<GCPTSaveAsProperties>(new GCPTSaveAsProperties(name));
}

GString GCPTSaveAsTool::GetPrinterName() const { return mRequest.Get() != nullptr ? mRequest->GetName() : GString(); }

void GCPTSaveAsTool::SetPageRange(GString const& range) {
    if (mRequest.Get() != nullptr)
        mRequest->SetPageRange(range);
}

GGPCPluginCSSettings* GCPTSaveAsTool::GetPluginSettings() const {
    return mRequest.Get() != nullptr ? mRequest->GetPluginSettings() : nullptr;
}

int GCPTSaveAsTool::ExportToPDF() {
    if (mRequest.Get() == nullptr)
        return -1;
    // Called from the dialog inside Qt's event loop: nothing may pass through it.
    try {
        // Send passes the tool's own request, which the action copies, so later dialog changes do
        // not reach an export already taken.
        GSignal<GCPTSaveAsProperties>::GetSignal(GCPTSaveAsAction::cExportRequestSignal)->Send(*mRequest);
        return 0;
    } catch (...) {
        // DescribeCurrentFailure reads the exception in flight, which is why it is called only
        // inside this handler.
        ShowError(GCPTSaveAsAction::DescribeCurrentFailure());
    }
    return -1;
}

void GCPTSaveAsTool::Update(GSubjectT<>* subject) { (void)subject; }

void GCPTSaveAsTool::Update(GSubjectT<>* subject, int code) {
    // A stop (13) shows nothing, and codes from any other subject are ignored.
    if (subject != static_cast<GSubjectT<>*>(&mAction))
        return;
    if (code == GCPTSaveAsAction::cExportFailed)
        ShowError(mAction.GetLastError());
    else if (code == GCPTSaveAsAction::cExportSucceeded)
        HandOver();
}

void GCPTSaveAsTool::HandOver() {
    GString const failure = GStringPool::GetString(GCPTStringIDs::cCannotLaunchTrovelor);
    // A missing request and a refused PDF notice show the same text, and the package notice is
    // then not tried.
    if (mRequest.Get() == nullptr || !Notify(mAction.GetSaveAsPDF())) {
        ShowError(failure);
        return;
    }
    if (!mRequest->GetPluginSettings()->IsFilePackageIncluded())
        return;
    GPathName const& package = mAction.GetPackagePath();
    // An empty recorded package path counts as a failure, just like a notice the processor
    // refuses.
    if (package.IsEmpty() || !Notify(GPathName(GetPackageNoticeText(package, mRequest->GetBuildNumber()))))
        ShowError(failure);
}

// A file the export did not record is never announced.
bool GCPTSaveAsTool::Notify(GPathName const& file) const {
    if (file.IsEmpty())
        return false;
    // A framework exception becomes false so that HandOver tells the user; exceptions of other
    // types are not caught here.
    try {
        return ZARidizoTools::NotifyPrinterProcessor(mRequest->GetName(), file);
    } catch (GException const&) {
        return false;
    }
}

void GCPTSaveAsTool::ShowError(GString const& text) const {
    GUserMessage::GetInstance()->ShowErrorMessage(GStringPool::GetString(GCPTStringIDs::cExportToTrovelorError), text);
}

GString GCPTSaveAsTool::GetPackageNoticeText(GPathName const& package, int buildNumber) {
    GString const& path = package.GetCrossPlatformString();
    // Build 637639 gets the bare path; 637640, any later build and 666 get the URL.
    if (buildNumber < cFirstPackageURLBuild && buildNumber != cOldPackageURLBuild)
        return path;
    static QString const fScheme("file");
    QUrl url;
    url.setScheme(fScheme);
    // DecodedMode takes the path as literal text, so a '%' in a folder name is encoded instead of
    // read as an escape.
    url.setPath(GQStringSupport::ToQString(path), QUrl::DecodedMode);
    QUrlQuery query;
    query.addQueryItem(GQStringSupport::ToQString(cIsInDesignPackage), "true");
    url.setQuery(query);
    // FullyEncoded percent-encodes everything outside the URL's allowed set, so the bytes are
    // ASCII and fromLatin1 reads them unchanged.
    return GQStringSupport::ToGString(QString::fromLatin1(url.toEncoded(QUrl::FullyEncoded)));
}
