// The look the Qt layer gives the plug-in's controls on this platform: a check box is drawn whole,
// with its tick inside its box, and controls grow with their font instead of clipping it.
#include <gtest/gtest.h>

#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionButton>

#include "ui/layer/GQUILayer.h"

namespace {

// The layer's style sheet on the application for the life of one case, under the user's font.
class PlatformLook : public ::testing::Test {
protected:
    void SetUp() override {
        mSheet = qApp->styleSheet();
        mFont = QApplication::font();
    }
    void TearDown() override {
        QApplication::setFont(mFont);
        qApp->setStyleSheet(mSheet);
    }

    // The application's font at that size, as a user's desktop setting gives it.
    QFont UseFont(int points) {
        QFont font = mFont;
        font.setPointSize(points);
        QApplication::setFont(font);
        qApp->setStyleSheet(GQUILayer::GetPlatformStyleSheet());
        return font;
    }

    QString mSheet;
    QFont mFont;
};

// Where the style puts the indicator of a check box or radio button.
QRect Indicator(QAbstractButton& button, QStyle::SubElement element) {
    QStyleOptionButton option;
    option.initFrom(&button);
    return button.style()->subElementRect(element, &option, &button);
}

// The pixels that checking changes, which are the tick's (or the dot's).
QVector<QPoint> Marked(QAbstractButton& button) {
    button.setChecked(false);
    QImage const off = button.grab().toImage();
    button.setChecked(true);
    QImage const on = button.grab().toImage();
    QVector<QPoint> changed;
    for (int y = 0; y < on.height(); ++y)
        for (int x = 0; x < on.width(); ++x)
            if (on.pixel(x, y) != off.pixel(x, y))
                changed << QPoint(x, y);
    return changed;
}

}  // namespace

TEST_F(PlatformLook, TheTickStaysInsideAWholeSquareBox) {
    for (int points : {9, 12, 20}) {
        for (bool radio : {false, true}) {
            std::unique_ptr<QAbstractButton> button;
            if (radio)
                button = std::make_unique<QRadioButton>("All");
            else
                button = std::make_unique<QCheckBox>("Crop Marks");
            UseFont(points);
            button->ensurePolished();
            button->resize(button->sizeHint());
            QRect const box =
                Indicator(*button, radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator);
            SCOPED_TRACE(testing::Message() << points << " pt, " << (radio ? "radio button" : "check box") << ", box "
                                            << box.x() << "," << box.y() << " " << box.width() << "x"
                                            << box.height() << " in " << button->width() << "x"
                                            << button->height());
            EXPECT_EQ(box.width(), box.height()) << "a square box";
            EXPECT_TRUE(button->rect().contains(box)) << "the box is drawn whole";
            QVector<QPoint> const tick = Marked(*button);
            EXPECT_FALSE(tick.isEmpty());
            int outside = 0;
            for (QPoint const& point : tick)
                outside += box.contains(point) ? 0 : 1;
            EXPECT_EQ(0, outside) << "pixels of the tick outside its box";
        }
    }
}

TEST_F(PlatformLook, ControlsFollowTheFont) {
    for (int points : {9, 14, 24}) {
        int const line = QFontMetrics(UseFont(points)).height();
        QDoubleSpinBox spin;
        spin.setValue(12.5);
        spin.ensurePolished();
        EXPECT_GE(spin.sizeHint().height(), line + 4) << points << " pt: the spin box holds its text";
        QCheckBox check("Include File Package");
        check.ensurePolished();
        EXPECT_GE(check.sizeHint().height(), line) << points << " pt: the check box holds its text";
        QRect const box = Indicator(check, QStyle::SE_CheckBoxIndicator);
        EXPECT_GE(box.height(), line / 2) << points << " pt: the box grows with the font";
    }
}
