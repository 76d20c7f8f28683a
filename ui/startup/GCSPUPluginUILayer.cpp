/*
 * Runs the plug-in's UI start-up and shut-down under a static count, so nested Initialize/Finalize
 * pairs do the work once. Initialize adds the QtLibs folder to Qt's library paths, starts the Qt
 * layer and the tools layer, and then installs the plug-in's user-message instance. Finalize
 * clears that instance before it stops the two layers in reverse order.
 */
#include "ui/startup/GCSPUPluginUILayer.h"

#include <QtCore/QCoreApplication>

#include "plugin/qtstrings/GQStringSupport.h"
#include "plugin/tools/GCPTZARidizoToolsLayer.h"
#include "services/filesystem/GFileSystem.h"
#include "services/messages/GUserMessage.h"
#include "ui/layer/GQUILayer.h"
#include "ui/messages/GCSPUUserMessage.h"
#include "ui/messages/GQUIUserMessage.h"

int GCSPUPluginUILayer::sInitCount = 0;

void GCSPUPluginUILayer::Initialize() {
    // Post-increment: only the call that finds the count at 0 goes on, and every later call just
    // adds to it.
    if (sInitCount++ != 0)
        return;
    GPathName folder;
    GFileSystem::GetDllPath(folder);
    folder = folder.GetBranch().GetBranch();
    folder.Append(GString("QtLibs"));
    QCoreApplication::addLibraryPath(GQStringSupport::ToQString(folder));
    GQUILayer::Initialize();
    // The toolkit's messages until the plug-in's own take over below; the layer itself stays
    // under the message windows that use it.
    if (GUserMessage::HasDefaultInstance())
        GUserMessage::SetInstance(new GQUIUserMessage);
    GCPTZARidizoToolsLayer::Initialize();
    GUserMessage::SetInstance(new GCSPUUserMessage);
}

void GCSPUPluginUILayer::Finalize() {
    if (sInitCount <= 0)
        return;
    if (--sInitCount != 0)
        return;
    GUserMessage::SetInstance(nullptr);
    GCPTZARidizoToolsLayer::Finalize();
    GQUILayer::Finalize();
}
