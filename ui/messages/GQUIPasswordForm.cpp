/*
 * Lays out the password dialogs: an information icon beside a wrapped plain-text prompt, one
 * labelled password field per row, and OK and Cancel buttons. Build hands each new field back
 * through its row's pointer and returns the button box for the caller to connect. WidenToTitle
 * lets a dialog's size hint grow to fit its window title.
 */
#include "ui/messages/GQUIPasswordForm.h"

#include <QtGui/QFontMetrics>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include "plugin/qtstrings/GQStringSupport.h"
#include "ui/support/GQUISupport.h"
#include "ui/windows/GQUIWindow.h"

namespace {

// U+2022 BULLET.
constexpr int cPasswordBullet = 0x2022;

}  // namespace

QDialogButtonBox* GQUIPasswordForm::Build(GQUIWindow& window, GString const& text,
                                          std::initializer_list<std::pair<int, QLineEdit**>> rows) {
    auto* layout = new QVBoxLayout(&window);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(&window);
    icon->setPixmap(window.style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(40, 40));
    auto* label = new QLabel(&window);
    label->setTextFormat(Qt::PlainText);
    label->setText(GQStringSupport::ToQString(text));
    label->setWordWrap(true);
    GQUISupport::FitPrompt(*label);
    top->addWidget(icon);
    top->addWidget(label, 1);
    layout->addLayout(top);
    // The style's large black circles touch each other in the common fonts; the small bullet keeps
    // the count of typed characters readable. A field reads it when it is made, from its window.
    window.setStyleSheet(window.styleSheet() +
                         QStringLiteral(" QLineEdit { lineedit-password-character: %1; }").arg(cPasswordBullet));
    // Each row puts its label, looked up by string id, in column 0 and the field in column 1. Two
    // entries fill rows 0 and 1, and column 1 takes the spare width.
    auto* grid = new QGridLayout;
    int row = 0;
    for (auto const& entry : rows) {
        auto* field = new QLineEdit(&window);
        field->setEchoMode(QLineEdit::Password);
        grid->addWidget(new QLabel(GQStringSupport::StringIDToQString(entry.first), &window), row, 0);
        grid->addWidget(field, row, 1);
        *entry.second = field;
        ++row;
    }
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &window);
    layout->addWidget(buttons);
    // Runs after the button box is made, so that box's buttons are among those it handles.
    GQUISupport::RemoveDialogButtonIcons(window);
    return buttons;
}

QSize GQUIPasswordForm::WidenToTitle(QWidget const& window, QSize hint) {
    // Example: a title 300 pixels wide gives 380, which replaces a hint width of 250; a hint of
    // 400 is kept.
    int const titleWidth = QFontMetrics(window.font()).horizontalAdvance(window.windowTitle()) + 80;
    if (titleWidth > hint.width())
        hint.setWidth(titleWidth);
    return hint;
}
