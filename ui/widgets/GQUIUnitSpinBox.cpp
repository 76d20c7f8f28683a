/*
 * Keeps a length in points and shows it as text in the default unit, using GUnitSupport formatting
 * and the validator's expression for reading text back. Typed text is evaluated to points and then
 * passed through ShownValue, so the stored value equals what the formatted text reads as. A forced
 * text replaces the formatted number until the value changes or the user edits it away. The
 * preferences signal resets the step and decimals, then re-sets the value so the text is redrawn
 * in the new unit.
 */
#include "ui/widgets/GQUIUnitSpinBox.h"

#include <QtCore/QScopeGuard>
#include <QtCore/QTimerEvent>
#include <QtWidgets/QLineEdit>

#include <cmath>

#include "core/signals/GBasicSignals.h"
#include "plugin/qtstrings/GQStringSupport.h"
#include "services/units/GUnitSupport.h"

GQUIUnitSpinBox::GQUIUnitSpinBox(QWidget* parent) : QDoubleSpinBox(parent), mValidator(this) {
    setMinimum(-cLimit);
    setMaximum(cLimit);
    setDecimals(DecimalsForDefaultUnit());
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    // Without keyboard tracking, valueChanged, and so Editing, fires only when editing finishes,
    // not on each keystroke.
    setKeyboardTracking(false);
    Subscribe(GBasicSignals::cPreferencesChanged);
    connect(this, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &GQUIUnitSpinBox::Editing);
}

GQUIUnitSpinBox::~GQUIUnitSpinBox() { UnSubscribe(GBasicSignals::cPreferencesChanged); }

int GQUIUnitSpinBox::DecimalsForDefaultUnit() {
    double const factor = GUnitSupport::GetDefaultUnitFactor();
    // A factor of 12 gives 3 decimals; a factor of 1, or one at or above the inch factor, gives 4.
    return factor > 3.0 && factor < GUnitSupport::GetFactorForUnitCode(GUnitSupport::cInches) ? 3 : 4;
}

void GQUIUnitSpinBox::EnterForcedText(QString const& text) {
    mForcedText = true;
    mForced = text;
    lineEdit()->setText(text);
}

void GQUIUnitSpinBox::forceValue(double value) {
    // setValue cannot hold NaN, so NaN is shown as forced text and the value stays as it was.
    if (std::isnan(value)) {
        EnterForcedText(QString::number(value, 'g', 6));
        return;
    }
    mForcedText = false;
    setValue(value);
}

void GQUIUnitSpinBox::forceText(QString const& text) {
    bool number = false;
    // Text that does not parse as a plain number, the empty text included, becomes forced text.
    double const value = text.toDouble(&number);
    if (number && !std::isnan(value)) {
        mForcedText = false;
        setValue(value);
        return;
    }
    EnterForcedText(text);
}

void GQUIUnitSpinBox::clear() {
    setValue(0.0);
    forceText(QString());
}

QString GQUIUnitSpinBox::textFromValue(double value) const {
    // Returning the current text keeps the forced text when Qt formats the value again.
    if (mForcedText)
        return text();
    return GQStringSupport::ToQString(GUnitSupport::FormatValueWithUnit(value, decimals()));
}

double GQUIUnitSpinBox::valueFromText(QString const& text) const {
    if (mForcedText)
        return 0.0;
    return ShownValue(mValidator.GetExpression().Evaluate(text));
}

double GQUIUnitSpinBox::ShownValue(double points) const {
    if (!std::isfinite(points))
        return points;
    // The text the box shows, read back: rounded once, in the unit shown, to the decimals shown.
    double const shown = mValidator.GetExpression().Evaluate(
            GQStringSupport::ToQString(GUnitSupport::FormatValueWithUnit(points, decimals())));
    if (!std::isfinite(shown))
        return points;
    // In points to the box's own decimals as setValue keeps them, so that the unit's conversion
    // adds no tail (152.4 mm is 432 pt, not a hair above).
    double const scale = std::pow(10.0, decimals());
    return std::round(shown * scale) / scale;
}

QValidator::State GQUIUnitSpinBox::validate(QString& input, int& pos) const {
    QValidator::State const state = mValidator.validate(input, pos);
    if (state != QValidator::Invalid && mForcedText && input != mForced)
        mForcedText = false;
    return state;
}

QAbstractSpinBox::StepEnabled GQUIUnitSpinBox::stepEnabled() const {
    if (buttonSymbols() == QAbstractSpinBox::NoButtons)
        return StepNone;
    return StepUpEnabled | StepDownEnabled;
}

void GQUIUnitSpinBox::Editing(double /*value*/) {
    // Saving and restoring the outer flag keeps a nested Editing call from clearing it early.
    auto const restore = qScopeGuard([this, saved = mEditing] { mEditing = saved; });
    mEditing = true;
    bool const wasForced = mForcedText;
    mForcedText = false;
    // The value changed behind a forced text (a plain setValue): the field shows the value again.
    if (wasForced)
        lineEdit()->setText(textFromValue(value()));
    Q_EMIT ValueChanged(value());
}

void GQUIUnitSpinBox::timerEvent(QTimerEvent* event) {
    if (mEditing) {
        event->accept();
        return;
    }
    QAbstractSpinBox::timerEvent(event);
}

void GQUIUnitSpinBox::Receive(int /*id*/, GEmptyMessage const& /*message*/) {
    setSingleStep(GUnitSupport::GetDefaultUnitFactor());
    setDecimals(DecimalsForDefaultUnit());
    // This reformats the text in the new unit and rounds the value to the new decimals.
    setValue(value());
}
