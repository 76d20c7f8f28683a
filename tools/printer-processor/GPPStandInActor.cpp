/*
 * Registers the running program, under a name built from its process id, when the object is made,
 * using settings that point at its own executable. The record is removed when the object is
 * destroyed.
 */
#include "printer-processor/GPPStandInActor.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/support/GStdSupport.h"
#include "printerprocessor/actors/GPPActorRegistry.h"
#include "printerprocessor/actors/GPPSettings.h"
#include "services/paths/GPathName.h"

namespace {

std::string ExecutablePath() {
    char path[4096];
    // readlink adds no terminating zero, so the string is built from the length n; a failure or an
    // empty result falls back to the plain program name.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string("PrinterProcessor");
}

}  // namespace

GPPStandInActor::GPPStandInActor() : mName(GStdSupport::FromUTF8("PrinterProcessor " + std::to_string(getpid()))) {
    GPPSettings settings;
    settings.ApplicationPath.SetNativePathString(GStdSupport::FromUTF8(ExecutablePath()));
    settings.TrovelorName = GStdSupport::FromUTF8("Stand-in");
    GPPActorRegistry().Register(mName, settings);
}

GPPStandInActor::~GPPStandInActor() {
    // An exception leaving a destructor would end the program, so every failure is caught here and
    // only reported on stderr.
    try {
        GPPActorRegistry().UnRegister(mName);
    } catch (...) {
        std::fprintf(stderr, "PrinterProcessor: could not remove its actor record\n");
    }
}
