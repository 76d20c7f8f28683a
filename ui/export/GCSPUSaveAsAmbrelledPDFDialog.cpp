#include "ui/export/GCSPUSaveAsAmbrelledPDFDialog.h"

#include <QtGui/QCursor>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QKeyEvent>
#include <QtGui/QRegExpValidator>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "core/containers/GTable.h"
#include "plugin/qtstrings/GQStringSupport.h"
#include "plugin/saveas/GCPTFeatureConfiguration.h"
#include "plugin/saveas/GCPTSaveAsTool.h"
#include "plugin/settings/GGPCPluginCSSettings.h"
#include "plugin/tools/GCPTPluginPrefTool.h"
#include "plugin/tools/ZARidizoTools.h"
#include "services/messages/GUserMessage.h"
#include "services/units/GUnitSupport.h"
#include "ui/export/CopyrightDialog.h"
#include "ui/export/GCUSPDFSettingsAdjWdt.h"
#include "ui/frames/GQUICollapsibleFrame.h"
#include "ui/frames/GQUIExpandCollapseButton.h"
#include "ui/layer/GQUISlotGuard.h"
#include "ui/support/GQUISupport.h"
#include "ui/widgets/GQUIElidedComboBox.h"
#include "ui/widgets/GQUIUnitSpinBox.h"

namespace {

using Feature = GCPTFeatureConfiguration::Feature;

void ShowError(QString const& title, QString const& message) {
    GUserMessage::GetInstance()->ShowErrorMessage(GQStringSupport::ToGString(title),
                                                  GQStringSupport::ToGString(message));
}

QLabel* PlainLabel(QString const& text, char const* name = nullptr) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    if (name != nullptr)
        label->setObjectName(name);
    return label;
}

// Beside the Trovelor's name, an item holds the GUID the registry gave with it, if any.
constexpr int cGUIDRole = Qt::UserRole + 1;
// The narrowest a shortened text gets, in average characters.
constexpr int cLeastChars = 12;
// What a window manager's frame may add on each side, in pixels.
constexpr int cFrameAllowance = 8;

// The screen a window is on, or, before it is first shown, the one it will open on: its parent's,
// else the one under the pointer.
QScreen* ScreenOf(QWidget const& widget) {
    QWidget const* window = widget.window();
    if (window->windowHandle() != nullptr && window->isVisible() && window->windowHandle()->screen() != nullptr)
        return window->windowHandle()->screen();
    QWidget const* parent = window->parentWidget();
    if (parent != nullptr && parent->window()->isVisible())
        if (QScreen* screen = QGuiApplication::screenAt(parent->window()->frameGeometry().center()))
            return screen;
    if (QScreen* screen = QGuiApplication::screenAt(QCursor::pos()))
        return screen;
    return QGuiApplication::primaryScreen();
}

}  // namespace

GCSPUSaveAsAmbrelledPDFDialog::GCSPUSaveAsAmbrelledPDFDialog(GString const& title, GCPTSaveAsTool& tool)
    : GQUIWindow(title, true, nullptr),
      mTool(tool),
      mPackageList(new GQUIElidedComboBox) {
    mPackageList->setObjectName("pdfSettingsCombo");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    QGridLayout* grid = CreateGrid();
    CreateOptions();
    grid->addWidget(mIncludePackage, 5, 0, 1, 4);
    grid->addWidget(mOptions, 6, 0, 1, 4);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(CreateBottomRow());
    GQUISupport::RemoveDialogButtonIcons(*this);
    layout->addStretch();
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The layout fixes the size: a grip would offer a resize that cannot happen.
    setSizeGripEnabled(false);
    // Not a Tab stop itself: the keyboard focus starts on the list (see showEvent).
    setFocusPolicy(Qt::NoFocus);
    setFocusProxy(mPackageList);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    KeepButtonsInPlace();

    UpdatePDFSettingsList();
    ConnectSignals();
    SetTabOrder();
    // Alt is watched on its way to whichever field has the focus; the field keeps the focus.
    qApp->installEventFilter(this);

    mAllPages->setChecked(true);
    mRangeText->setEnabled(false);
    if (!IsAvailable(GCPTFeatureConfiguration::cFeaturePageRange)) {
        mAllPages->setEnabled(false);
        mPageRange->setEnabled(false);
        mRangeText->setEnabled(false);
    }
    // A label whose choices are all closed reads as closed too.
    mPagesLabel->setEnabled(mAllPages->isEnabled() || mPageRange->isEnabled());
    UpdateOkButton();
}

