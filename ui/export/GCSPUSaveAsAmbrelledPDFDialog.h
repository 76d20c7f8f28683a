#pragma once
// GCSPUSaveAsAmbrelledPDFDialog: the export window, the same for a document and a book. It lists
// the Trovelors offered to the plug-in under their PDF settings names, preselects the one chosen
// last, takes the page range, the package's adjustments and the file-package choice, and on OK
// sends the request through the save-as tool. With Alt held, OK removes the selected Trovelor.
//
// Callers may rely on:
// - Every control has an object name (pdfSettingsCombo, allPagesRadio, rangeRadio, rangeEdit,
//   includePackageCheck, optionsFrame, optionsButton, adjustments, copyrightButton, buttonBox,
//   statusLabel, removeHint).
// - Whether OK removes is decided when it is clicked, from the keyboard's modifiers; the
//   "Remove" title follows the Alt key, whichever of the dialog's widgets has the focus (the key
//   events go on to that widget unchanged), and is reset when the window is deactivated or hidden.
// - The dialog is no Tab stop; the chain follows the screen, and the focus starts on the list.
// - Its size and the place of OK and Cancel do not change with Alt or the chosen Trovelor. A PDF
//   settings name is shortened only when it does not fit the room the list has (the dialog grows
//   for a name up to half its screen's width); the open list shows each name whole up to the
//   screen's width, and the tool tip tells the whole name of one still cut. A shown dialog moves
//   to stay inside its screen's available area, also when Options opens.
// - With an empty list the message "No PDF Settings found" stands in the list's place, the rows
//   of Options and of the file-package box take no room, and the Alt hint is hidden: there is
//   nothing to remove.
// - OK is enabled only while a Trovelor is selected and the page choice is complete ("All", or
//   a range the validator accepts).
// - Nothing is exported while a bleed, mark offset or mark weight that the export would hand to
//   the host lies beyond the bounds of the tool's feature configuration: OK then shows a message
//   naming the bounds (lengths in the default unit), and the dialog stays open with the field
//   focused when the options are shown.
// - No exception leaves a slot. Failures of the registry, of the preferences while choosing, and
//   of a removal are shown through the user-message instance while the dialog stays open and
//   usable. OK closes the dialog before the export runs: the export's failures are shown by the
//   save-as tool after the dialog closed.
// - Each fill reads the registry once: the Trovelors, their PDF settings names and their GUIDs
//   (the GUID names the remembered file-package choice) come from that read, and so does the
//   package of the choice made with the fill; a later choice reads the registry afresh.
// - Names from the registry are shown as plain text. Main thread only.
#include <QtCore/QPointer>

#include <vector>

#include "core/text/GString.h"
#include "plugin/saveas/GCPTFeatureConfiguration.h"
#include "plugin/tools/ZARidizoTools.h"
#include "ui/windows/GQUIWindow.h"

class CopyrightDialog;
class GCPTSaveAsTool;
class GCUSPDFSettingsAdjWdt;
class GQUICollapsibleFrame;
class GQUIElidedComboBox;
class QCheckBox;
class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;

class GCSPUSaveAsAmbrelledPDFDialog : public GQUIWindow {
    Q_OBJECT
public:
    GCSPUSaveAsAmbrelledPDFDialog(GString const& title, GCPTSaveAsTool& tool);
    ~GCSPUSaveAsAmbrelledPDFDialog() override;

    void UpdatePDFSettingsList();
    int DoSaveAs();
    void DoRemove();
    void ShowCopyrights();

    // 1 while the OK button reads "Remove".
    int GetRemoveMode() const { return mRemoveMode; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

public Q_SLOTS:
    void OkOrRemoveClicked();
    void OnPDFSettingsSelectionChanged(int index);
    void OnRadioGroupClicked(int id);
    void OnIncludeFilePackageToggled(bool on);
    void OnExit();

private:
    QGridLayout* CreateGrid();
    void CreateOptions();
    QLayout* CreateBottomRow();
    void ConnectSignals();
    void KeepButtonsInPlace();
    void SetTabOrder();
    void KeepOnScreen();
    void FitToScreen();
    void FitNamesToScreen();
    void ShowListState();
    bool IsAvailable(GCPTFeatureConfiguration::Feature feature) const;
    void FillList();
    void SelectRemembered();
    void ShowSelection(int index);
    void SetRemoveMode(int mode);
    void UpdateOkButton();
    bool IsPageChoiceComplete() const;
    bool FillAdjustments();
    void ShowOutOfBounds(GCPTAdjustmentLimits::Adjustment beyond, GCPTAdjustmentLimits const& limits);
    QString SelectedTrovelor() const;
    bool GUIDAt(int index, GString& guid) const;
    QPushButton* OkButton() const;

    GCPTSaveAsTool& mTool;
    GQUIElidedComboBox* mPackageList = nullptr;
    QRadioButton* mAllPages = nullptr;
    QRadioButton* mPageRange = nullptr;
    QLineEdit* mRangeText = nullptr;
    QDialogButtonBox* mButtons = nullptr;
    QLabel* mStatus = nullptr;
    QLabel* mPagesLabel = nullptr;
    int mRemoveMode = 0;
    GQUICollapsibleFrame* mOptions = nullptr;
    GCUSPDFSettingsAdjWdt* mAdjustments = nullptr;
    QCheckBox* mIncludePackage = nullptr;
    QPointer<CopyrightDialog> mLegalNotices;
    // What the last fill read of the Trovelors in the list, for the choice made with it.
    std::vector<ZARidizoTools::PluginTrovelor> mListed;
};
