// trovel-host: the stand-in host program (HostProgram, HostOptions).
#include <iostream>

#include "host/HostOptions.h"
#include "host/HostProgram.h"

// Qt 5.15's offscreen platform plug-in never deletes the screen it adds (QScreen, its platform
// screen and what hangs on them), even after the plug-in's UI layer has deleted its application:
// 368 bytes of Qt's own at every run that loads the plug-in. Named here, in the program, so that
// every run under LeakSanitizer ends clean (the demo's and the tests', whatever LSAN_OPTIONS they
// set); tests/support/lsan-qt.supp names the same for the test programs.
extern "C" char const* __lsan_default_suppressions() {
    return "leak:QWindowSystemInterface::handleScreenAdded\n"
           "leak:QPlatformScreen::QPlatformScreen\n"
           "leak:QScreen::QScreen\n";
}

// Without this, every run would end with the list of suppressions used on its standard error,
// which the demo shows when the host fails; LSAN_OPTIONS still goes before it.
extern "C" char const* __lsan_default_options() { return "print_suppressions=0"; }

int main(int argc, char** argv) {
    HostOptions options;
    std::string error;
    if (!HostOptions::Parse(argc, argv, options, error)) {
        std::cerr << "trovel-host: " << error << "\n" << HostOptions::Usage();
        return HostProgram::cUsage;
    }
    if (options.help) {
        std::cout << HostOptions::Usage();
        return HostProgram::cSucceeded;
    }
    return HostProgram(options, std::cout, std::cerr).Run();
}