GCSPUSaveAsAmbrelledPDFDialog::~GCSPUSaveAsAmbrelledPDFDialog() {
    if (qApp != nullptr)
        qApp->removeEventFilter(this);
}

// OK and Cancel stay where they are while Alt is held and whichever Trovelor is chosen: OK is as
// wide as "Remove", and a Trovelor without adjustments leaves the room of Options and of the
// file-package box (ShowListState). (Measuring the collapsed adjustments here would lay out text
// the first paint never shows; the dialog may widen when Options opens, and stays on the screen
// then.)
void GCSPUSaveAsAmbrelledPDFDialog::KeepButtonsInPlace() {
    if (QPushButton* ok = OkButton()) {
        QString const text = ok->text();
        ok->setText(tr("Remove"));
        int const removeWidth = ok->sizeHint().width();
        ok->setText(text);
        ok->setMinimumWidth(std::max(removeWidth, ok->sizeHint().width()));
    }
}

// The dialog grows for a long PDF settings name up to half its screen's width; a dialog made
// wider by its other rows gives the list that room too.
void GCSPUSaveAsAmbrelledPDFDialog::FitNamesToScreen() {
    QScreen const* screen = ScreenOf(*this);
    if (screen == nullptr || layout() == nullptr || mPackageList->isHidden())
        return;
    layout()->activate();
    // The list fills its cell: what is beside it does not depend on the names.
    int const besideList = width() - mPackageList->width();
    int const least = mPackageList->fontMetrics().averageCharWidth() * cLeastChars;
    mPackageList->SetWidthCap(std::max(least, screen->availableGeometry().width() / 2 - besideList));
    layout()->activate();
}

// On a narrow screen (or a large font) the Alt hint wraps so the row of buttons fits beside it.
void GCSPUSaveAsAmbrelledPDFDialog::FitToScreen() {
    QScreen const* screen = ScreenOf(*this);
    auto* hint = findChild<QLabel*>("removeHint");
    if (screen == nullptr || hint == nullptr || layout() == nullptr)
        return;
    // Room for a window frame the system may add.
    int const room = screen->availableGeometry().width() - 2 * cFrameAllowance;
    int const excess = layout()->totalSizeHint().width() - room;
    // Wrapped once, it stays so for the dialog's life: a screen does not grow between openings.
    if (excess <= 0 || hint->wordWrap())
        return;
    int const width = std::max(hint->fontMetrics().averageCharWidth() * cLeastChars, hint->sizeHint().width() - excess);
    hint->setWordWrap(true);
    hint->setMaximumWidth(width);
    layout()->activate();
}

// Every control, Options open or not, stays on the screen the dialog is on.
void GCSPUSaveAsAmbrelledPDFDialog::KeepOnScreen() {
    QScreen const* screen = ScreenOf(*this);
    if (screen == nullptr || !isVisible())
        return;
    QRect const area = screen->availableGeometry();
    QRect const frame = frameGeometry();
    int dx = 0;
    int dy = 0;
    if (frame.right() > area.right())
        dx = area.right() - frame.right();
    if (frame.left() + dx < area.left())
        dx = area.left() - frame.left();
    if (frame.bottom() > area.bottom())
        dy = area.bottom() - frame.bottom();
    if (frame.top() + dy < area.top())
        dy = area.top() - frame.top();
    if (dx != 0 || dy != 0)
        move(pos() + QPoint(dx, dy));
}

