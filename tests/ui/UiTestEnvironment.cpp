// Each test process of this binary has the foundation, a user preference module (the default
// unit lives there) and one QApplication, offscreen unless the environment names a platform.
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "services/preferences/GPrefMemoryModule.h"
#include "services/preferences/GPreferences.h"
#include "support/FoundationStartup.h"
#include "support/RuntimeFolderEnvironment.h"
#include "support/ShmTestEnvironment.h"

namespace {

class UiTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        StartFoundation();
        // Kept by the environment, not the store: a fixture that stands in its own module for a
        // test puts this one back afterwards.
        if (GPreferences::GetPrefModule(GPreferences::cUserLevel) == nullptr) {
            GPreferences::SetPrefModule(GPreferences::cUserLevel, &mUserModule, false);
            mInstalled = true;
        }
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // The export dialog's cases start the printer-processor layer: its shared objects get
        // this process's own names and are swept at the end.
        setenv("TROVEL_SHM_PREFIX", ShmTestEnvironment::Prefix().c_str(), 0);
        mRuntime.SetUp();
        static int fArgc = 1;
        static char fName[] = "test_ui";
        static char* fArgv[] = {fName, nullptr};
        if (QApplication::instance() == nullptr)
            new QApplication(fArgc, fArgv);
    }
    void TearDown() override {
        if (mInstalled)
            GPreferences::RemovePrefModule(GPreferences::cUserLevel);
        if (mOwner == getpid())
            for (std::string const& name : ShmTestEnvironment::Leftovers(ShmTestEnvironment::Prefix()))
                shm_unlink(("/" + name).c_str());
        mRuntime.TearDown();
    }

private:
    GPrefMemoryModule mUserModule;
    bool mInstalled = false;
    RuntimeFolderEnvironment mRuntime;
    pid_t mOwner = getpid();
};

}  // namespace

static ::testing::Environment* const cUiEnvironment = ::testing::AddGlobalTestEnvironment(new UiTestEnvironment);

// Fontconfig and D-Bus (which Qt's X11 platform reaches) keep blocks for the life of the process
// that are never handed back; they are the system libraries', not ours.
extern "C" char const* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }
