#include "printer-processor/GPPStandInTrovelor.h"

#include <sys/stat.h>
#include <unistd.h>

#include "core/base/GException.h"
#include "core/bytes/GBuffer.h"
#include "core/support/GStdSupport.h"
#include "core/text/encodings/GEncodingFallback.h"
#include "core/text/encodings/GUTF8Encoding.h"
#include "core/values/GUniqueID.h"
#include "hostsdk/files/HostFilePath.h"
#include "hostsdk/files/HostFileReader.h"
#include "hostsdk/pdf/HostJobOptions.h"
#include "printerprocessor/packages/GPPTrovelorPackageWriter.h"
#include "services/paths/GPathName.h"
#include "services/preferences/GPrefMemoryModule.h"

namespace {

std::string LeafOf(std::string const& path) {
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsFolder(std::string const& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Why the package cannot go to `path` because something has that name already; empty when free.
std::string Taken(std::string const& path) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0)
        return {};
    if (S_ISDIR(status.st_mode))
        return path + " is a folder: nothing was written";
    return path + " exists already: nothing was written";
}

GPathName PackagePath(GPPStandInOptions const& options, GString const& guid) {
    if (options.mPackage.empty())
        return GPPTrovelorPackageWriter::GetPackagePath(guid);
    std::string path = options.mPackage;
    if (path[0] != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd) != nullptr)
            path = std::string(cwd) + "/" + path;
    }
    GPathName package;
    package.SetNativePathString(GStdSupport::FromUTF8(path));
    return package;
}

}  // namespace

bool GPPStandInTrovelor::Make(GPPStandInOptions const& options, std::string& package, std::string& error) {
    std::string jobOptions;
    std::string reason;
    const std::string leaf = LeafOf(options.mJobOptions);
    const std::string shown = HostFilePath::Shown(options.mJobOptions);
    // Read as the host reads every file it takes: a pipe, a device, a folder or a huge file is
    // refused at once, with what it is, and never read on and on.
    if (leaf.empty() || !HostFileReader::Read(options.mJobOptions, HostJobOptions::cMaximumSize, jobOptions, reason)) {
        error = "cannot read the job options " + shown + (reason.empty() ? "" : ": " + reason);
        return false;
    }
    // A Trovelor whose job options the host cannot read fails every export made with it: refused
    // here, by the host's own reading, rather than registered.
    HostPdfSettings settings;
    if (!HostJobOptions::Parse(jobOptions, settings, reason)) {
        error = shown + " does not read as job options: " + reason;
        return false;
    }
    // The cache's own folders are made as needed; a folder the user names must exist already.
    if (!options.mPackage.empty() && !IsFolder(GPPStandInOptions::FolderOf(options.mPackage))) {
        error = "--package: the folder " + GPPStandInOptions::FolderOf(options.mPackage) + " does not exist";
        return false;
    }
    GPrefMemoryModule prefs;
    for (auto const& setting : options.mSettings)
        prefs.Set(GBuffer("PluginSettings"), GBuffer(setting.first.c_str()), GStdSupport::FromUTF8(setting.second));
    GPPTrovelorPackageWriter writer;
    if (!writer.AddProjectPrefs(prefs)) {
        error = "a setting cannot be stored (keys are ASCII)";
        return false;
    }
    writer.AddPrinterFile(leaf, jobOptions);

    GString guid = GStdSupport::FromUTF8(options.mGUID);
    if (guid.IsEmpty()) {
        GBuffer hex;
        GUniqueID().GetHex(hex);
        guid = GString(hex, GEncodingFallback::Get<GUTF8Encoding>());
    }
    const GPathName path = PackagePath(options, guid);
    const std::string native = GStdSupport::ToUTF8(path.GetNativePathString());
    // Said before anything is written; the write itself never replaces what came in between.
    error = Taken(native);
    if (!error.empty())
        return false;
    bool exists = false;
    if (!writer.WriteNew(path, error, exists)) {
        if (exists) {
            error = Taken(native);
            if (error.empty())
                error = native + " exists already: nothing was written";
        }
        return false;
    }
    const GString name = GStdSupport::FromUTF8(options.mTrovelorName);
    bool registered = false;
    std::string why;
    try {
        registered = GPPTrovelorPackageWriter::Register(name, path, options.mBuildNumber,
                                                        GStdSupport::FromUTF8(options.mPDFSettings));
    } catch (...) {
        why = DescribeCurrentException();
    }
    if (!registered) {
        // The package is ours, made just now: a Trovelor nobody can pick goes with its registration.
        unlink(native.c_str());
        error = "the registry could not be written, so " + options.mTrovelorName + " was not made";
        if (!why.empty())
            error += ": " + why;
        return false;
    }
    package = native;
    return true;
}
