#pragma once
// Confines the job paths of received notices to one folder before any file is touched: a path
// must be absolute, lie below the folder, hold no "." or ".." component, and every component
// below the folder is opened without following a symbolic link. A notice comes from any process
// of the machine, so its path is never trusted.
#include <string>

class GPPJobPathGuard {
public:
    enum Verdict { cAccepted, cRefused, cMissing };

    // The folder must exist; IsUsable is false otherwise.
    explicit GPPJobPathGuard(std::string const& folder);
    ~GPPJobPathGuard();
    GPPJobPathGuard(GPPJobPathGuard const&) = delete;
    GPPJobPathGuard& operator=(GPPJobPathGuard const&) = delete;

    bool IsUsable() const { return mFolderFD >= 0; }
    // Accepted: detail is the file's size in bytes, or "folder". Otherwise the reason.
    Verdict Check(std::string const& path, std::string& detail) const;

private:
    // The components below the folder, or false when the path is not confined to it.
    bool SplitBelowFolder(std::string const& path, std::string& below, std::string& reason) const;
    Verdict OpenBelow(std::string const& below, std::string& detail) const;

    std::string mFolder;
    std::string mRealFolder;
    int mFolderFD = -1;
};
