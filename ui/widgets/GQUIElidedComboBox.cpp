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

namespace {

// The styles draw the label this far in from each side of the edit field...
constexpr int cLabelInset = 1;
// ... and an item's icon this much wider than its size, before the text.
constexpr int cIconGap = 4;

}  // namespace

GQUIElidedComboBox::GQUIElidedComboBox(QWidget* parent) : QComboBox(parent) {
    QAbstractItemModel const* items = model();
    connect(items, &QAbstractItemModel::rowsInserted, this, [this] { ForgetWidestText(); });
    connect(items, &QAbstractItemModel::rowsRemoved, this, [this] { ForgetWidestText(); });
    connect(items, &QAbstractItemModel::modelReset, this, [this] { ForgetWidestText(); });
    // An item's tool tip (showPopup) leaves its label as it was.
    connect(items, &QAbstractItemModel::dataChanged, this,
            [this](QModelIndex const&, QModelIndex const&, QVector<int> const& roles) {
                if (roles.isEmpty() || roles.contains(Qt::DisplayRole) || roles.contains(Qt::DecorationRole))
                    ForgetWidestText();
            });
}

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

QSize GQUIElidedComboBox::sizeHint() const { return Capped(Widened(QComboBox::sizeHint())); }

QSize GQUIElidedComboBox::minimumSizeHint() const { return Capped(QComboBox::minimumSizeHint()); }

// Qt sizes a box for the ink of its items' texts, which can be a few pixels narrower than the
// advance the label is laid out with, and leaves out the label's inset: a name that just fits by
// Qt's measure is drawn cut. The box asks for the room its widest label takes as it is drawn.
QSize GQUIElidedComboBox::Widened(QSize hint) const {
    SizeAdjustPolicy const policy = sizeAdjustPolicy();
    if (policy != AdjustToContents && policy != AdjustToContentsOnFirstShow)
        return hint;
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.rect.setSize(hint);
    int const besideLabel = hint.width() - LabelRoom(option);
    hint.setWidth(std::max(hint.width(), WidestText() + besideLabel));
    return hint;
}

// The width the label's text and icon have in a box drawn with `option`.
int GQUIElidedComboBox::LabelRoom(QStyleOptionComboBox const& option) const {
    QRect const field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    return field.width() - 2 * cLabelInset;
}

int GQUIElidedComboBox::WidestText() const {
    if (mWidestText >= 0)
        return mWidestText;
    QFontMetrics const metrics = fontMetrics();
    int widest = 0;
    for (int row = 0; row < count(); ++row) {
        int const icon = itemIcon(row).isNull() ? 0 : iconSize().width() + cIconGap;
        widest = std::max(widest, metrics.horizontalAdvance(itemText(row)) + icon);
    }
    mWidestText = widest;
    return widest;
}

// As a QComboBox's, the size of a box that follows its contents on its first show only stays after it.
void GQUIElidedComboBox::ForgetWidestText() {
    if (mShown && sizeAdjustPolicy() == AdjustToContentsOnFirstShow)
        return;
    mWidestText = -1;
    updateGeometry();
}

QString GQUIElidedComboBox::ShownText() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    int room = LabelRoom(option);
    if (!option.currentIcon.isNull())
        room -= iconSize().width() + cIconGap;
    QString const text = currentText();
    if (fontMetrics().horizontalAdvance(text) <= room)
        return text;
    return fontMetrics().elidedText(text, Qt::ElideRight, room);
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

void GQUIElidedComboBox::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        mWidestText = -1;
    QComboBox::changeEvent(event);
}

// Measured as the box first shows, when Qt measures its items too.
void GQUIElidedComboBox::showEvent(QShowEvent* event) {
    if (!mShown)
        ForgetWidestText();
    QComboBox::showEvent(event);
    WidestText();
    mShown = true;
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
