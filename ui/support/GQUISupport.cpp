/*
 * Stateless Qt helpers for the plug-in's windows. They place dialogs, load icons and pixmaps by
 * name from the artwork folder, size lists, combo boxes and prompt labels, and persist geometry,
 * header state and tree expansion. They also map tree items to index paths and back, and split a
 * sentence into labels and widgets. Every icon helper resolves its name through CreateIconString.
 * Every persisted value goes through Settings() under a key from SettingsKey, so a Save and its
 * Load must get the same group and a widget with the same class and object name.
 */
#include "ui/support/GQUISupport.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtGui/QCursor>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtGui/QTextLayout>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QTreeWidgetItemIterator>

#include <algorithm>
#include <memory>

#include "plugin/qtstrings/GQStringSupport.h"
#include "services/filesystem/GFileSystem.h"
#include "ui/layer/GQUILayer.h"
#include "ui/support/GQUIPathNameSupport.h"

namespace {

// Each group prefix ends in '/', so QSettings files the keys under INI sections named Geometry,
// State and ExpandState.
QString const cGroupIDGeometry("Geometry/");
QString const cGroupIDState("State/");
QString const cGroupIDExpandState("ExpandState/");

// One settings object per call: the file is read afresh and written when the object goes.
std::unique_ptr<QSettings> Settings() {
    return std::make_unique<QSettings>(GQUISupport::GetPrefsFile(), QSettings::IniFormat);
}

// The first of the sizes an icon has for normal mode and off state, when it has any.
bool FirstSize(QIcon const& icon, QSize& size) {
    QList<QSize> const sizes = icon.availableSizes(QIcon::Normal, QIcon::Off);
    if (sizes.isEmpty())
        return false;
    size = sizes.first();
    return true;
}

}  // namespace

void GQUISupport::MoveToMiddleOfScreen(QDialog& dialog) {
    QRect const frame = dialog.frameGeometry();
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    QRect const area = screen->geometry();
    // This centres on the whole screen rectangle, not its available area: on a 1920x1080 screen at
    // 0,0, a 400x300 frame goes to 760,390.
    dialog.move(area.left() - frame.width() / 2 + area.width() / 2,
                area.top() - frame.height() / 2 + area.height() / 2);
}

void GQUISupport::MoveToMiddleOfParent(QWidget& window) {
    // The parent's top-level window is used, not the parent itself, so a window opened from a
    // nested widget centres over the whole window.
    QWidget const* parent = window.parentWidget() != nullptr ? window.parentWidget()->window() : nullptr;
    bool const overParent = parent != nullptr && parent->isVisible();
    // The screen is the one holding the parent's centre, so a parent spread over two screens
    // places the window on the screen where its middle lies.
    QScreen* screen = overParent ? QGuiApplication::screenAt(parent->frameGeometry().center())
                                 : QGuiApplication::screenAt(QCursor::pos());
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    QRect const area = screen->availableGeometry();
    QRect const over = overParent ? parent->frameGeometry() : area;
    QSize const frame = window.frameGeometry().size();
    // For example, a 600-wide parent at x 100 and a 200-wide window give x = 100 + (600 - 200) / 2
    // = 300.
    int const x = over.left() + (over.width() - frame.width()) / 2;
    int const y = over.top() + (over.height() - frame.height()) / 2;
    // A box larger than its parent stays on the screen, its top left corner first.
    window.move(std::max(area.left(), std::min(x, area.right() + 1 - frame.width())),
                std::max(area.top(), std::min(y, area.bottom() + 1 - frame.height())));
}

QString GQUISupport::CreateIconString(QString const& name) {
    QFileInfo info(name);
    // Only a relative name is placed in the artwork folder; an absolute name is used as given.
    if (info.isRelative()) {
        QString const folder = GQStringSupport::ToQString(GFileSystem::GetSpecialPath(GFileSystem::cArtworkPath));
        info = QFileInfo(QDir(folder), name);
    }
    return info.absoluteFilePath();
}

QIcon GQUISupport::CreateIcon(QString const& name) { return QIcon(CreateIconString(name)); }

QPixmap GQUISupport::CreatePixmap(QString const& name, int width, int height) {
    QPixmap pixmap(CreateIconString(name));
    // A zero or negative width or height (the callers here pass -1) keeps the file's size;
    // otherwise the image is stretched to exactly width by height, ignoring aspect ratio.
    if (width > 0 && height > 0)
        pixmap = pixmap.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return pixmap;
}

void GQUISupport::SetIcon(QLabel* label, QString const& name) { label->setPixmap(QPixmap(CreateIconString(name))); }

