#pragma once
// Review pictures of the export dialog over a registry of sample Trovelors in a private folder.
#include <QtCore/QString>

class ExportDialogShots {
public:
    ExportDialogShots() = delete;
    // Points HOME, the XDG folders and TMPDIR at a fresh private folder; before the foundation starts.
    static void UsePrivateUser();
    // First opening, options expanded (with a close-up of its check boxes), a long PDF settings
    // name, and unless dialogOnly: options in millimetres, book mode, an empty list, Alt held,
    // long names in the list, the keyboard focus on the file-package box, and the tool tips of a
    // shortened name and of the "©" button; each saved as "ui-export-*<suffix>.png" into the
    // folder, the windows under their titles.
    static void Capture(QString const& folder, QString const& suffix, bool dialogOnly);
    // The message boxes of the dialog's failures, as the plug-in shows them: Trovelors without PDF
    // settings, a removal that fails, an export whose package cannot be read (after the dialog
    // closed), a page range that names no page, a Trovelor that must be launched by hand, and
    // legal notices that cannot be read, each saved as "ui-export-error-*<suffix>.png"; and the
    // refusal of a bleed beyond the host's bound, as "ui-export-dialog-bleed-refused<suffix>.png".
    static void CaptureFailures(QString const& folder, QString const& suffix);
};
