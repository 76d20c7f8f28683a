// The PDF cases draw with a Qt application of their own: it gets this process's runtime folder.
#include "support/RuntimeFolderEnvironment.h"

static ::testing::Environment* const cRuntimeEnvironment =
        ::testing::AddGlobalTestEnvironment(new RuntimeFolderEnvironment);
