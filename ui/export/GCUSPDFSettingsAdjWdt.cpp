/*
 * Builds the panel of PDF adjustments and keeps its controls consistent: one grid of check boxes,
 * a weight combo and two unit length fields, wired so that the bleed boxes enable or disable the
 * bleed field and "All Printer's Marks" follows the five mark boxes. LoadSettings fills the
 * controls from a settings object with mLoading set and the panel's own signals blocked, then
 * replays the enable and tristate handlers. GetSettings reads the controls back into a settings
 * object. The field's value right after a load (mLoadedBleed) and whether it was typed in
 * (mBleedEdited) decide in KeepsStoredBleeds whether the four stored bleeds are kept or all take
 * the field's value.
 */
#include "ui/export/GCUSPDFSettingsAdjWdt.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "plugin/qtstrings/GBQCStringSupport.h"
#include "plugin/settings/GGPCPluginCSSettings.h"
#include "ui/widgets/GQUIUnitSpinBox.h"

namespace {

// The weight texts are the same in every language.
char const* const cWeight_0_125Pt = "0.125 pt";
char const* const cWeight_0_25Pt = "0.25 pt";
char const* const cWeight_0_50Pt = "0.50 pt";

// Floor, in pixels, for a length field's maximum width; NamedLengthField widens it when the font
// needs more.
constexpr int cFieldWidth = 80;
// The frame and padding around a length field's text.
constexpr int cFieldMargins = 16;

// A length of a package is never negative; damaged values count as none.
double SoundLength(double value) { return std::isfinite(value) && value > 0.0 ? value : 0.0; }

// Unlike SoundLength, which repairs a value, this only tests it: finite and at least 0, with 0
// itself sound. A NaN or negative side makes ShowStoredBleeds drop its tip and KeepsStoredBleeds
// fail, so all four sides then take the field's value.
bool IsSoundLength(double value) { return std::isfinite(value) && value >= 0.0; }

// A zero-height spacer that holds at least width pixels in its grid column.
QSpacerItem* WidthSpacer(int width) { return new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum); }

// Each box gets an object name so tests and scripts can find it, and its tip passes through
// FormatToolTip.
QCheckBox* NamedCheckBox(QString const& text, QString const& tip, char const* name) {
    auto* box = new QCheckBox(text);
    box->setToolTip(GBQCStringSupport::FormatToolTip(tip));
    box->setObjectName(name);
    return box;
}

GQUIUnitSpinBox* NamedLengthField(char const* name) {
    auto* field = new GQUIUnitSpinBox;
    field->setObjectName(name);
    // At least the widest length it shows with its unit, in the font it is drawn with: a font
    // larger than the 80 px were made for must not cut the unit off.
    int const text = field->fontMetrics().horizontalAdvance(QStringLiteral("8888.8888 mm"));
    // Example: if the sample text is 100 px wide, the maximum becomes max(80, 100 + 16) = 116 px;
    // at 60 px it stays 80.
    field->setMaximumWidth(std::max(cFieldWidth, text + cFieldMargins));
    // Bleeds and mark offsets are never negative: a typed negative length stops at 0.
    field->setMinimum(0.0);
    return field;
}

// The panel's grid: an indent, the three columns of mark boxes, a gap, the labels and fields of
// the marks' weight and offset, and a filler that keeps the rest to the left.
enum Column { cIndent, cMarks1, cMarks2, cMarks3, cGap, cLabels, cFields, cFiller };
// Indent of the mark boxes under the All box. The spacer in cIndent is this minus cColumnSpacing,
// since the grid adds the column spacing itself: 20 + 10 = 30 px.
constexpr int cIndentWidth = 30;
// Likewise the gap before the labels: a 30 px spacer plus 10 px spacing gives 40 px.
constexpr int cGapWidth = 40;
constexpr int cColumnSpacing = 10;
constexpr int cRowSpacing = 4;
// Between a box and the field it names.
constexpr int cFieldSpacing = 6;

}  // namespace

// NaN compares unequal to every value, so before the first load KeepsStoredBleeds is false and
// GetSettings writes the field's value to all four sides.
GCUSPDFSettingsAdjWdt::GCUSPDFSettingsAdjWdt(QWidget* parent)
    : QWidget(parent),
      mLoadedBleed(std::numeric_limits<double>::quiet_NaN()) {
    SetupUi();
}

GCUSPDFSettingsAdjWdt::~GCUSPDFSettingsAdjWdt() = default;