// Screen order, top to bottom and left to right; hidden and disabled controls are passed over.
void GCSPUSaveAsAmbrelledPDFDialog::SetTabOrder() {
    QList<QWidget*> chain{mPackageList, mAllPages, mPageRange, mRangeText, mIncludePackage, mOptions->GetButton()};
    chain << mAdjustments->FocusOrder() << findChild<QPushButton*>("copyrightButton");
    for (int i = 0; i < mButtons->layout()->count(); ++i)
        if (auto* button = qobject_cast<QAbstractButton*>(mButtons->layout()->itemAt(i)->widget()))
            chain << button;
    for (int i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

QGridLayout* GCSPUSaveAsAmbrelledPDFDialog::CreateGrid() {
    auto* grid = new QGridLayout;
    grid->addWidget(PlainLabel(tr("PDF Settings:")), 0, 0);
    grid->addWidget(mPackageList, 0, 1, 1, 2);
    // Shown in the list's place while the list is empty.
    mStatus = PlainLabel(QString(), "statusLabel");
    mStatus->hide();
    grid->addWidget(mStatus, 0, 1, 1, 2, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addItem(new QSpacerItem(0, 10, QSizePolicy::Minimum, QSizePolicy::Minimum), 1, 0);
    mAllPages = new QRadioButton(tr("All"));
    mAllPages->setObjectName("allPagesRadio");
    mPageRange = new QRadioButton(tr("Range:"));
    mPageRange->setObjectName("rangeRadio");
    mRangeText = new QLineEdit;
    mRangeText->setObjectName("rangeEdit");
    mRangeText->setPlaceholderText(tr("e.g. 1-5,8,11-13"));
    mRangeText->setValidator(
            new QRegExpValidator(QRegExp("^(\\d+(-\\d+)?)(,\\d+(-\\d+)?)*$", Qt::CaseSensitive), this));
    mPagesLabel = PlainLabel(tr("Pages:"), "pagesLabel");
    grid->addWidget(mPagesLabel, 2, 0);
    grid->addWidget(mAllPages, 2, 1);
    grid->addWidget(mPageRange, 3, 1);
    grid->addWidget(mRangeText, 3, 2);
    grid->addItem(new QSpacerItem(0, 10, QSizePolicy::Minimum, QSizePolicy::Minimum), 4, 0);

    auto* pages = new QButtonGroup(this);
    pages->setObjectName("pagesGroup");
    pages->setExclusive(true);
    pages->addButton(mAllPages, 0);
    pages->addButton(mPageRange, 1);
    return grid;
}

void GCSPUSaveAsAmbrelledPDFDialog::CreateOptions() {
    mAdjustments = new GCUSPDFSettingsAdjWdt;
    mAdjustments->setObjectName("adjustments");
    if (!IsAvailable(GCPTFeatureConfiguration::cFeatureIncludeSlugArea))
        mAdjustments->ShowIncludeSlugArea(false);
    if (!IsAvailable(GCPTFeatureConfiguration::cFeaturePrintSpreads))
        mAdjustments->ShowPrintSpreads(false);
    if (!IsAvailable(GCPTFeatureConfiguration::cFeatureBleedMarks))
        mAdjustments->ShowBleedMarks(false);
    if (!IsAvailable(GCPTFeatureConfiguration::cFeatureTrimMarkWeight))
        mAdjustments->ShowTrimMarkWeight(false);

    auto* pane = new QWidget;
    pane->setObjectName("optionsPane");
    auto* paneLayout = new QVBoxLayout(pane);
    paneLayout->addWidget(mAdjustments);
    paneLayout->setContentsMargins(15, 0, 0, 0);
    auto* rule = new QFrame;
    rule->setFrameStyle(QFrame::HLine | QFrame::Sunken);

    mIncludePackage = new QCheckBox(tr("Include File Package"), this);
    mIncludePackage->setObjectName("includePackageCheck");
    mIncludePackage->setToolTip(tr("Check this option to deliver an InDesign file Package."));
    if (!IsAvailable(GCPTFeatureConfiguration::cFeatureIncludeFilePackage))
        mIncludePackage->hide();

    mOptions = new GQUICollapsibleFrame(this, GCUSPDFSettingsAdjWdt::GetTitle(), GCUSPDFSettingsAdjWdt::GetTitle(),
                                        true, 0);
    mOptions->setObjectName("optionsFrame");
    mOptions->GetButton()->setObjectName("optionsButton");
    // Collapsed before the pane goes in: showing it would lay out the whole panel for nothing.
    mOptions->SetExpandState(false);
    mOptions->SetMainPane(pane);
    mOptions->SetHeaderWidget(rule);
    mOptions->SetVisibilityFlags(GQUICollapsibleFrame::ShowHeaderAlways);
    mOptions->layout()->setContentsMargins(0, 0, 0, 0);
}

QLayout* GCSPUSaveAsAmbrelledPDFDialog::CreateBottomRow() {
    auto* row = new QHBoxLayout;
    row->addWidget(PlainLabel(tr("Hold down the \"Alt\" key to remove a Trovelor from the list."), "removeHint"));
    row->addSpacerItem(new QSpacerItem(5, 0, QSizePolicy::Minimum, QSizePolicy::Minimum));
    auto* copyright = new QPushButton(QString(QChar(0x00A9)));
    copyright->setObjectName("copyrightButton");
    copyright->setToolTip(tr("Copyrights"));
    copyright->setAutoDefault(false);
    connect(copyright, &QPushButton::clicked, this, [this] { ShowCopyrights(); });
    row->addWidget(copyright);
    row->addSpacerItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Minimum));
    mButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    mButtons->setObjectName("buttonBox");
    row->addWidget(mButtons);
    row->addStretch();
    return row;
}

void GCSPUSaveAsAmbrelledPDFDialog::ConnectSignals() {
    auto* pages = findChild<QButtonGroup*>("pagesGroup");
    // The button's id: the overload that sends the id is deprecated in Qt 5.15 and its successor
    // is missing in 5.12.
    connect(pages, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
            [this, pages](QAbstractButton* button) { OnRadioGroupClicked(pages->id(button)); });
    connect(mButtons, &QDialogButtonBox::accepted, this, &GCSPUSaveAsAmbrelledPDFDialog::OkOrRemoveClicked);
    connect(mButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(mPackageList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &GCSPUSaveAsAmbrelledPDFDialog::OnPDFSettingsSelectionChanged);
    connect(mIncludePackage, &QCheckBox::toggled, this, &GCSPUSaveAsAmbrelledPDFDialog::OnIncludeFilePackageToggled);
    connect(this, &QDialog::accepted, this, &GCSPUSaveAsAmbrelledPDFDialog::OnExit);
    connect(this, &QDialog::rejected, this, &GCSPUSaveAsAmbrelledPDFDialog::OnExit);
    connect(mRangeText, &QLineEdit::textChanged, this, [this] { UpdateOkButton(); });
}

bool GCSPUSaveAsAmbrelledPDFDialog::IsAvailable(Feature feature) const {
    static GCPTFeatureConfiguration const cDefault;
    GCPTFeatureConfiguration const* features = mTool.GetFeatureConfiguration();
    return (features != nullptr ? *features : cDefault).IsFeatureAvailable(feature);
}

// The list stays silent until its final choice: each change the selection slot saw would read a
// package, and the explicit call below reads the chosen one once.
void GCSPUSaveAsAmbrelledPDFDialog::UpdatePDFSettingsList() {
    {
        QSignalBlocker const blocker(mPackageList);
        mPackageList->clear();
        mListed.clear();
        GQUISlotGuard::Run([this] { FillList(); });
        if (mPackageList->count() == 0) {
            mStatus->setText(tr("No PDF Settings found"));
        } else {
            mStatus->clear();
            mPackageList->model()->sort(0, Qt::AscendingOrder);
            SelectRemembered();
        }
    }
    ShowListState();
    // The choice made with the fill reads the package that the fill's registry read named; later
    // choices read the registry afresh, as it may change while the dialog is open.
    mTool.SetListedTrovelors(&mListed);
    OnPDFSettingsSelectionChanged(mPackageList->currentIndex());
    mTool.SetListedTrovelors(nullptr);
    mListed.clear();
    UpdateOkButton();
}

void GCSPUSaveAsAmbrelledPDFDialog::FillList() {
    // One read of the registry for the whole list, however many Trovelors it holds.
    GTable<ZARidizoTools::PluginTrovelor> trovelors;
    bool registryRead = true;
    GPathName registryFile;
    ZARidizoTools::GetPluginTrovelors(trovelors, registryRead, registryFile);
    // Told apart from a registry without Trovelors, which is just an empty list.
    if (!registryRead)
        ShowError(tr("Export as Ambrelled PDF Error"),
                  tr("Could not read data from file") + ": " + GQStringSupport::ToQString(registryFile));
    QStringList missing;
    for (ZARidizoTools::PluginTrovelor const& trovelor : trovelors) {
        QString const name = GQStringSupport::ToQString(trovelor.name);
        if (trovelor.pdfSettingsName.IsEmpty()) {
            // A damaged record may have no name: its key still tells the user which one it is.
            missing << (name.isEmpty() ? tr("the registry record %1").arg(GQStringSupport::ToQString(trovelor.key))
                                       : name);
            continue;
        }
        mPackageList->addItem(QIcon(), GQStringSupport::ToQString(trovelor.pdfSettingsName), name);
        mListed.push_back(trovelor);
        if (trovelor.hasGUID)
            mPackageList->setItemData(mPackageList->count() - 1, GQStringSupport::ToQString(trovelor.guid), cGUIDRole);
    }
    if (!missing.isEmpty())
        ShowError(tr("Export as Ambrelled PDF Error"), tr("PDF settings are missing for ") + missing.join(", ") +
                                                               tr(". Launch the Trovelor manually and try again."));
}

// An empty list leaves nothing to choose or remove: its message takes the list's place, the rows
// kept for Options and the file-package box close, and the keyboard starts on Cancel.
void GCSPUSaveAsAmbrelledPDFDialog::ShowListState() {
    bool const empty = mPackageList->count() == 0;
    mPackageList->setVisible(!empty);
    mStatus->setVisible(empty);
    if (auto* hint = findChild<QLabel*>("removeHint"))
        hint->setVisible(!empty);
    QList<QWidget*> optionals{mOptions};
    if (IsAvailable(GCPTFeatureConfiguration::cFeatureIncludeFilePackage))
        optionals << mIncludePackage;
    for (QWidget* optional : optionals) {
        QSizePolicy policy = optional->sizePolicy();
        policy.setRetainSizeWhenHidden(!empty);
        optional->setSizePolicy(policy);
    }
    QWidget* first = mPackageList;
    if (empty && mButtons != nullptr && mButtons->button(QDialogButtonBox::Cancel) != nullptr)
        first = mButtons->button(QDialogButtonBox::Cancel);
    bool const hadFocus = focusProxy() != nullptr && focusProxy()->hasFocus();
    setFocusProxy(first);
    if (hadFocus || (isVisible() && focusWidget() == nullptr))
        first->setFocus(Qt::OtherFocusReason);
}

void GCSPUSaveAsAmbrelledPDFDialog::SelectRemembered() {
    GString last;
    GQUISlotGuard::Run([&last] { GCPTPluginPrefTool::GetLastUsedPDFSetting(last); });
    int const index = mPackageList->findData(GQStringSupport::ToQString(last), Qt::UserRole, Qt::MatchExactly);
    mPackageList->setCurrentIndex(index >= 0 ? index : 0);
}

void GCSPUSaveAsAmbrelledPDFDialog::OnPDFSettingsSelectionChanged(int index) {
    QSignalBlocker const blocker(mIncludePackage);
    GQUISlotGuard::Run([this, index] { ShowSelection(index); });
}

void GCSPUSaveAsAmbrelledPDFDialog::ShowSelection(int index) {
    if (index < 0 || index >= mPackageList->count()) {
        mOptions->hide();
        mIncludePackage->hide();
        mIncludePackage->setChecked(false);
        GCPTPluginPrefTool::SetLastUsedPDFSetting(GString());
        return;
    }
    QString const name = mPackageList->itemData(index, Qt::UserRole).toString();
    GString const trovelor = GQStringSupport::ToGString(name);
    GCPTPluginPrefTool::SetLastUsedPDFSetting(trovelor);
    mTool.SetPrinterName(trovelor);

    GGPCPluginCSSettings const* settings = mTool.GetPluginSettings();
    bool const userSettings = settings != nullptr && settings->IsUserSettingEnabled();
    bool const packageIncluded = settings != nullptr && settings->IsFilePackageIncluded();
    mOptions->setVisible(userSettings);
    if (userSettings)
        mAdjustments->LoadSettings(*settings);
    if (!IsAvailable(GCPTFeatureConfiguration::cFeatureIncludeFilePackage))
        return;
    mIncludePackage->setVisible(userSettings);
    mIncludePackage->setChecked(packageIncluded);
    GString guid;
    if (!userSettings || !GUIDAt(index, guid))
        return;
    if (GCPTPluginPrefTool::HasIncludeFilePackageValue(guid))
        mIncludePackage->setChecked(GCPTPluginPrefTool::GetIncludeFilePackageValue(guid));
    else
        GCPTPluginPrefTool::SetIncludeFilePackageValue(guid, packageIncluded);
}

void GCSPUSaveAsAmbrelledPDFDialog::OnIncludeFilePackageToggled(bool on) {
    GQUISlotGuard::Run([this, on] {
        GString guid;
        if (GUIDAt(mPackageList->currentIndex(), guid))
            GCPTPluginPrefTool::SetIncludeFilePackageValue(guid, on);
    });
}

void GCSPUSaveAsAmbrelledPDFDialog::OnRadioGroupClicked(int id) {
    mRangeText->setEnabled(id == 1);
    UpdateOkButton();
}

void GCSPUSaveAsAmbrelledPDFDialog::OnExit() {
    GQUISlotGuard::Run([] { GCPTPluginPrefTool::UpdatePDFSettingsInPreferences(); });
}

void GCSPUSaveAsAmbrelledPDFDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Alt)
        SetRemoveMode(1);
    GQUIWindow::keyPressEvent(event);
}

