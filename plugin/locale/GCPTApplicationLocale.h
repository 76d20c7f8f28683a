#pragma once
// GCPTApplicationLocale: makes the plug-in's language choice effective while it lives: the
// string pools answer in the user's language from the "DUZ" string files of the bundle's strings
// folder (special path 22), and Qt's texts come from "Plugin_<code>.qm" in that folder when it is
// there (else they stay English). Qt's own texts (the standard buttons "Cancel", "Yes", ...) come
// from Qt's translation of the language, "qtbase_<qt code>.qm", taken from the strings folder when
// the bundle ships it, else from Qt's translations folder; the plug-in's translation wins over it.
// The tools layer owns the one instance.
//
// Callers may rely on:
// - The translator is removed from the application when the object ends.
// - A missing folder or translation file is not an error.
#include <QtCore/QTranslator>

#include <memory>

#include "core/text/GString.h"
#include "services/paths/GPathName.h"

class GCPTApplicationLocale {
public:
    GCPTApplicationLocale();
    ~GCPTApplicationLocale();
    GCPTApplicationLocale(GCPTApplicationLocale const&) = delete;
    GCPTApplicationLocale& operator=(GCPTApplicationLocale const&) = delete;

    GString const& GetLanguage() const { return mLanguage; }
    // Whether the Qt translation file was loaded and installed.
    bool HasTranslation() const { return mInstalled; }
    // Whether Qt's own translation of the language was loaded and installed.
    bool HasQtTranslation() const { return mQtInstalled; }

    // folder / ("Plugin_" + language + ".qm").
    static GPathName GetTranslationPath(GPathName const& folder, GString const& language);
    // "qtbase_" and Qt's code of the language ("deDE" "qtbase_de", "zhCN" "qtbase_zh_CN"); empty
    // for English, whose texts Qt has built in.
    static QString GetQtTranslationName(GString const& language);

private:
    void InstallQtTranslation(GPathName const& folder);

    GString mLanguage;
    std::unique_ptr<QTranslator> mQtTranslator;
    std::unique_ptr<QTranslator> mTranslator;
    bool mQtInstalled = false;
    bool mInstalled = false;
};