void GQUISupport::SetIcon(QAbstractButton* button, QString const& name) {
    QIcon const icon = CreateIcon(name);
    button->setIcon(icon);
    QSize size;
    // The button takes the first size the icon file offers, so the image is drawn at that size; an
    // icon with no sizes keeps the style's default.
    if (FirstSize(icon, size))
        button->setIconSize(size);
}

QToolButton* GQUISupport::CreateToolButton(QString const& iconName, QWidget* parent) {
    auto* button = new QToolButton(parent);
    SetIcon(button, iconName);
    // InstantPopup makes a press open the button's menu at once rather than trigger its default
    // action.
    button->setPopupMode(QToolButton::InstantPopup);
    return button;
}

void GQUISupport::SetIcon(QToolButton* button, QString const& normal, QString const& off, QString const& hoverOn,
                          QString const& hoverOff) {
    QIcon icon(CreateIconString(normal));
    // The normal image serves the checked state; off supplies the unchecked image when given, and
    // the two hover names fill the Active mode for each state.
    icon.addPixmap(CreatePixmap(normal, -1, -1), QIcon::Normal, QIcon::On);
    QString style;
    if (!off.isEmpty())
        icon.addPixmap(CreatePixmap(off, -1, -1), QIcon::Normal, QIcon::Off);
    if (!hoverOn.isEmpty()) {
        icon.addPixmap(CreatePixmap(hoverOn, -1, -1), QIcon::Active, QIcon::On);
        style += "hover:checked {image: url(" + CreateIconString(hoverOn) + ");};";
    }
    if (!hoverOff.isEmpty()) {
        icon.addPixmap(CreatePixmap(hoverOff, -1, -1), QIcon::Active, QIcon::Off);
        style += "::hover:!checked{image: url(" + CreateIconString(hoverOff) + ");}";
    }
    button->setIcon(icon);
    QSize size;
    // The minimum and maximum are pinned to the icon's size so that layouts cannot stretch or
    // squeeze the button around it.
    if (FirstSize(icon, size)) {
        button->setIconSize(size);
        button->setMinimumSize(size);
        button->setMaximumSize(size);
    }
    style += ";";
    button->setStyleSheet(style);
}

void GQUISupport::ConvertToQColor(GScreenColor const& color, QColor& out) {
    // The colour is always opaque, and the red, green and blue fields are taken on the 0 to 1
    // scale that setRgbF expects.
    out.setRgbF(color.red, color.green, color.blue, 1.0);
}

QColor GQUISupport::ConvertToQColor(GScreenColor const& color) {
    QColor out;
    ConvertToQColor(color, out);
    return out;
}

GScreenColor GQUISupport::ConvertToGScreenColor(QColor const& color) {
    // Alpha is dropped here.
    return GScreenColor{color.redF(), color.greenF(), color.blueF()};
}

int GQUISupport::ComputeListViewMinimumWidth(QListWidget const* list) {
    QFontMetrics const metrics(list->font());
    int widest = 0;
    for (int i = 0; i < list->count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(list->item(i)->data(Qt::DisplayRole).toString()));
    // This is the widest item text plus a fixed 50 pixels, so an empty list gives 50.
    return widest + 50;
}

int GQUISupport::ComputeComboBoxMinimumWidth(QComboBox const* box) {
    QFontMetrics const metrics(box->font());
    int widest = 0;
    for (int i = 0; i < box->count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(box->itemText(i)));
    // The result never drops below the box's present width. With items 120 pixels wide at most, a
    // 200-wide box gives 200; at 180 it gives 220.
    return std::max(widest + 40, box->width());
}

QString GQUISupport::GetPrefsFile() { return GQUIPathNameSupport::ConvertToUIQString(GQUILayer::GetPrefFileName()); }

QString GQUISupport::SettingsKey(QString const& group, QWidget const* widget) {
    // For example, group "Geometry/" and a QDialog named "options" give
    // "Geometry/QDialog_options". Two widgets of one class with the same object name get the same
    // key.
    return group + QString::fromLatin1(widget->metaObject()->className()) + "_" + widget->objectName();
}

namespace {

void SaveBytes(QString const& group, QWidget const* widget, QByteArray const& bytes) {
    // The temporary settings object is destroyed at the end of this statement, and that writes the
    // value out.
    Settings()->setValue(GQUISupport::SettingsKey(group, widget), bytes);
}

// False, with nothing read, when the key was never saved.
bool LoadBytes(QString const& group, QWidget const* widget, QByteArray& bytes) {
    std::unique_ptr<QSettings> const settings = Settings();
    QString const key = GQUISupport::SettingsKey(group, widget);
    // contains() separates a key never saved from one saved empty, so nothing is restored in the
    // first case.
    if (!settings->contains(key))
        return false;
    bytes = settings->value(key).toByteArray();
    return true;
}

}  // namespace

