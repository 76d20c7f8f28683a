/*
 * Sets up the plug-in's language for the object's lifetime. The constructor reads the string files
 * from the strings folder, sets the string-pool language, then installs Qt's own translation
 * followed by the plug-in's. The destructor removes whichever translators were installed. Qt asks
 * the most recently installed translator first, so the plug-in's file overrides Qt's.
 */
#include "plugin/locale/GCPTApplicationLocale.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLibraryInfo>

#include "core/base/GException.h"
#include "core/text/GStringPool.h"
#include "plugin/locale/GCVLocale.h"
#include "plugin/qtstrings/GQStringSupport.h"
#include "services/filesystem/GFileSystem.h"
#include "services/strings/GStringPoolSupport.h"

namespace {

// A strings folder that cannot be resolved becomes an empty path, which later steps treat as no
// folder rather than as a failure.
GPathName StringsFolder() {
    try {
        return GFileSystem::GetSpecialPath(GFileSystem::cStringsPath);
    } catch (GException const&) {
        return GPathName();
    }
}

}  // namespace

GCPTApplicationLocale::GCPTApplicationLocale()
    : mLanguage(GCVLocale::GetCurrentLanguage()),
      mQtTranslator(std::make_unique<QTranslator>()),
      mTranslator(std::make_unique<QTranslator>()) {
    GPathName const folder = StringsFolder();
    GStringPoolSupport::ReadStringFiles(folder, GString("DUZ"), 0, 0, 0);
    GStringPool::SetLanguage(mLanguage);
    // First, so that the plug-in's own translation, installed after it, is asked first.
    InstallQtTranslation(folder);
    GPathName const translation = GetTranslationPath(folder, mLanguage);
    // With no folder or no Plugin_<code>.qm file, mInstalled stays false and Qt texts stay
    // untranslated.
    if (folder.IsEmpty() || !GFileSystem::TryFileExists(translation))
        return;
    if (mTranslator->load(GQStringSupport::ToQString(translation), QString(), QString(), QString()))
        mInstalled = QCoreApplication::installTranslator(mTranslator.get());
}

GCPTApplicationLocale::~GCPTApplicationLocale() {
    if (mInstalled)
        QCoreApplication::removeTranslator(mTranslator.get());
    if (mQtInstalled)
        QCoreApplication::removeTranslator(mQtTranslator.get());
}

void GCPTApplicationLocale::InstallQtTranslation(GPathName const& folder) {
    QString const name = GetQtTranslationName(mLanguage);
    if (name.isEmpty())
        return;
    // The strings folder is tried before Qt's translations folder, so a bundled qtbase file wins.
    // The first file that loads is installed and the search stops.
    QStringList places{QLibraryInfo::location(QLibraryInfo::TranslationsPath)};
    if (!folder.IsEmpty())
        places.prepend(GQStringSupport::ToQString(folder));
    for (QString const& place : places) {
        if (mQtTranslator->load(name, place, QString(), QStringLiteral(".qm"))) {
            mQtInstalled = QCoreApplication::installTranslator(mQtTranslator.get());
            return;
        }
    }
}

QString GCPTApplicationLocale::GetQtTranslationName(GString const& language) {
    QString const code = GQStringSupport::ToQString(language);
    // Codes are four letters, language then region: "deDE" gives "de" and "zhTW" gives "zh_TW".
    // Any other length, and enUS, give no name.
    if (code.size() != 4 || code == QLatin1String("enUS"))
        return QString();
    QString qt = code.left(2).toLower();
    // Qt has one Chinese translation per script; the others go by language alone.
    if (qt == QLatin1String("zh"))
        qt += QLatin1Char('_') + code.mid(2).toUpper();
    return QStringLiteral("qtbase_") + qt;
}

GPathName GCPTApplicationLocale::GetTranslationPath(GPathName const& folder, GString const& language) {
    GPathName path = folder;
    GString leaf("Plugin_");
    leaf += language;
    leaf += GString(".qm");
    path.Append(leaf);
    return path;
}
