// Each test process of this binary works in its own shared-memory namespace and runtime folder,
// which the programs it starts inherit, and leaves nothing in either.
#include "printerprocessor/sharedmemory/GShMemID.h"
#include "support/FoundationStartup.h"
#include "support/RuntimeFolderEnvironment.h"
#include "support/ShmTestEnvironment.h"

namespace {

class ToolsEnvironment : public ShmTestEnvironment {
public:
    void SetUp() override {
        StartFoundation();
        ShmTestEnvironment::SetUp();
        mRuntime.SetUp();
    }
    void TearDown() override {
        mRuntime.TearDown();
        ShmTestEnvironment::TearDown();
    }

private:
    RuntimeFolderEnvironment mRuntime;
};

}  // namespace

static ::testing::Environment* const cShmEnvironment = ::testing::AddGlobalTestEnvironment(new ToolsEnvironment);