// Every key event of the application passes here first; Alt on its way to one of this dialog's
// widgets sets the remove mode, and the event goes on to that widget untouched. Taking the focus
// to see Alt would send the next keys of a field to the dialog instead.
bool GCSPUSaveAsAmbrelledPDFDialog::eventFilter(QObject* watched, QEvent* event) {
    QEvent::Type const type = event->type();
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && watched->isWidgetType() &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Alt && static_cast<QWidget*>(watched)->window() == this) {
        int const mode = type == QEvent::KeyPress ? 1 : 0;
        if (mode != mRemoveMode)
            SetRemoveMode(mode);
    }
    return GQUIWindow::eventFilter(watched, event);
}

// The focus starts on the list, drawn as keyboard focus, so a key pressed at once only moves
// in the list: nothing that is saved at once (the file-package box) takes the first key.
void GCSPUSaveAsAmbrelledPDFDialog::showEvent(QShowEvent* event) {
    FitNamesToScreen();
    FitToScreen();
    GQUIWindow::showEvent(event);
    setAttribute(Qt::WA_KeyboardFocusChange);
    if (QWidget* first = focusProxy())
        first->setFocus(Qt::ActiveWindowFocusReason);
    KeepOnScreen();
}

void GCSPUSaveAsAmbrelledPDFDialog::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Alt)
        SetRemoveMode(0);
    GQUIWindow::keyReleaseEvent(event);
}

