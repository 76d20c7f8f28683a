// Each test process of this binary has the foundation, a private shared-memory namespace (the
// tools layer starts the printer-processor hand-off) and one Qt core application, for the
// translators and Qt's own texts.
#include <QtCore/QCoreApplication>

#include "printerprocessor/layers/GCCLTrovelCoreLayer.h"
#include "support/FoundationStartup.h"
#include "support/ShmTestEnvironment.h"

namespace {

class PluginTestEnvironment : public ShmTestEnvironment {
public:
    void SetUp() override {
        StartFoundation();
        GCCLTrovelCoreLayer::Initialize();
        ShmTestEnvironment::SetUp();
        static int fArgc = 1;
        static char fName[] = "test_plugin";
        static char* fArgv[] = {fName, nullptr};
        if (QCoreApplication::instance() == nullptr)
            new QCoreApplication(fArgc, fArgv);
    }
};

}  // namespace

static ::testing::Environment* const cPluginEnvironment =
    ::testing::AddGlobalTestEnvironment(new PluginTestEnvironment);
