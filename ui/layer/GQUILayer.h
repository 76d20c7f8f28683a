#pragma once
// GQUILayer: the Qt layer of the toolkit. It finds or makes the process's one QApplication and
// shares it with other toolkit instances through a count on the application object, delivers
// Qt's posted events from the framework's repeater signal when it made the application, sets the
// look, starts hover help, registers the toolkit's texts, and keeps the host's hooks around modal
// Qt loops and the hidden widget that parents dialogs.
//
// Callers may rely on:
// - Initialize and Finalize nest; only the outermost pair does the work, and the count never
//   falls below 0.
// - The Handle functions call the stored hook, or do nothing without one. Every start of a modal
//   loop is matched by one stop in reverse order of the starts; Finalize stops the loops still
//   open, newest first, before it clears the hooks.
// - GetWidgetWrapper gives the active window when there is one, else the hidden widget (null
//   before SetMainWindowHandler).
// - GetPrefFileName gives the name set last, or "UIGeometrySettingsQt5.ini" in special path 36.
// - Main thread only.
#include <QtCore/QString>

#include "services/paths/GPathName.h"

class QWidget;

class GQUILayer {
public:
    GQUILayer() = delete;

    using LoopHandler = void (*)(void*);
    using MainWindowHandler = void* (*)();

    static void Initialize();
    static void Finalize();
    static int GetInitCount();

    static void SetStartModalLoopHandler(LoopHandler handler);
    static void SetStopModalLoopHandler(LoopHandler handler);
    static void SetMainWindowHandler(MainWindowHandler handler);

    static void HandleStartModalLoop(void* windowID);
    static void HandleStopModalLoop(void* windowID);
    // How many modal loops have started and not yet stopped.
    static int GetOpenModalLoopCount();

    static QWidget* GetWidgetWrapper();

    static void SetPrefFileName(GPathName const& path);
    static void GetPrefFileName(GPathName& out);
    static GPathName GetPrefFileName();

    // The application style sheet for an operating-system code: macOS's native controls, whose
    // indicators and spin boxes have these fixed sizes.
    static QString GetStyleSheet(int osCode);
    // The style sheet the layer applies on the platform it runs on. On macOS the one above; on
    // the others the same spacing with square indicators sized from the font and no fixed
    // heights, since their styles draw a check box's tick across the whole indicator rectangle
    // and size controls from the font.
    static QString GetPlatformStyleSheet();

private:
    static GPathName sPrefFileName;
};
