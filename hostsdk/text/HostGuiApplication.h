#pragma once
// The Qt application that drawing and setting text need: made when the process has none, on the
// "offscreen" platform unless QT_QPA_PLATFORM names another, and ended with this object. A
// process whose Qt application is a QCoreApplication only cannot draw.
#include <memory>
#include <string>
#include <vector>

class QGuiApplication;

class HostGuiApplication {
public:
    HostGuiApplication();
    ~HostGuiApplication();
    HostGuiApplication(const HostGuiApplication&) = delete;
    HostGuiApplication& operator=(const HostGuiApplication&) = delete;

    bool CanDraw() const;

private:
    std::vector<std::string> mArguments;
    std::vector<char*> mPointers;
    int mCount = 0;
    std::unique_ptr<QGuiApplication> mApplication;
};
