/*
 * Makes a QGuiApplication only when the process has no Qt application; its arguments live in
 * members, as Qt keeps argc and argv for the application's life.
 */
#include "hostsdk/text/HostGuiApplication.h"

#include <QGuiApplication>

HostGuiApplication::HostGuiApplication() {
    if (QCoreApplication::instance() != nullptr)
        return;
    mArguments = {"trovel-host"};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        mArguments.push_back("-platform");
        mArguments.push_back("offscreen");
    }
    // Taken once mArguments is final, so no growth of the vector moves the strings.
    for (std::string& argument : mArguments)
        mPointers.push_back(&argument[0]);
    mCount = static_cast<int>(mPointers.size());
    mApplication = std::make_unique<QGuiApplication>(mCount, mPointers.data());
}

HostGuiApplication::~HostGuiApplication() = default;

bool HostGuiApplication::CanDraw() const {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}
