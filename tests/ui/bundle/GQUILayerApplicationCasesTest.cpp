// The Qt layer's five cases of the application object found at start. Each case runs in a child
// process of its own: a process has one application object in its life.
#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "plugin/tools/GCPTZARidizoToolsLayer.h"
#include "services/messages/GUserMessage.h"
#include "support/ForkedChild.h"
#include "support/FoundationStartup.h"
#include "support/RuntimeFolderEnvironment.h"
#include "support/ScopedTempFolder.h"
#include "ui/layer/GBQCSharedObject.h"
#include "ui/layer/GQUILayer.h"
#include "ui/layer/GQUISlotGuard.h"
#include "ui/messages/GCSPUUserMessage.h"
#include "ui/startup/GCSPUPluginUILayer.h"
#include "ui/windows/GQUIWindow.h"

namespace {

::testing::Environment* const cRuntimeEnvironment = ::testing::AddGlobalTestEnvironment(new RuntimeFolderEnvironment);


// QApplication keeps references to argc and argv for its whole life, so they live at namespace
// scope and outlast every application a case makes from them.
int sArgc = 1;
char sName[] = "cases";
char* sArgv[] = {sName, nullptr};

// Forks, and runs the body in the child with the offscreen platform and a started foundation. Each
// test compares the result with 0, which a body returns only once every one of its checks has
// passed.
int InChild(int (*body)()) {
    return ForkedChild::RunCheck([body] {
        // The overwrite flag is 1, so the child is offscreen even when the environment names
        // another platform.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        StartFoundation();
        return body();
    });
}

// 1 when the condition fails: the child's exit code names the first failed check.
#define CHECK(n, condition) \
    if (!(condition))       \
    return n

}  // namespace

// With no application present, Initialize makes a QApplication with a share count of 1. A second
// Initialize leaves the count at 1. The application is gone once both Finalize calls have run.
TEST(GQUILayerApplication, NoneFoundMakesOneWithACountOfOne) {
    EXPECT_EQ(InChild([] {
                  GQUILayer::Initialize();
                  // A QPointer turns null when its object is destroyed, so check 4 can see the
                  // deletion without touching a dangling pointer.
                  QPointer<QCoreApplication> made = QCoreApplication::instance();
                  CHECK(1, qobject_cast<QApplication*>(made) != nullptr);
                  CHECK(2, GBQCSharedObject::GetRefCount(made) == 1);
                  GQUILayer::Initialize();
                  CHECK(3, GBQCSharedObject::GetRefCount(made) == 1);
                  GQUILayer::Finalize();
                  GQUILayer::Finalize();
                  CHECK(4, made.isNull());
                  return 0;
              }),
              0);
}

// The application starts with a count of 1. Initialize raises it to 2, and Finalize drops it back
// to 1 while the object survives. The test's own Release of the last count deletes it.
TEST(GQUILayerApplication, SharedApplicationGainsAndLosesOneCount) {
    EXPECT_EQ(InChild([] {
                  QPointer<QApplication> shared = new QApplication(sArgc, sArgv);
                  GBQCSharedObject::Acquire(shared, 1);
                  GQUILayer::Initialize();
                  CHECK(1, GBQCSharedObject::GetRefCount(shared) == 2);
                  GQUILayer::Finalize();
                  CHECK(2, !shared.isNull() && GBQCSharedObject::GetRefCount(shared) == 1);
                  GBQCSharedObject::Release(shared, 1);
                  CHECK(3, shared.isNull());
                  return 0;
              }),
              0);
}

// An application that was never shared is used as it is: the layer makes it neither shared nor
// deleted, so the test deletes it itself.
TEST(GQUILayerApplication, UnsharedApplicationIsUsedUnchanged) {
    EXPECT_EQ(InChild([] {
                  QPointer<QApplication> own = new QApplication(sArgc, sArgv);
                  GQUILayer::Initialize();
                  CHECK(1, QCoreApplication::instance() == own && !GBQCSharedObject::IsShared(own));
                  GQUILayer::Finalize();
                  CHECK(2, !own.isNull());
                  delete own;
                  return 0;
              }),
              0);
}

