/*
 * Runs Qt's static file dialogs inside a GQUIModalLoopScope, parented to the Qt layer's widget
 * wrapper, and turns the strings they return into GPathName. CreateFileFilters builds filters from
 * GFileType tables, grouping extensions under shared descriptors; the single-type forms wrap their
 * type in a table with TableOf. Start folders default to the home folder, and ChooseSave also adds
 * the type's extension to the proposed file name. An empty string from Qt means cancel, and the
 * chooser then returns false.
 */
#include "ui/panels/GQUIOpenSavePanel.h"

#include <QtCore/QDir>
#include <QtCore/QStringList>

#include "core/containers/GDict.h"
#include "core/containers/GDictUtil.h"
#include "plugin/qtstrings/GQStringSupport.h"
#include "services/filetypes/GFileType.h"
#include "ui/layer/GQUILayer.h"
#include "ui/layer/GQUIModalLoopScope.h"
#include "ui/support/GQUIPathNameSupport.h"

namespace {

struct FilterGroup {
    // The text shown before the patterns; types with the same descriptor share one group.
    GString descriptor;
    GTable<GString> extensions;
};

// A null type gives an empty table, which yields an empty filter string.
GTable<GFileType const*> TableOf(GFileType const* type) {
    GTable<GFileType const*> types;
    if (type != nullptr)
        types.AddItem(type);
    return types;
}

QString StartFolderText(GPathName const& startFolder) {
    // An empty start folder opens the dialog at the user's home folder.
    if (startFolder.IsEmpty())
        return QDir::homePath();
    return GQUIPathNameSupport::ConvertToUIQString(startFolder);
}

// The text Qt gives is the name as the file system holds it.
GPathName ChosenPath(QString const& text) {
    GPathName path;
    GQUIOpenSavePanel::ConvertToGPathName(GQStringSupport::ToGString(text, false), path);
    return path;
}

// Example: {"txt", "md"} gives "*.txt *.md".
QString Patterns(GTable<GString> const& extensions) {
    QStringList patterns;
    for (GString const& extension : extensions)
        patterns << QStringLiteral("*.") + GQStringSupport::ToQString(extension);
    return patterns.join(QLatin1Char(' '));
}

}  // namespace

void GQUIOpenSavePanel::CreateFileFilters(GTable<GFileType const*> const& types, QString& filters) {
    filters.clear();
    // Maps each descriptor to its index in groups, so a repeated descriptor joins the earlier
    // group instead of adding a new one.
    GDict<GString, int> groupOfDescriptor(GDictUtil::GetAllocation(5));
    GTable<FilterGroup> groups;
    for (GFileType const* type : types) {
        GString const descriptor = type->GetDescriptor();
        int slot = 0;
        if (groupOfDescriptor.GetExistingIndex(descriptor, slot)) {
            groups[groupOfDescriptor.GetValueAt(slot)].extensions.AddItem(type->GetExtension());
            continue;
        }
        // The index is taken before AddItem, so it is the position the new group gets.
        groupOfDescriptor.Put(descriptor, groups.GetCount());
        FilterGroup& group = groups.AddItem(FilterGroup{descriptor, GTable<GString>()});
        group.extensions.AddItem(type->GetExtension());
    }
    // Descriptors in the order they first appear: Qt preselects the first group.
    for (FilterGroup const& group : groups) {
        if (!filters.isEmpty())
            filters += QStringLiteral(";;");
        // Example: the types Text/txt, Image/png and Text/md give "Text (*.txt *.md);;Image
        // (*.png)".
        filters += GQStringSupport::ToQString(group.descriptor) + QStringLiteral(" (") + Patterns(group.extensions) +
                   QLatin1Char(')');
    }
}

void GQUIOpenSavePanel::ConvertToGPathName(GString const& text, GPathName& path) { path.SetNativePathString(text); }

bool GQUIOpenSavePanel::ChooseOpen(GPathName& path, GString const& title, GFileType const* type,
                                   GPathName const& startFolder) {
    return ChooseOpen(path, title, TableOf(type), startFolder);
}