// The Alt release may go to another window; a stale "Remove" must not outlive the focus.
bool GCSPUSaveAsAmbrelledPDFDialog::event(QEvent* event) {
    if (event->type() == QEvent::WindowDeactivate)
        SetRemoveMode(0);
    bool const handled = GQUIWindow::event(event);
    // Opening Options grows the dialog downwards, perhaps past the screen's edge.
    if (event->type() == QEvent::Resize)
        KeepOnScreen();
    return handled;
}

void GCSPUSaveAsAmbrelledPDFDialog::hideEvent(QHideEvent* event) {
    SetRemoveMode(0);
    GQUIWindow::hideEvent(event);
}

void GCSPUSaveAsAmbrelledPDFDialog::SetRemoveMode(int mode) {
    mRemoveMode = mode;
    if (QPushButton* ok = OkButton())
        ok->setText(mode == 1 ? tr("Remove") : tr("OK"));
    UpdateOkButton();
}

// Alt is read from the keyboard now, not from remembered key events, which can be lost.
void GCSPUSaveAsAmbrelledPDFDialog::OkOrRemoveClicked() {
    bool const remove = (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier) != 0;
    SetRemoveMode(remove ? 1 : 0);
    if (remove) {
        DoRemove();
        return;
    }
    if (mPackageList->currentIndex() < 0 || !IsPageChoiceComplete())
        return;
    // Checked while the dialog is still open, so that the user can mend the value.
    bool withinBounds = false;
    GQUISlotGuard::Run([this, &withinBounds] { withinBounds = FillAdjustments(); });
    if (!withinBounds)
        return;
    accept();
    GQUISlotGuard::Run([this] { DoSaveAs(); });
}