// A QGuiApplication holding a count of 2 is deleted and replaced by a QApplication. The new one
// carries the old 2 plus the layer's own 1, which is 3. Finalize leaves 2, so the test deletes
// what remains.
TEST(GQUILayerApplication, SharedNonWidgetApplicationIsReplacedKeepingItsCount) {
    EXPECT_EQ(InChild([] {
                  QPointer<QCoreApplication> old = new QGuiApplication(sArgc, sArgv);
                  GBQCSharedObject::Acquire(old, 2);
                  GQUILayer::Initialize();
                  QCoreApplication* made = QCoreApplication::instance();
                  CHECK(1, old.isNull());
                  CHECK(2, qobject_cast<QApplication*>(made) != nullptr);
                  CHECK(3, GBQCSharedObject::GetRefCount(made) == 3);
                  GQUILayer::Finalize();
                  CHECK(4, GBQCSharedObject::GetRefCount(QCoreApplication::instance()) == 2);
                  delete QCoreApplication::instance();
                  return 0;
              }),
              0);
}

// A plain QCoreApplication without a share count stays the instance, and it outlives Finalize.
TEST(GQUILayerApplication, UnsharedNonWidgetApplicationIsLeftAlone) {
    EXPECT_EQ(InChild([] {
                  QPointer<QCoreApplication> core = new QCoreApplication(sArgc, sArgv);
                  GQUILayer::Initialize();
                  CHECK(1, QCoreApplication::instance() == core);
                  GQUILayer::Finalize();
                  CHECK(2, !core.isNull());
                  delete core;
                  return 0;
              }),
              0);
}

// Two Initialize calls leave the tools and Qt layers each at an init count of 1. One Finalize
// still leaves the Qt layer at 1. After three Finalize calls, one more than the number of
// Initialize calls, the default message, counts of 0 and no application are all back.
TEST(GCSPUPluginUILayer, InstallsThePluginMessagesAndUndoesEverything) {
    EXPECT_EQ(InChild([] {
                  GCSPUPluginUILayer::Initialize();
                  GCSPUPluginUILayer::Initialize();
                  CHECK(1, dynamic_cast<GCSPUUserMessage const*>(GUserMessage::GetInstance()) != nullptr);
                  CHECK(2, GCPTZARidizoToolsLayer::GetInitCount() == 1 && GQUILayer::GetInitCount() == 1);
                  GCSPUPluginUILayer::Finalize();
                  CHECK(3, GQUILayer::GetInitCount() == 1);
                  GCSPUPluginUILayer::Finalize();
                  GCSPUPluginUILayer::Finalize();
                  CHECK(4, GUserMessage::HasDefaultInstance());
                  CHECK(5, GCPTZARidizoToolsLayer::GetInitCount() == 0 && GQUILayer::GetInitCount() == 0);
                  CHECK(6, QCoreApplication::instance() == nullptr);
                  return 0;
              }),
              0);
}

namespace {
// Raised by the start handler and lowered by the stop handler, so 0 after exec means every modal
// loop entered was also left.
int sDepth = 0;
void Enter(void*) { ++sDepth; }
void Leave(void*) { --sDepth; }
// Counts the error messages that reached CountingMessage.
int sShown = 0;
class CountingMessage : public GUserMessage {
public:
    void ShowErrorMessage(GString const&, GString const&) const override { ++sShown; }
};
}  // namespace

TEST(GQUIWindowLoop, AnExceptionInASlotIsShownAndTheLoopEndsBalanced) {
    EXPECT_EQ(InChild([] {
                  QApplication application(sArgc, sArgv);
                  GUserMessage::SetInstance(new CountingMessage);
                  GQUILayer::SetStartModalLoopHandler(Enter);
                  GQUILayer::SetStopModalLoopHandler(Leave);
                  GQUIWindow window("Title", true, nullptr);
                  // A zero-delay timer fires only once exec's modal loop is running, so the throw
                  // happens inside that loop and reject then ends it.
                  QTimer::singleShot(0, [&window] {
                      GQUISlotGuard::Run([] { throw std::runtime_error("from a slot"); });
                      window.reject();
                  });
                  window.exec();
                  CHECK(1, sShown == 1);
                  CHECK(2, sDepth == 0 && GQUILayer::GetOpenModalLoopCount() == 0);
                  GUserMessage::SetInstance(nullptr);
                  return 0;
              }),
              0);
}

// No application exists in the child, so Initialize makes the layer's own QApplication. An
// exception escaping a timer's handler is shown once instead of ending the process.
TEST(GQUILayerApplication, OwnApplicationStopsExceptionsOfEventHandlers) {
    EXPECT_EQ(InChild([] {
                  GQUILayer::Initialize();
                  GUserMessage::SetInstance(new CountingMessage);
                  QTimer::singleShot(0, [] { throw std::runtime_error("from an event handler"); });
                  // Delivers the zero-delay call without entering an event loop, so the throw
                  // happens within this call.
                  QCoreApplication::processEvents();
                  CHECK(1, sShown == 1);
                  GUserMessage::SetInstance(nullptr);
                  GQUILayer::Finalize();
                  return 0;
              }),
              0);
}
