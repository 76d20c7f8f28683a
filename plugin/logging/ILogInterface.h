#pragma once

#include <QString>

namespace Kelvora {

// The abstract logger. Every log call reaches the global logger (when one is installed) and then
// every logger that registered itself when it was constructed.
class ILogInterface {
public:
    using Severity = int;
    static constexpr Severity cAssert = -2;
    static constexpr Severity cDebug = -1;
    static constexpr Severity cMessage = 1;
    static constexpr Severity cError = 3;

    // With registerSelf the logger receives every call from construction until destruction.
    explicit ILogInterface(bool registerSelf);
    virtual ~ILogInterface();

    ILogInterface(ILogInterface const&) = delete;
    ILogInterface& operator=(ILogInterface const&) = delete;

    virtual void DoLog(Severity severity, QString const& message, QString const& location) = 0;

    static ILogInterface* GetGlobalLogger();
    // Takes ownership; the logger installed before is deleted (unless it is the same one).
    static void InitializeGlobalLogger(ILogInterface* logger);
    static void FinalizeGlobalLogger();

    static void Log(Severity severity, QString const& message, QString const& location);
    static void Log(QString const& message, QString const& location);

    bool IsRegistered() const { return mRegistered; }

private:
    bool mRegistered;
};

}  // namespace Kelvora

void log_assert(QString const& message, QString const& location);
void log_debug(QString const& message, QString const& location);
void log_error(QString const& message, QString const& location);