QString GCUSPDFSettingsAdjWdt::GetTitle() { return tr("Options"); }

void GCUSPDFSettingsAdjWdt::SetupUi() {
    QString const marksTip = tr("Select marks to be included in the final PDF.");
    mBleed = NamedCheckBox(tr("Bleed:"), tr("Check this option and enter the bleed amount."), "bleedCheck");
    mBleedAmount = NamedLengthField("bleedAmount");
    mUseDocBleed = NamedCheckBox(tr("Use Document Bleed Settings"),
                                 tr("Check this option to use the bleed amounts defined within the original document"),
                                 "useDocBleedCheck");
    mIncludeSlug = NamedCheckBox(tr("Include Slug Area (For Bleed)"),
                                 tr("Check this option to include a slug area in the bleed."), "includeSlugCheck");
    mPrintSpreads = NamedCheckBox(tr("Print Spreads"), tr("Check this to print spreads from an InDesign document."),
                                  "printSpreadsCheck");
    mAllMarks = NamedCheckBox(tr("All Printer's Marks"), marksTip, "allMarksCheck");
    QString const weightTip = tr("Enter the line weight amount for crop and bleed mark lines.");
    mWeightLabel = new QLabel(tr("Weight:"));
    mWeightLabel->setObjectName("mWeightLabel");
    mWeightLabel->setToolTip(weightTip);
    mWeight = new QComboBox;
    mWeight->setObjectName("weightCombo");
    mWeight->setToolTip(weightTip);
    // Each item carries the settings' weight constant as data. LoadSettings finds the item with
    // findData and GetSettings stores currentData, so the shown text never reaches the settings.
    mWeight->addItem(cWeight_0_125Pt, GGPCPluginCSSettings::cMarkWeightType0125);
    mWeight->addItem(cWeight_0_25Pt, GGPCPluginCSSettings::cMarkWeightType025);
    mWeight->addItem(cWeight_0_50Pt, GGPCPluginCSSettings::cMarkWeightType050);
    // A fresh panel shows what a package without adjustments means.
    mWeight->setCurrentIndex(mWeight->findData(GGPCPluginCSSettings::cMarkWeightType025));
    mOffset = NamedLengthField("offsetAmount");
    mOffset->setToolTip(tr("Marks are offset from the page by this value."));
    mColorBars = NamedCheckBox(tr("Color Bars"), marksTip, "colorBarsCheck");
    mPageInfo = NamedCheckBox(tr("Page Information"), marksTip, "pageInfoCheck");
    mCrop = NamedCheckBox(tr("Crop"), marksTip, "cropMarksCheck");
    mBleedMark = NamedCheckBox(tr("Bleed"), marksTip, "bleedMarksCheck");
    mRegistration = NamedCheckBox(tr("Registration"), marksTip, "registrationMarksCheck");

    // No margins, so the grid lines up with whatever frame holds the panel; the stretch keeps the
    // grid at the top when the panel is taller than it.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(CreateGrid());
    layout->addStretch();

    // Signals are connected first; then the three handlers are run once by hand, so the enabled
    // states match the unchecked boxes from the start. With Bleed unchecked, both the
    // document-bleed box and the bleed field start disabled.
    ConnectSignals();
    QList<QWidget*> const chain = FocusOrder();
    // Links each control to the next, so the 13 controls of FocusOrder make 12 links.
    for (int i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
    OnBleedValueChecked(mBleed->checkState());
    OnUseDocSettingsChecked(mUseDocBleed->checkState());
    OnPrinterMarksChecked(mAllMarks->checkState());
}

// One grid for the whole panel, so that each group's boxes share a column in every language, and
// every row is as tall as a field with the same gap below it: a box beside a field and a box
// alone lie on the same pitch. A hidden control's row takes no room.
QLayout* GCUSPDFSettingsAdjWdt::CreateGrid() {
    auto* offsetLabel = new QLabel(tr("Offset:"));
    offsetLabel->setObjectName("offsetLabel");
    offsetLabel->setToolTip(tr("Marks are offset from the page by this value."));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(cColumnSpacing);
    grid->setVerticalSpacing(cRowSpacing);
    // Spans cFiller columns, from cIndent through cFields, so it is not indented like the mark
    // boxes below it.
    grid->addWidget(mAllMarks, 0, cIndent, 1, cFiller);
    grid->addItem(WidthSpacer(cIndentWidth - cColumnSpacing), 1, cIndent);
    grid->addWidget(mCrop, 1, cMarks1);
    grid->addWidget(mBleedMark, 1, cMarks2);
    grid->addWidget(mRegistration, 1, cMarks3);
    grid->addItem(WidthSpacer(cGapWidth - cColumnSpacing), 1, cGap);
    grid->addWidget(mWeightLabel, 1, cLabels, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(mWeight, 1, cFields);
    grid->addWidget(mColorBars, 2, cMarks1);
    grid->addWidget(mPageInfo, 2, cMarks2);
    grid->addWidget(offsetLabel, 2, cLabels, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(mOffset, 2, cFields);

    // A nested row keeps the bleed field cFieldSpacing from its box whatever width the grid gives
    // the mark columns; the stretch keeps both to the left.
    auto* bleedRow = new QHBoxLayout;
    bleedRow->setContentsMargins(0, 0, 0, 0);
    bleedRow->setSpacing(cFieldSpacing);
    bleedRow->addWidget(mBleed);
    bleedRow->addWidget(mBleedAmount);
    bleedRow->addStretch();
    grid->addLayout(bleedRow, 3, cIndent, 1, cFiller);
    // Starts in cMarks1 and spans cFiller - cMarks1 = 6 columns, so it is indented like the mark
    // boxes and ends where the other full rows end.
    grid->addWidget(mUseDocBleed, 4, cMarks1, 1, cFiller - cMarks1);
    grid->addWidget(mIncludeSlug, 5, cIndent, 1, cFiller);
    grid->addWidget(mPrintSpreads, 6, cIndent, 1, cFiller);
    // The only expanding item, in the last column, takes all spare width so the other columns keep
    // their natural widths.
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, cFiller);

    // Row pitch is the tallest field's size hint. Example: with field hints of 22, 24 and 24 px
    // and a box hint of 18 px, every box gets a minimum height of 24 px.
    int row = 0;
    // The explicit type is needed because the list mixes a QComboBox pointer with two
    // GQUIUnitSpinBox pointers, which a braced list alone could not deduce.
    for (QWidget* field : std::initializer_list<QWidget*>{mWeight, mOffset, mBleedAmount})
        row = std::max(row, field->sizeHint().height());
    for (QCheckBox* box : {mAllMarks, mCrop, mBleedMark, mRegistration, mColorBars, mPageInfo, mBleed, mUseDocBleed,
                           mIncludeSlug, mPrintSpreads})
        box->setMinimumHeight(std::max(row, box->sizeHint().height()));
    return grid;
}

void GCUSPDFSettingsAdjWdt::ConnectSignals() {
    connect(mBleed, &QCheckBox::stateChanged, this, &GCUSPDFSettingsAdjWdt::OnBleedValueChecked);
    connect(mUseDocBleed, &QCheckBox::stateChanged, this, &GCUSPDFSettingsAdjWdt::OnUseDocSettingsChecked);
    // ValueChanged reports every change of the value. The textEdited connection below fires only
    // for typing, not for setValue, and that is what tells a typed bleed from a loaded one. If the
    // spin box has no QLineEdit child, typing never marks the bleed edited.
    connect(mBleedAmount, &GQUIUnitSpinBox::ValueChanged, this, &GCUSPDFSettingsAdjWdt::DataChanged);
    if (auto* edit = mBleedAmount->findChild<QLineEdit*>())
        connect(edit, &QLineEdit::textEdited, this, [this] { OnBleedEdited(); });
    connect(mIncludeSlug, &QCheckBox::stateChanged, this, &GCUSPDFSettingsAdjWdt::DataChanged);
    connect(mAllMarks, &QCheckBox::stateChanged, this, &GCUSPDFSettingsAdjWdt::OnPrinterMarksChecked);
    for (QCheckBox* mark : {mColorBars, mPageInfo, mCrop, mBleedMark, mRegistration})
        connect(mark, &QCheckBox::stateChanged, this, &GCUSPDFSettingsAdjWdt::OnPrinterMarkItemChecked);
    // QOverload picks the int form of the overloaded currentIndexChanged signal.
    connect(mWeight, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &GCUSPDFSettingsAdjWdt::DataChanged);
    connect(mOffset, &GQUIUnitSpinBox::ValueChanged, this, &GCUSPDFSettingsAdjWdt::DataChanged);
    connect(mPrintSpreads, &QCheckBox::stateChanged, this, &GCUSPDFSettingsAdjWdt::DataChanged);
}

QList<QWidget*> GCUSPDFSettingsAdjWdt::FocusOrder() const {
    return {mAllMarks, mCrop,  mBleedMark,   mRegistration, mWeight,      mColorBars,   mPageInfo,
            mOffset,   mBleed, mBleedAmount, mUseDocBleed,  mIncludeSlug, mPrintSpreads};
}

void GCUSPDFSettingsAdjWdt::ShowPrintSpreads(bool show) { mPrintSpreads->setVisible(show); }

void GCUSPDFSettingsAdjWdt::ShowIncludeSlugArea(bool show) { mIncludeSlug->setVisible(show); }

// The flag is kept apart from the box's visibility, and BleedMarkCounts reads it whenever the All
// box is settled.
void GCUSPDFSettingsAdjWdt::ShowBleedMarks(bool show) {
    mBleedMarkShown = show;
    mBleedMark->setVisible(show);
}

void GCUSPDFSettingsAdjWdt::ShowTrimMarkWeight(bool show) {
    mWeightLabel->setVisible(show);
    mWeight->setVisible(show);
}

// The bleed field is enabled only while Bleed is checked and the document bleed is not in use.
// Unchecking Bleed disables the document-bleed box but keeps its check.
void GCUSPDFSettingsAdjWdt::OnBleedValueChecked(int state) {
    mUseDocBleed->setEnabled(state == Qt::Checked);
    mBleedAmount->setEnabled(state == Qt::Checked && !mUseDocBleed->isChecked());
    Q_EMIT DataChanged();
}

void GCUSPDFSettingsAdjWdt::OnUseDocSettingsChecked(int state) {
    mBleedAmount->setEnabled(state != Qt::Checked && mBleed->isChecked());
    Q_EMIT DataChanged();
}

// Each setChecked that changes a box fires OnPrinterMarkItemChecked through stateChanged, which
// settles the All box as the boxes flip. A hidden bleed-mark box keeps its state. With tristate
// turned off afterwards, a click on the All box toggles between checked and unchecked only.
void GCUSPDFSettingsAdjWdt::OnPrinterMarksChecked(int state) {
    bool const on = state == Qt::Checked;
    mColorBars->setChecked(on);
    mPageInfo->setChecked(on);
    mCrop->setChecked(on);
    if (BleedMarkCounts())
        mBleedMark->setChecked(on);
    mRegistration->setChecked(on);
    mAllMarks->setTristate(false);
    Q_EMIT DataChanged();
}

void GCUSPDFSettingsAdjWdt::OnPrinterMarkItemChecked(int state) {
    // Without the blocker, setting the All box's state here would fire OnPrinterMarksChecked and
    // overwrite every mark box.
    QSignalBlocker const block(mAllMarks);
    bool const allOn = mAllMarks->checkState() != Qt::Unchecked;
    // A box moving against the All box's state makes it partly checked. Example: all five on, then
    // Crop unchecked: state is Unchecked and allOn is true, so the All box turns partial. It stays
    // partial, since neither all four nor none of the four are on.
    if ((state == Qt::Unchecked && allOn) || (state == Qt::Checked && !allOn)) {
        mAllMarks->setTristate(true);
        mAllMarks->setCheckState(Qt::PartiallyChecked);
    }
    bool const fourOn =
            mColorBars->isChecked() && mPageInfo->isChecked() && mCrop->isChecked() && mRegistration->isChecked();
    bool const fourOff =
            !mColorBars->isChecked() && !mPageInfo->isChecked() && !mCrop->isChecked() && !mRegistration->isChecked();
    // The bleed-mark box counts only while BleedMarkCounts is true; when it is hidden, the other
    // four alone decide checked or unchecked.
    if (fourOn && (mBleedMark->isChecked() || !BleedMarkCounts())) {
        mAllMarks->setTristate(false);
        mAllMarks->setCheckState(Qt::Checked);
    } else if (fourOff && (!mBleedMark->isChecked() || !BleedMarkCounts())) {
        mAllMarks->setTristate(false);
        mAllMarks->setCheckState(Qt::Unchecked);
    }
    Q_EMIT DataChanged();
}

// Sets the enabled states directly to match the choice. Any other value, cBleedChoiceNotSet
// included, unchecks Bleed but leaves the document-bleed box's check as it was.
void GCUSPDFSettingsAdjWdt::LoadBleedChoice(int choice) {
    switch (choice) {
    case GGPCPluginCSSettings::cBleedChoiceUseGivenValue:
        mBleed->setChecked(true);
        mBleedAmount->setEnabled(true);
        mUseDocBleed->setEnabled(false);
        mUseDocBleed->setChecked(false);
        break;
    case GGPCPluginCSSettings::cBleedChoiceUseDocSettings:
        mBleed->setChecked(true);
        mBleedAmount->setEnabled(false);
        mUseDocBleed->setEnabled(true);
        mUseDocBleed->setChecked(true);
        break;
    default:
        mBleed->setChecked(false);
        mBleedAmount->setEnabled(false);
        mUseDocBleed->setEnabled(false);
        break;
    }
}

// The previous mLoading and signal-block states are saved and restored, so a load nested in
// another keeps the outer one's guards.
void GCUSPDFSettingsAdjWdt::LoadSettings(GGPCPluginCSSettings const& settings) {
    bool const wasLoading = mLoading;
    mLoading = true;
    // This blocks only the panel's own DataChanged. During the load, the boxes' stateChanged
    // signals still reach the handlers connected in ConnectSignals, and the DataChanged those
    // handlers emit goes nowhere.
    bool const wasBlocked = blockSignals(true);
    LoadBleedChoice(settings.GetBleedChoice());
    // Only the top bleed seeds the field. mLoadedBleed is read back from the field after setValue,
    // so KeepsStoredBleeds compares the field against its own value, not the raw stored one.
    mBleedAmount->setValue(mBleedAmount->ShownValue(SoundLength(settings.GetBleedTopValue())));
    mLoadedBleed = mBleedAmount->value();
    mBleedEdited = false;
    ShowStoredBleeds(settings);
    mIncludeSlug->setChecked(settings.IsSlugAreaIncluded());
    mPrintSpreads->setChecked(settings.IsPrintSpreadsAllowed());
    // The All box is set before the mark boxes; each mark box that changes then runs
    // OnPrinterMarkItemChecked through its signal.
    mAllMarks->setChecked(settings.IsPrinterMarksAllowed());
    mCrop->setChecked(settings.IsMarkTrimAllowed());
    mBleedMark->setChecked(settings.IsMarkBleedAllowed());
    mRegistration->setChecked(settings.IsMarkPrnRegistrationAllowed());
    mColorBars->setChecked(settings.IsMarkColorBarsAllowed());
    mPageInfo->setChecked(settings.IsMarkPageInfoAllowed());
    mWeight->setCurrentIndex(mWeight->findData(settings.GetMarkWeight()));
    mOffset->setValue(mOffset->ShownValue(SoundLength(settings.GetMarkOffset())));
    // setChecked emits stateChanged only on a change, so boxes already in their loaded state never
    // ran the handler; this loop replays it for each. A hidden bleed-mark box is skipped, or an
    // unchecked one would turn a checked All box partial.
    for (QCheckBox* mark : {mColorBars, mPageInfo, mCrop, mBleedMark, mRegistration})
        if (mark != mBleedMark || BleedMarkCounts())
            OnPrinterMarkItemChecked(mark->checkState());
    // Run again because a Bleed or document-bleed box that did not change fired nothing, leaving
    // the enabled states as LoadBleedChoice set them.
    OnBleedValueChecked(mBleed->checkState());
    OnUseDocSettingsChecked(mUseDocBleed->checkState());
    blockSignals(wasBlocked);
    mLoading = wasLoading;
}

// The field shows one bleed; when the package's four differ, its tool tip names them, since they
// are what the export uses until the field is edited.
void GCUSPDFSettingsAdjWdt::ShowStoredBleeds(GGPCPluginCSSettings const& settings) {
    // The order top, bottom, inside, outside matches the tip's placeholders %1 to %4.
    double const sides[] = {settings.GetBleedTopValue(), settings.GetBleedBottomValue(), settings.GetBleedInsideValue(),
                            settings.GetBleedOutsideValue()};
    bool differ = false;
    for (double side : sides) {
        // Any unsound side means the field's value will replace all four, so no tip is shown.
        if (!IsSoundLength(side)) {
            mBleedAmount->setToolTip(QString());
            return;
        }
        // Example: sides of 3, 3, 5 and 3 mm make differ true at the third side; four equal sides
        // leave it false and clear the tip.
        differ = differ || side != sides[0];
    }
    if (!differ) {
        mBleedAmount->setToolTip(QString());
        return;
    }
    QString const tip = tr("The package's bleeds differ: top %1, bottom %2, inside %3, outside %4. They are kept "
                           "unless you change this value.")
                                .arg(mBleedAmount->textFromValue(sides[0]), mBleedAmount->textFromValue(sides[1]),
                                     mBleedAmount->textFromValue(sides[2]), mBleedAmount->textFromValue(sides[3]));
    mBleedAmount->setToolTip(GBQCStringSupport::FormatToolTip(tip));
}

// Typing in the field, even the value it shows, makes it the bleed of all four sides.
void GCUSPDFSettingsAdjWdt::OnBleedEdited() {
    // A load sets the field through setValue, which does not count as typing.
    if (mLoading)
        return;
    mBleedEdited = true;
    mBleedAmount->setToolTip(QString());
}

// Typing in the field, or any change of its value since the load such as a step with the arrows,
// makes this false. The four sides are read from the settings passed in, so GetSettings keeps only
// values that object already holds. Example: loaded at 3 mm and stepped to 4 mm, 4 != 3, so 4 mm
// goes to all four sides.
bool GCUSPDFSettingsAdjWdt::KeepsStoredBleeds(GGPCPluginCSSettings const& settings) const {
    return !mBleedEdited && mBleedAmount->value() == mLoadedBleed && IsSoundLength(settings.GetBleedTopValue()) &&
           IsSoundLength(settings.GetBleedBottomValue()) && IsSoundLength(settings.GetBleedInsideValue()) &&
           IsSoundLength(settings.GetBleedOutsideValue());
}

void GCUSPDFSettingsAdjWdt::GetSettings(GGPCPluginCSSettings& settings) const {
    // Nothing is written while the controls are only half loaded.
    if (mLoading)
        return;
    // With Bleed unchecked the choice is cBleedChoiceNotSet, whatever the document-bleed box
    // shows.
    int choice = GGPCPluginCSSettings::cBleedChoiceNotSet;
    if (mBleed->isChecked())
        choice = mUseDocBleed->isChecked() ? GGPCPluginCSSettings::cBleedChoiceUseDocSettings
                                           : GGPCPluginCSSettings::cBleedChoiceUseGivenValue;
    settings.SetBleedChoice(choice);
    if (KeepsStoredBleeds(settings)) {
        // As the field's tool tip shows them: what is checked and handed on is what was shown.
        settings.SetBleedTopValue(mBleedAmount->ShownValue(settings.GetBleedTopValue()));
        settings.SetBleedBottomValue(mBleedAmount->ShownValue(settings.GetBleedBottomValue()));
        settings.SetBleedInsideValue(mBleedAmount->ShownValue(settings.GetBleedInsideValue()));
        settings.SetBleedOutsideValue(mBleedAmount->ShownValue(settings.GetBleedOutsideValue()));
    } else {
        double const bleed = mBleedAmount->value();
        settings.SetBleedTopValue(bleed);
        settings.SetBleedBottomValue(bleed);
        settings.SetBleedInsideValue(bleed);
        settings.SetBleedOutsideValue(bleed);
    }
    settings.SetIncludeSlugArea(mIncludeSlug->isChecked());
    settings.SetPrintSpreadsAllow(mPrintSpreads->isChecked());
    // A partly checked All box still writes printer marks as allowed.
    settings.SetPrinterMarkAllow(mAllMarks->checkState() != Qt::Unchecked);
    settings.SetMarkTrimAllow(mCrop->isChecked());
    settings.SetMarkColorBarsAllow(mColorBars->isChecked());
    settings.SetMarkPageInfoAllow(mPageInfo->isChecked());
    // Written even while the bleed-mark box is hidden, with the state it last had.
    settings.SetMarkBleedAllow(mBleedMark->isChecked());
    settings.SetMarkPrnRegistrationAllow(mRegistration->isChecked());
    settings.SetMarkWeight(mWeight->currentData().toInt());
    settings.SetMarkOffset(mOffset->value());
}

// Compares against what a fresh panel shows: any checked Bleed, slug, spreads or All box, an
// offset above 0, or a weight other than 0.25 pt. The bleed amount and the single mark boxes are
// not compared.
bool GCUSPDFSettingsAdjWdt::IsDefaultPluginSettingsChanged() const {
    return mPrintSpreads->isChecked() || mAllMarks->isChecked() || mIncludeSlug->isChecked() || mBleed->isChecked() ||
           mOffset->value() > 0.0 ||
           mWeight->currentData() != QVariant(static_cast<int>(GGPCPluginCSSettings::cMarkWeightType025));
}
