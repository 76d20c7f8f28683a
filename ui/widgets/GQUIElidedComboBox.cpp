#include "ui/widgets/GQUIElidedComboBox.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QHelpEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionComboBox>
#include <QtWidgets/QStylePainter>
#include <QtWidgets/QToolTip>

#include <algorithm>

#include "plugin/qtstrings/GBQCStringSupport.h"

GQUIElidedComboBox::GQUIElidedComboBox(QWidget* parent) : QComboBox(parent) {}

GQUIElidedComboBox::~GQUIElidedComboBox() = default;

void GQUIElidedComboBox::SetWidthCap(int width) {
    int const cap = std::max(0, width);
    if (cap == mWidthCap)
        return;
    mWidthCap = cap;
    updateGeometry();
    update();
}

QSize GQUIElidedComboBox::Capped(QSize hint) const {
    if (mWidthCap > 0)
        hint.setWidth(std::min(hint.width(), mWidthCap));
    return hint;
}

QSize GQUIElidedComboBox::sizeHint() const { return Capped(QComboBox::sizeHint()); }

QSize GQUIElidedComboBox::minimumSizeHint() const { return Capped(QComboBox::minimumSizeHint()); }

// The styles draw the label one pixel in from each side of the edit field.
QString GQUIElidedComboBox::ShownText() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    QRect const field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    QString const text = currentText();
    if (fontMetrics().horizontalAdvance(text) <= field.width() - 2)
        return text;
    return fontMetrics().elidedText(text, Qt::ElideRight, field.width() - 2);
}

void GQUIElidedComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    option.currentText = ShownText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

// Asked when the tool tip is due: the shown text depends on the box's width and its choice.
bool GQUIElidedComboBox::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip && ShownText() != currentText()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(),
                           GBQCStringSupport::FormatToolTip(currentText()), this);
        return true;
    }
    return QComboBox::event(event);
}

// The list opens as wide as its longest name, up to the screen's width; what the screen still
// cuts is told by the item's tool tip.
void GQUIElidedComboBox::showPopup() {
    QComboBox::showPopup();
    QAbstractItemView const* list = view();
    int const room = list->viewport()->width();
    for (int row = 0; row < count(); ++row) {
        bool const cut = list->sizeHintForIndex(model()->index(row, modelColumn(), rootModelIndex())).width() > room;
        setItemData(row, cut ? QVariant(GBQCStringSupport::FormatToolTip(itemText(row))) : QVariant(), Qt::ToolTipRole);
    }
}