void GQUISupport::SaveGeometry(QWidget* widget) { SaveBytes(cGroupIDGeometry, widget, widget->saveGeometry()); }

void GQUISupport::LoadGeometry(QWidget* widget) {
    QByteArray bytes;
    if (LoadBytes(cGroupIDGeometry, widget, bytes))
        widget->restoreGeometry(bytes);
}

void GQUISupport::SaveState(QHeaderView* header) { SaveBytes(cGroupIDState, header, header->saveState()); }

void GQUISupport::LoadState(QHeaderView* header) {
    QByteArray bytes;
    if (LoadBytes(cGroupIDState, header, bytes))
        header->restoreState(bytes);
}

void GQUISupport::SaveExpandState(QTreeWidget* tree) {
    QList<QVariant> flags;
    // Items are stored one flag each, in the iterator's depth-first order (an item, then its
    // children), so the list lines up only with a tree holding the same items in the same order.
    for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it)
        flags.append((*it)->treeWidget() != nullptr && (*it)->isExpanded());
    Settings()->setValue(SettingsKey(cGroupIDExpandState, tree), flags);
}

void GQUISupport::LoadExpandState(QTreeWidget* tree) {
    // A missing key gives an empty list, which ends the loop at once. When the list is shorter
    // than the tree, the remaining items keep their state; any extra flags are ignored.
    QList<QVariant> flags = Settings()->value(SettingsKey(cGroupIDExpandState, tree)).toList();
    for (QTreeWidgetItemIterator it(tree); *it != nullptr && !flags.isEmpty(); ++it) {
        bool const expanded = flags.takeFirst().toBool();
        if ((*it)->treeWidget() != nullptr)
            (*it)->setExpanded(expanded);
    }
}

void GQUISupport::ConvertToGTreePath(QTreeWidget const* tree, QTreeWidgetItem* item, GTable<unsigned int>& path) {
    path.Resize(0);
    // The walk goes from the item up to the root and inserts each index at the front, so the path
    // reads root first. The third child of the second top-level item gives [1, 2]. A null item
    // gives an empty path.
    for (; item != nullptr; item = item->parent()) {
        QTreeWidgetItem* const parent = item->parent();
        int const index = parent != nullptr ? parent->indexOfChild(item) : tree->indexOfTopLevelItem(item);
        path.InsertItemAt(0, static_cast<unsigned int>(index));
    }
}

QTreeWidgetItem* GQUISupport::ConvertToTreeWidgetItem(GTable<unsigned int> const& path, QTreeWidget const* tree) {
    if (path.GetCount() == 0)
        return nullptr;
    // Each level's index is checked against that level's count. An index out of range gives null,
    // and so does an empty path.
    auto const first = static_cast<int>(path[0]);
    if (first < 0 || first >= tree->topLevelItemCount())
        return nullptr;
    QTreeWidgetItem* item = tree->topLevelItem(first);
    for (int i = 1; i < path.GetCount() && item != nullptr; ++i) {
        auto const index = static_cast<int>(path[i]);
        if (index < 0 || index >= item->childCount())
            return nullptr;
        item = item->child(index);
    }
    return item;
}

void GQUISupport::SubstituteWidgetsToParams(QString const& text, GTable<QWidget*> const& params,
                                            GTable<QWidget*>& widgets) {
    // start marks the first character not yet emitted as a label. from is where the next '%'
    // search begins; it moves past a '%' not followed by 1 to 9 without emitting anything, so that
    // '%' stays in the literal text.
    int start = 0;
    int from = 0;
    for (;;) {
        int const at = text.indexOf(QLatin1Char('%'), from);
        // A '%' as the last character is also literal and ends the scan.
        if (at < 0 || at + 1 >= text.size())
            break;
        QChar const digit = text.at(at + 1);
        if (digit < QLatin1Char('1') || digit > QLatin1Char('9')) {
            from = at + 1;
            continue;
        }
        QString literal = text.mid(start, at - start);
        // One space before a placeholder and one after it are dropped, because the widget stands
        // between the labels: "Copy %1 times" gives a label "Copy", params[0] and a label "times".
        if (literal.endsWith(QLatin1Char(' ')))
            literal.chop(1);
        if (!literal.isEmpty())
            widgets.AddItem(new QLabel(literal));
        int const n = digit.unicode() - '0';
        // A number beyond the given parameters adds no widget, but its placeholder is still cut
        // from the text.
        if (n <= params.GetCount())
            widgets.AddItem(params[n - 1]);
        start = at + 2;
        if (start < text.size() && text.at(start) == QLatin1Char(' '))
            ++start;
        from = start;
    }
    QString const rest = text.mid(start);
    // The text after the last placeholder becomes the final label; a text with no placeholder
    // becomes a single label, and an empty text adds nothing.
    if (!rest.isEmpty())
        widgets.AddItem(new QLabel(rest));
}

