/*
 * Finds the one shared library in a bundle's Contents/MacOS folder, opens it with dlopen and looks
 * up GetPlugIn. Load always unloads first, and GetPlugIn returns null whenever no entry point is
 * held.
 */
#include "host/PlugInBundle.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <vector>

#include "hostsdk/boss/PlugIn.h"

namespace {

bool EndsWith(std::string const& text, std::string const& end) {
    // The test is strictly longer than the suffix, so a file named just ".so" is not taken.
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The shared libraries (regular files ending in ".so") of a folder.
std::vector<std::string> LibrariesIn(std::string const& folder) {
    std::vector<std::string> libraries;
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr)
        return libraries;
    // stat follows symbolic links, so a link to a regular ".so" file counts. "." and ".." fail the
    // suffix test.
    while (dirent const* entry = readdir(listing)) {
        const std::string path = folder + "/" + entry->d_name;
        struct stat info {};
        if (EndsWith(entry->d_name, ".so") && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            libraries.push_back(path);
    }
    closedir(listing);
    return libraries;
}

}  // namespace

bool PlugInBundle::Load(std::string const& bundle, std::string& error) {
    // Any library held before is closed before the new bundle is checked.
    Unload();
    struct stat info {};
    if (stat(bundle.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        error = "bundle " + bundle + ": no such folder";
        return false;
    }
    const std::string folder = bundle + "/Contents/MacOS";
    const std::vector<std::string> libraries = LibrariesIn(folder);
    // Zero libraries and two or more are both refused, with the message naming which case applies.
    if (libraries.size() != 1) {
        error = "bundle " + bundle + ": " + (libraries.empty() ? "no" : "more than one") +
                " library (.so) in Contents/MacOS";
        return false;
    }
    mLibrary = libraries.front();
    // The library stays mapped for the process's life, as in a real host: what its statics hold
    // stays reachable, and reports about it keep their symbols.
    mHandle = dlopen(mLibrary.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (mHandle == nullptr) {
        char const* reason = dlerror();
        error = "bundle " + bundle + ": " + (reason != nullptr ? reason : "the library does not load");
        return false;
    }
    mGetPlugIn = dlsym(mHandle, "GetPlugIn");
    if (mGetPlugIn == nullptr) {
        error = "bundle " + bundle + ": " + mLibrary + " exports no GetPlugIn";
        // Because of RTLD_NODELETE, dlclose here drops the handle but leaves the library mapped.
        // mLibrary keeps the path.
        Unload();
        return false;
    }
    return true;
}

PlugIn* PlugInBundle::GetPlugIn() const {
    if (mGetPlugIn == nullptr)
        return nullptr;
    // The symbol's address is called as the plug-in's entry point; its result is passed on
    // unchecked.
    return reinterpret_cast<GetPlugInFunction>(mGetPlugIn)();
}

void PlugInBundle::Unload() {
    if (mHandle != nullptr)
        dlclose(mHandle);
    // Both pointers are cleared, so a second Unload does nothing and GetPlugIn returns null.
    mHandle = nullptr;
    mGetPlugIn = nullptr;
}