bool GQUIOpenSavePanel::ChooseOpen(GPathName& path, GString const& title, GTable<GFileType const*> const& types,
                                   GPathName const& startFolder) {
    // The scope is made before the dialog and ends with the function, so the stop hook follows the
    // dialog's return.
    GQUIModalLoopScope const loop(nullptr);
    QString filters;
    CreateFileFilters(types, filters);
    QString const chosen = QFileDialog::getOpenFileName(
            GQUILayer::GetWidgetWrapper(), GQStringSupport::ToQString(title), StartFolderText(startFolder), filters);
    if (chosen.isEmpty())
        return false;
    path = ChosenPath(chosen);
    return true;
}

bool GQUIOpenSavePanel::ChooseOpen(GTable<GPathName>& paths, GString const& title, GFileType const* type,
                                   GPathName const& startFolder) {
    return ChooseOpen(paths, title, TableOf(type), startFolder);
}

bool GQUIOpenSavePanel::ChooseOpen(GTable<GPathName>& paths, GString const& title,
                                   GTable<GFileType const*> const& types, GPathName const& startFolder) {
    GQUIModalLoopScope const loop(nullptr);
    QString filters;
    CreateFileFilters(types, filters);
    QStringList const chosen = QFileDialog::getOpenFileNames(
            GQUILayer::GetWidgetWrapper(), GQStringSupport::ToQString(title), StartFolderText(startFolder), filters);
    // Chosen files are appended: paths already in the table stay, and a cancel leaves the table as
    // it was.
    for (QString const& file : chosen)
        paths.AddItem(ChosenPath(file));
    return !chosen.isEmpty();
}

bool GQUIOpenSavePanel::ChooseSave(GPathName& path, GString const& title, GString const& name, GFileType const* type) {
    return ChooseSave(path, title, name, GPathName(), type);
}

bool GQUIOpenSavePanel::ChooseSave(GPathName& path, GString const& title, GString const& name,
                                   GPathName const& startFolder, GFileType const* type) {
    // Started before the proposed path is built, which throws for an absolute name: the scope
    // tells the host that the loop ended then too.
    GQUIModalLoopScope const loop(nullptr);
    // Cleared first, so a cancel returns with an empty path.
    path.Clear();
    QString filters;
    GString proposed = name;
    if (type != nullptr) {
        CreateFileFilters(TableOf(type), filters);
        // Example: the name "Report" with a type whose extension is "pdf" becomes "Report.pdf";
        // "Report.txt" is kept as it is. Without a type the filters stay empty and the name is
        // used as given.
        if (GPathName(name).GetExtension().IsEmpty() && !type->GetExtension().IsEmpty())
            proposed += GString(".") + type->GetExtension();
    }
    // Without a start folder, the proposed name is placed in the home folder; with one, it is
    // joined to that folder by GPathName's operator /.
    QString const initial = startFolder.IsEmpty()
                                    ? QDir::homePath() + QLatin1Char('/') + GQStringSupport::ToQString(proposed)
                                    : GQUIPathNameSupport::ConvertToUIQString(startFolder / GPathName(proposed));
    QString const chosen = QFileDialog::getSaveFileName(GQUILayer::GetWidgetWrapper(),
                                                        GQStringSupport::ToQString(title), initial, filters);
    if (chosen.isEmpty())
        return false;
    path = ChosenPath(chosen);
    return true;
}

bool GQUIOpenSavePanel::ChooseOpenFolder(GPathName& path, GString const& title, QFileDialog::Options options,
                                         GPathName const& startFolder) {
    GQUIModalLoopScope const loop(nullptr);
    QString const chosen = QFileDialog::getExistingDirectory(
            GQUILayer::GetWidgetWrapper(), GQStringSupport::ToQString(title), StartFolderText(startFolder), options);
    if (chosen.isEmpty())
        return false;
    path = ChosenPath(chosen);
    return true;
}

bool GQUIOpenSavePanel::ChooseCreateFolder(GPathName& path, GString const& title, GPathName const& startFolder) {
    // Cleared so that a cancel leaves it empty; ShowDirsOnly limits the dialog to folders.
    path.Clear();
    return ChooseOpenFolder(path, title, QFileDialog::ShowDirsOnly, startFolder);
}