int GCSPUSaveAsAmbrelledPDFDialog::DoSaveAs() {
    if (mPageRange->isChecked())
        mTool.SetPageRange(GQStringSupport::ToGString(mRangeText->text()));
    if (!FillAdjustments())
        return -1;
    return mTool.ExportToPDF();
}

// The request's settings as the export will hand them to the host; false, with the reason shown,
// when one lies beyond the host's bounds (the host would drop it and export without it).
bool GCSPUSaveAsAmbrelledPDFDialog::FillAdjustments() {
    GGPCPluginCSSettings* settings = mTool.GetPluginSettings();
    if (settings == nullptr)
        return true;
    if (settings->IsUserSettingEnabled())
        mAdjustments->GetSettings(*settings);
    settings->IncludeFilePackage(mIncludePackage->isChecked());
    GCPTFeatureConfiguration const* features = mTool.GetFeatureConfiguration();
    GCPTAdjustmentLimits const limits = features != nullptr ? features->GetAdjustmentLimits() : GCPTAdjustmentLimits();
    GCPTAdjustmentLimits::Adjustment const beyond = limits.FindOutOfBounds(*settings);
    if (beyond == GCPTAdjustmentLimits::cNone)
        return true;
    ShowOutOfBounds(beyond, limits);
    return false;
}

