#include "plugin/logging/ILogInterface.h"

#include <QSet>

#include <mutex>

namespace Kelvora {

namespace {

// Registration belongs to start-up and shutdown; the lock only keeps a log call from another
// thread from reading the set while it changes.
std::mutex& Lock() {
    static std::mutex fMutex;
    return fMutex;
}

QSet<ILogInterface*>& Registered() {
    static QSet<ILogInterface*> fRegistered;
    return fRegistered;
}

ILogInterface*& Global() {
    static ILogInterface* fGlobal = nullptr;
    return fGlobal;
}

}  // namespace

ILogInterface::ILogInterface(bool registerSelf) : mRegistered(registerSelf) {
    if (mRegistered) {
        std::lock_guard<std::mutex> lock(Lock());
        Registered().insert(this);
    }
}

ILogInterface::~ILogInterface() {
    if (mRegistered) {
        std::lock_guard<std::mutex> lock(Lock());
        Registered().remove(this);
    }
}

ILogInterface* ILogInterface::GetGlobalLogger() { return Global(); }

void ILogInterface::InitializeGlobalLogger(ILogInterface* logger) {
    ILogInterface* old = Global();
    Global() = logger;
    // Installing the present logger again must not leave a deleted one installed.
    if (old != logger)
        delete old;
}

void ILogInterface::FinalizeGlobalLogger() {
    ILogInterface* old = Global();
    Global() = nullptr;
    delete old;
}

void ILogInterface::Log(Severity severity, QString const& message, QString const& location) {
    if (ILogInterface* global = Global())
        global->DoLog(severity, message, location);
    QSet<ILogInterface*> copy;
    {
        std::lock_guard<std::mutex> lock(Lock());
        if (Registered().isEmpty())
            return;
        copy = Registered();
    }
    for (ILogInterface* logger : copy) {
        // A logger destroyed by an earlier one during this walk is skipped, not called.
        {
            std::lock_guard<std::mutex> lock(Lock());
            if (!Registered().contains(logger))
                continue;
        }
        logger->DoLog(severity, message, location);
    }
}

void ILogInterface::Log(QString const& message, QString const& location) { Log(cMessage, message, location); }

}  // namespace Kelvora

void log_assert(QString const& message, QString const& location) {
    Kelvora::ILogInterface::Log(Kelvora::ILogInterface::cAssert, message, location);
}

void log_debug(QString const& message, QString const& location) {
    Kelvora::ILogInterface::Log(Kelvora::ILogInterface::cDebug, message, location);
}

void log_error(QString const& message, QString const& location) {
    Kelvora::ILogInterface::Log(Kelvora::ILogInterface::cError, message, location);
}
