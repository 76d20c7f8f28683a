// The adjustments panel laid out as a grid, as a reviewer measures it on the screen: the mark boxes
// of each column share their left edge, the boxes below "All Printer's Marks" share theirs, and
// every row of boxes lies on one pitch, in English, in German (longer words) and at scale 2 (an
// Xvfb child, when Xvfb is installed).
#include <gtest/gtest.h>

#include <QtCore/QTranslator>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/XvfbChildCase.h"
#include "ui/export/GCUSPDFSettingsAdjWdt.h"
#include "ui/frames/GQUICollapsibleFrame.h"

namespace {

constexpr char const* cGridScaledChildVariable = "TROVEL_UI_SCALED_GRID_CHILD";

struct Language {
    char const* what;
    char const* translation;  // a compiled translation of the plug-in, or none
};

class AdjustmentsGrid : public ::testing::TestWithParam<Language> {
protected:
    void SetUp() override {
        if (GetParam().translation != nullptr) {
            ASSERT_TRUE(mTranslator.load(QString(TROVEL_TEST_STRINGS) + "/" + GetParam().translation));
            QCoreApplication::installTranslator(&mTranslator);
        }
    }
    void TearDown() override { QCoreApplication::removeTranslator(&mTranslator); }

    QTranslator mTranslator;
};

QCheckBox* Box(QWidget& panel, char const* name) {
    auto* box = panel.findChild<QCheckBox*>(name);
    EXPECT_NE(nullptr, box) << name;
    return box;
}

// Where the control lies in the panel.
QRect Place(QWidget& panel, char const* name) {
    auto* control = panel.findChild<QWidget*>(name);
    EXPECT_NE(nullptr, control) << name;
    return control == nullptr ? QRect() : QRect(control->mapTo(&panel, QPoint(0, 0)), control->size());
}

}  // namespace

TEST_P(AdjustmentsGrid, BoxesShareColumnsAndRowsShareOnePitch) {
    // In its options frame, open, as the export dialog shows it.
    QWidget window;
    auto* frame = new GQUICollapsibleFrame(&window, "Options", "Options", true, 0);
    auto* panel = new GCUSPDFSettingsAdjWdt;
    frame->SetMainPane(panel);
    (new QVBoxLayout(&window))->addWidget(frame);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(panel->isVisible());
    if (std::getenv(cGridScaledChildVariable) != nullptr) {
        ASSERT_DOUBLE_EQ(2.0, window.devicePixelRatioF());
    }
    if (GetParam().translation != nullptr) {
        ASSERT_NE("Crop", Box(*panel, "cropMarksCheck")->text().toStdString()) << "the translation is not in use";
    }

    std::vector<std::vector<char const*>> const columns{
            {"allMarksCheck", "bleedCheck", "includeSlugCheck", "printSpreadsCheck"},
            {"cropMarksCheck", "colorBarsCheck", "useDocBleedCheck"},
            {"bleedMarksCheck", "pageInfoCheck"}};
    for (auto const& column : columns)
        for (char const* name : column)
            EXPECT_EQ(Place(*panel, column.front()).left(), Place(*panel, name).left())
                    << name << " beside " << column.front();

    // Top to bottom, one box of each row: the same distance from each to the next.
    char const* const rows[] = {"allMarksCheck",    "cropMarksCheck",   "colorBarsCheck",   "bleedCheck",
                                "useDocBleedCheck", "includeSlugCheck", "printSpreadsCheck"};
    int const pitch = Place(*panel, rows[1]).center().y() - Place(*panel, rows[0]).center().y();
    EXPECT_GT(pitch, 0);
    for (size_t i = 1; i < std::size(rows); ++i)
        EXPECT_EQ(pitch, Place(*panel, rows[i]).center().y() - Place(*panel, rows[i - 1]).center().y())
                << rows[i - 1] << " to " << rows[i];
    // A box beside a field stands level with it.
    EXPECT_EQ(Place(*panel, "bleedCheck").center().y(), Place(*panel, "bleedAmount").center().y());
}

INSTANTIATE_TEST_SUITE_P(Languages, AdjustmentsGrid,
                         ::testing::Values(Language{"English", nullptr}, Language{"German", "Plugin_deDE.qm"}),
                         [](::testing::TestParamInfo<Language> const& info) { return std::string(info.param.what); });

// The cases above again, each in a child on an X display at scale 2.
TEST(AdjustmentsGridScaled, AtScaleTwo) {
    if (std::getenv(cGridScaledChildVariable) != nullptr)
        GTEST_SKIP() << "the child runs the language cases only";
    for (char const* language : {"English", "German"}) {
        SCOPED_TRACE(language);
        XvfbChildResult const run = RunCaseOnXvfb(
                std::string("Languages/AdjustmentsGrid.BoxesShareColumnsAndRowsShareOnePitch/") + language,
                {"-screen", "0", "1600x1000x24"}, {{"QT_SCALE_FACTOR", "2"}, {cGridScaledChildVariable, "1"}});
        CheckXvfbChild(run, "the scaled case");
    }
}