void GCSPUSaveAsAmbrelledPDFDialog::ShowOutOfBounds(GCPTAdjustmentLimits::Adjustment beyond,
                                                    GCPTAdjustmentLimits const& limits) {
    // In the unit the length fields show; the weights are in points in every unit.
    auto const length = [](double points) {
        return GQStringSupport::ToQString(
                GUnitSupport::FormatValueWithUnit(points, GQUIUnitSpinBox::DecimalsForDefaultUnit()));
    };
    QString message;
    char const* field = nullptr;
    switch (beyond) {
    case GCPTAdjustmentLimits::cBleed:
        message = tr("The bleed must be from %1 to %2.").arg(length(0), length(limits.GetMaximumBleed()));
        field = "bleedAmount";
        break;
    case GCPTAdjustmentLimits::cMarkOffset:
        message = tr("The offset of the printer's marks must be from %1 to %2.")
                          .arg(length(0), length(limits.GetMaximumMarkOffset()));
        field = "offsetAmount";
        break;
    default:
        message = tr("The weight of the printer's marks must be above 0 pt and at most %1 pt.")
                          .arg(limits.GetMaximumMarkWeight());
        field = "weightCombo";
        break;
    }
    ShowError(tr("Export as Ambrelled PDF Error"), message);
    // A package without adjustments shows no field to mend.
    if (!mOptions->isVisible())
        return;
    mOptions->SetExpandState(true);
    auto* widget = mAdjustments->findChild<QWidget*>(field);
    if (widget != nullptr && widget->isEnabled())
        widget->setFocus(Qt::OtherFocusReason);
}

void GCSPUSaveAsAmbrelledPDFDialog::DoRemove() {
    QString const name = SelectedTrovelor();
    if (name.isEmpty())
        return;
    bool removed = false;
    try {
        removed = ZARidizoTools::DeletePluginTrovelor(GQStringSupport::ToGString(name));
    } catch (...) {
        removed = false;
    }
    if (!removed) {
        GQUISlotGuard::Run(
                [] { ShowError(tr("Export as Ambrelled PDF error"), tr("Unable to remove selected PDF setting.")); });
        return;
    }
    UpdatePDFSettingsList();
}

void GCSPUSaveAsAmbrelledPDFDialog::ShowCopyrights() {
    GQUISlotGuard::Run([this] {
        if (mLegalNotices.isNull())
            mLegalNotices = new CopyrightDialog(this);
        mLegalNotices->show();
        mLegalNotices->activateWindow();
        mLegalNotices->raise();
        mLegalNotices->exec();
    });
}

void GCSPUSaveAsAmbrelledPDFDialog::UpdateOkButton() {
    if (QPushButton* ok = OkButton())
        ok->setEnabled(mPackageList->count() > 0 && (mRemoveMode == 1 || IsPageChoiceComplete()));
}

bool GCSPUSaveAsAmbrelledPDFDialog::IsPageChoiceComplete() const {
    return !mPageRange->isChecked() || mRangeText->hasAcceptableInput();
}

// No GUID, or an empty one, names no preference group.
bool GCSPUSaveAsAmbrelledPDFDialog::GUIDAt(int index, GString& guid) const {
    QString const text = index < 0 ? QString() : mPackageList->itemData(index, cGUIDRole).toString();
    guid = GQStringSupport::ToGString(text);
    return !text.isEmpty();
}

QString GCSPUSaveAsAmbrelledPDFDialog::SelectedTrovelor() const {
    int const index = mPackageList->currentIndex();
    return index < 0 ? QString() : mPackageList->itemData(index, Qt::UserRole).toString();
}

QPushButton* GCSPUSaveAsAmbrelledPDFDialog::OkButton() const {
    return mButtons != nullptr ? mButtons->button(QDialogButtonBox::Ok) : nullptr;
}