void GQUISupport::DrawCross(GSizeBase<int> const& size, QPixmap& pixmap) {
    int const w = size.GetWidth();
    int const h = size.GetHeight();
    // The pixmap is one pixel smaller than size in each direction, never below 0, and is filled
    // with the palette's Midlight colour. When either side of size is below 3, only this fill is
    // drawn.
    pixmap = QPixmap(std::max(w - 1, 0), std::max(h - 1, 0));
    pixmap.fill(QApplication::palette().brush(QPalette::Midlight).color());
    if (w < 3 || h < 3)
        return;
    // The cross sits 5 pixels in from each edge, or one less than half the pixmap's side on small
    // pixmaps. Size 8 gives a 7-pixel pixmap with inset 2, so the lines run between (2,2) and
    // (4,4).
    int const insetX = w - 1 < 11 ? (w - 1) / 2 - 1 : 5;
    int const insetY = h - 1 < 11 ? (h - 1) / 2 - 1 : 5;
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QColor(128, 128, 128, 255));
    int const left = insetX;
    int const right = w - 2 - insetX;
    int const top = insetY;
    int const bottom = h - 2 - insetY;
    painter.drawLine(left, top, right, bottom);
    painter.drawLine(left, bottom, right, top);
}

void GQUISupport::RemoveDialogButtonIcons(QWidget& window) {
    for (QDialogButtonBox const* box : window.findChildren<QDialogButtonBox*>())
        for (QAbstractButton* button : box->buttons())
            if (!button->icon().isNull())
                button->setIcon(QIcon());
}

namespace {

// Wrapped at width as a label wraps plain text, the last paragraph's last line holds one word and
// lines before it.
bool EndsWithLoneWord(QFont const& font, QString const& text, int width) {
    // lastIndexOf returns -1 when there is no newline, so adding 1 takes the whole text.
    QString const paragraph = text.mid(text.lastIndexOf(QLatin1Char('\n')) + 1);
    QTextLayout layout(paragraph, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    QString last;
    // Every line gets the full width. The loop ends when the layout has no text left, with last
    // holding the final line's text and lines counting the lines.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        last = paragraph.mid(line.textStart(), line.textLength());
        ++lines;
    }
    layout.endLayout();
    QString const words = last.simplified();
    // A single line never counts. simplified() collapses whitespace, so a space left inside means
    // the last line holds two or more words.
    return lines > 1 && !words.isEmpty() && !words.contains(QLatin1Char(' '));
}

}  // namespace

int GQUISupport::WidthWithoutLoneWord(QLabel const& label, int width, int limit) {
    QString const text = label.text();
    // A width of zero or less, or text whose last line already holds several words, comes back
    // unchanged.
    if (width <= 0 || !EndsWithLoneWord(label.font(), text, width))
        return width;
    // A few pixels at a time: widened, the lone word joins the line above as soon as it fits;
    // narrowed, a word of the line above comes down to it.
    int const step = std::max(1, label.fontMetrics().averageCharWidth() / 2) * (limit < width ? -1 : 1);
    // The step is half an average character, at least 1 pixel, signed towards limit. With an
    // average of 7, width 490 and limit 367 try 487, 484 and so on down to 367. When limit equals
    // width, nothing is tried.
    for (int candidate = width + step; step > 0 ? candidate <= limit : candidate >= limit; candidate += step)
        if (!EndsWithLoneWord(label.font(), text, candidate))
            return candidate;
    return width;
}

namespace {

// The longest line of a message in a small window, in average characters.
constexpr int cPromptLineChars = 70;

}  // namespace

void GQUISupport::FitPrompt(QLabel& label) {
    QFontMetrics const metrics = label.fontMetrics();
    // With an average character 7 pixels wide, any line up to 490 pixels stays on one line.
    int const longest = metrics.averageCharWidth() * cPromptLineChars;
    int width = 0;
    for (QString const& line : label.text().split(QLatin1Char('\n')))
        width = std::max(width, metrics.horizontalAdvance(line));
    // Margins count on both sides; a negative indent, Qt's automatic one, adds nothing here.
    int const frame = label.margin() * 2 + std::max(0, label.indent());
    if (width <= longest) {
        // Only a minimum is set, so the label can still grow with its window.
        label.setMinimumWidth(width + frame + 1);
        return;
    }
    // Wrapped at exactly this width: a window made wider by its other rows must not widen the
    // text back to a lone last word.
    label.setFixedWidth(WidthWithoutLoneWord(label, longest, longest * 3 / 4) + frame);
}
