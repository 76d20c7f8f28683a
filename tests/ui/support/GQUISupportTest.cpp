// The toolkit's support functions: paths shown to the user, sentences with widgets, tree paths,
// settings of widgets in the UI settings file, widths, icons, the cross image and colours.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>

#include <memory>
#include <vector>

#include "plugin/qtstrings/GQStringSupport.h"
#include "services/filesystem/GFileSystem.h"
#include "ui/layer/GQUILayer.h"
#include "ui/support/GQUIPathNameSupport.h"
#include "ui/support/GQUISupport.h"

namespace {

// Each case points the settings file and the artwork path at one fresh temporary folder, so saved
// geometry lands there and icons written there are found by name; TearDown sets both back to their
// defaults.
class UISupport : public ::testing::Test {
protected:
    void SetUp() override {
        // If the temporary folder could not be made, the fatal assertion stops the case before
        // anything is written.
        ASSERT_TRUE(mFolder.isValid());
        GQUILayer::SetPrefFileName(GQStringSupport::ToGPathName(mFolder.filePath("UIGeometrySettingsQt5.ini")));
        GFileSystem::AddSpecialPath(GFileSystem::cArtworkPath, GQStringSupport::ToGPathName(mFolder.path()));
    }
    void TearDown() override {
        GQUILayer::SetPrefFileName(GPathName());
        GFileSystem::RemoveSpecialPath(GFileSystem::cArtworkPath);
    }

    QTemporaryDir mFolder;
};

// What a sentence became: a label's text, or "#n" for parameter n.
std::vector<QString> Describe(GTable<QWidget*> const& widgets, GTable<QWidget*> const& params) {
    std::vector<QString> out;
    for (QWidget* widget : widgets) {
        int const n = params.FindItem(widget);
        if (n >= 0) {
            out.push_back("#" + QString::number(n + 1));
        } else {
            out.push_back(static_cast<QLabel*>(widget)->text());
            delete widget;
        }
    }
    return out;
}

}  // namespace

TEST_F(UISupport, PathsShowInTheirPosixForm) {
    // An empty path gives an empty string in both forms; a non-ASCII path with a space comes back
    // unchanged, and the root stays "/".
    EXPECT_TRUE(GQUIPathNameSupport::ConvertToUIQString(GPathName()).isEmpty());
    EXPECT_TRUE(GQUIPathNameSupport::ConvertToUIGString(GPathName()).IsEmpty());
    QString const path = QString::fromUtf8("/Users/ü/Trovel Jobs/a.pdf");
    EXPECT_EQ(path, GQUIPathNameSupport::ConvertToUIQString(GQStringSupport::ToGPathName(path)));
    EXPECT_EQ(QString("/"), GQUIPathNameSupport::ConvertToUIQString(GPathName("/")));
    EXPECT_EQ(mFolder.filePath("UIGeometrySettingsQt5.ini"), GQUISupport::GetPrefsFile());
}

TEST_F(UISupport, TheSettingsFileDefaultsToThePluginFolder) {
    // With an empty name set, the settings file falls back to the plug-in's own folder plus the
    // default file name.
    GQUILayer::SetPrefFileName(GPathName());
    GPathName expected = GFileSystem::GetSpecialPath(GFileSystem::cOwnFolderPath);
    expected.Append(GString("UIGeometrySettingsQt5.ini"));
    EXPECT_EQ(expected, GQUILayer::GetPrefFileName());
}

TEST_F(UISupport, SentencesBecomeLabelsAndTheGivenWidgets) {
    QWidget first;
    QWidget second;
    GTable<QWidget*> params;
    params.AddItem(&first);
    params.AddItem(&second);
    struct Case {
        char const* text;
        std::vector<QString> widgets;
    };
    // Widgets follow the markers' places in the text, not their numbers; "%9" has no parameter and
    // is dropped; "%a" and a lone or trailing "%" stay as text. In "a  %1  b" one space is removed
    // on each side of the marker, leaving "a " and " b". Empty text gives no widgets.
    std::vector<Case> const cases = {
        {"%1 word %2", {"#1", "word", "#2"}},
        {"Print %2 copies of %1 now", {"Print", "#2", "copies of", "#1", "now"}},
        {"100%a and %1", {"100%a and", "#1"}},
        {"%1%2", {"#1", "#2"}},
        {"x %9 y", {"x", "y"}},
        {"%", {"%"}},
        {"50 %", {"50 %"}},
        {"", {}},
        {"end %1", {"end", "#1"}},
        {"a  %1  b", {"a ", "#1", " b"}},
    };
    for (Case const& c : cases) {
        GTable<QWidget*> widgets;
        GQUISupport::SubstituteWidgetsToParams(c.text, params, widgets);
        EXPECT_EQ(c.widgets, Describe(widgets, params)) << c.text;
    }
}

TEST_F(UISupport, TreePathsLeadBackToTheirItems) {
    QTreeWidget tree;
    auto* a = new QTreeWidgetItem(&tree, {"a"});
    auto* b = new QTreeWidgetItem(&tree, {"b"});
    auto* b0 = new QTreeWidgetItem(b, {"b0"});
    auto* b1 = new QTreeWidgetItem(b, {"b1"});
    auto* b10 = new QTreeWidgetItem(b1, {"b10"});
    for (QTreeWidgetItem* item : {a, b, b0, b1, b10}) {
        GTable<unsigned int> path;
        GQUISupport::ConvertToGTreePath(&tree, item, path);
        EXPECT_EQ(item, GQUISupport::ConvertToTreeWidgetItem(path, &tree)) << item->text(0).toStdString();
    }
    // A path lists the child index at each level from the top: b10 is child 0 of b1, which is
    // child 1 of b, which is top item 1, so {1, 1, 0}.
    GTable<unsigned int> path;
    GQUISupport::ConvertToGTreePath(&tree, b10, path);
    ASSERT_EQ(3, path.GetCount());
    EXPECT_EQ(1u, path[0]);
    EXPECT_EQ(1u, path[1]);
    EXPECT_EQ(0u, path[2]);
    // A null item gives an empty path, and an empty path leads to no item.
    GQUISupport::ConvertToGTreePath(&tree, nullptr, path);
    EXPECT_EQ(0, path.GetCount());
    EXPECT_EQ(nullptr, GQUISupport::ConvertToTreeWidgetItem(path, &tree));
    // Paths whose index is out of range at any level, or that go deeper than the tree, lead to no
    // item.
    for (std::vector<unsigned int> bad : {std::vector<unsigned int>{2}, {1, 2}, {0, 0}, {1, 1, 1}, {0xFFFFFFFFu}}) {
        GTable<unsigned int> badPath;
        for (unsigned int i : bad)
            badPath.AddItem(i);
        EXPECT_EQ(nullptr, GQUISupport::ConvertToTreeWidgetItem(badPath, &tree));
    }
}

TEST_F(UISupport, ExpansionSavedForASmallerTreeAppliesToTheFirstItems) {
    QTreeWidget tree;
    tree.setObjectName("jobs");
    auto* a = new QTreeWidgetItem(&tree, {"a"});
    new QTreeWidgetItem(a, {"a0"});
    auto* b = new QTreeWidgetItem(&tree, {"b"});
    new QTreeWidgetItem(b, {"b0"});
    a->setExpanded(true);
    b->setExpanded(false);
    // Four items, a, a0, b and b0, are saved as four values under a key built from the class and
    // the object name.
    GQUISupport::SaveExpandState(&tree);
    QSettings settings(GQUISupport::GetPrefsFile(), QSettings::IniFormat);
    EXPECT_EQ(4, settings.value("ExpandState/QTreeWidget_jobs").toList().size());

    a->setExpanded(false);
    auto* c = new QTreeWidgetItem(&tree, {"c"});
    new QTreeWidgetItem(c, {"c0"});
    c->setExpanded(true);
    auto* late = new QTreeWidgetItem(&tree, {"late"});
    new QTreeWidgetItem(late, {"late0"});
    b->setExpanded(true);
    late->setExpanded(true);
    // The saved values apply to the items in order from the first, so a and b get back true and
    // false; c, c0, late and late0 lie past the four saved values and keep their state.
    GQUISupport::LoadExpandState(&tree);
    EXPECT_TRUE(a->isExpanded());
    EXPECT_FALSE(b->isExpanded());
    EXPECT_TRUE(c->isExpanded()) << "items past the saved list stay as they are";
    EXPECT_TRUE(late->isExpanded());

    QTreeWidget other;
    other.setObjectName("other");
    auto* x = new QTreeWidgetItem(&other, {"x"});
    new QTreeWidgetItem(x, {"x0"});
    x->setExpanded(true);
    GQUISupport::LoadExpandState(&other);
    // A tree whose key has no saved value keeps its own expansion.
    EXPECT_TRUE(x->isExpanded()) << "nothing saved under this key";
}

TEST_F(UISupport, GeometryAndHeaderStateKeepTheirValuesPerClassAndName) {
    QWidget one;
    one.setObjectName("one");
    one.setGeometry(40, 50, 300, 200);
    GQUISupport::SaveGeometry(&one);
    QWidget two;
    two.setObjectName("two");
    two.setGeometry(10, 10, 100, 100);
    // "two" has nothing saved under its name, so it keeps its 100 x 100; "again" shares the name
    // "one" and gets its 300 x 200.
    GQUISupport::LoadGeometry(&two);
    EXPECT_EQ(QSize(100, 100), two.size()) << "nothing saved under its name";
    QWidget again;
    again.setObjectName("one");
    GQUISupport::LoadGeometry(&again);
    EXPECT_EQ(QSize(300, 200), again.size());
    EXPECT_EQ(QString("Geometry/QWidget_one"), GQUISupport::SettingsKey("Geometry/", &again));

    QTreeWidget tree;
    tree.setColumnCount(3);
    tree.header()->setObjectName("columns");
    tree.header()->resizeSection(1, 77);
    GQUISupport::SaveState(tree.header());
    QTreeWidget restored;
    restored.setColumnCount(3);
    restored.header()->setObjectName("columns");
    // A header with the same object name and column count gets back section 1's width of 77.
    GQUISupport::LoadState(restored.header());
    EXPECT_EQ(77, restored.header()->sectionSize(1));
}

TEST_F(UISupport, WidthsOfListsAndComboBoxes) {
    QListWidget list;
    // An empty list still gets 50 pixels; with items it is the widest item's text width plus 50.
    EXPECT_EQ(50, GQUISupport::ComputeListViewMinimumWidth(&list));
    list.addItems({"short", "a much longer entry of the list"});
    int const widest = QFontMetrics(list.font()).horizontalAdvance("a much longer entry of the list");
    EXPECT_EQ(widest + 50, GQUISupport::ComputeListViewMinimumWidth(&list));

    QComboBox box;
    box.addItems({"a", "bb"});
    box.resize(500, 30);
    // The combo box never gets less than its present 500 pixels; at 10 pixels wide the result is
    // the width of "bb" plus 40.
    EXPECT_EQ(500, GQUISupport::ComputeComboBoxMinimumWidth(&box)) << "never less than the present width";
    box.resize(10, 30);
    EXPECT_EQ(QFontMetrics(box.font()).horizontalAdvance("bb") + 40, GQUISupport::ComputeComboBoxMinimumWidth(&box));
}

TEST_F(UISupport, IconsComeFromTheArtworkFolder) {
    for (char const* name : {"normal.png", "off.png", "hoverOn.png", "hoverOff.png"}) {
        // Four 16 x 12 images are written into the artwork folder so the names below can be
        // resolved against it.
        QPixmap image(16, 12);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(mFolder.filePath(name)));
    }
    EXPECT_EQ(mFolder.filePath("normal.png"), GQUISupport::CreateIconString("normal.png"));
    // A relative name is resolved in the artwork folder, while an absolute path is returned
    // unchanged.
    EXPECT_EQ(QString("/elsewhere/x.png"), GQUISupport::CreateIconString("/elsewhere/x.png"));
    EXPECT_EQ(QSize(8, 30), GQUISupport::CreatePixmap("normal.png", 8, 30).size());
    // With width 8 and height 30 the pixmap is exactly 8 x 30; with width 0 the height is not
    // applied either and the image keeps 16 x 12.
    EXPECT_EQ(QSize(16, 12), GQUISupport::CreatePixmap("normal.png", 0, 30).size());

    QWidget parent;
    QToolButton* tool = GQUISupport::CreateToolButton("normal.png", &parent);
    EXPECT_EQ(&parent, tool->parentWidget());
    EXPECT_EQ(QToolButton::InstantPopup, tool->popupMode());
    EXPECT_EQ(QSize(16, 12), tool->iconSize());

    QToolButton button;
    GQUISupport::SetIcon(&button, "normal.png", "off.png", "hoverOn.png", "hoverOff.png");
    // Only the hover images go into the style sheet, as two hover rules; the button's minimum and
    // maximum sizes are both fixed to the 16 x 12 image.
    EXPECT_EQ("hover:checked {image: url(" + mFolder.filePath("hoverOn.png") + ");};::hover:!checked{image: url(" +
                  mFolder.filePath("hoverOff.png") + ");};",
              button.styleSheet());
    EXPECT_EQ(QSize(16, 12), button.minimumSize());
    EXPECT_EQ(QSize(16, 12), button.maximumSize());
    QToolButton plain;
    GQUISupport::SetIcon(&plain, "normal.png", "", "", "");
    // With no extra images the style sheet holds only ";".
    EXPECT_EQ(QString(";"), plain.styleSheet());
}

TEST_F(UISupport, TheCrossShrinksTowardsTheCentreOfSmallImages) {
    QPixmap pixmap;
    // The image is one pixel smaller in each direction than the size asked for: 2 x 9 gives 1 x 8,
    // too narrow for a cross, so its middle pixel keeps the Midlight colour.
    GQUISupport::DrawCross(GSizeBase<int>(2, 9), pixmap);
    EXPECT_EQ(QSize(1, 8), pixmap.size());
    QColor const ground = QApplication::palette().brush(QPalette::Midlight).color();
    EXPECT_EQ(ground.rgb(), pixmap.toImage().pixel(0, 4)) << "too narrow for a cross";

    struct Case {
        int w, h;
        QPoint centre, corner;
    };
    // 23 x 23 gives a 22 x 22 image crossed at (11, 11) with (1, 1) left free; 30 x 8 gives 29 x 7
    // crossed at (14, 3) with (1, 6) free.
    for (Case c : {Case{23, 23, {11, 11}, {1, 1}}, Case{9, 9, {4, 4}, {0, 0}}, Case{30, 8, {14, 3}, {1, 6}}}) {
        GQUISupport::DrawCross(GSizeBase<int>(c.w, c.h), pixmap);
        QImage const image = pixmap.toImage();
        EXPECT_EQ(QSize(c.w - 1, c.h - 1), image.size());
        EXPECT_NE(ground.rgb(), image.pixel(c.centre)) << c.w << "x" << c.h << " crosses at its centre";
        EXPECT_EQ(ground.rgb(), image.pixel(c.corner)) << c.w << "x" << c.h << " leaves its inset free";
    }
}

TEST_F(UISupport, ColoursConvertBothWays) {
    GScreenColor const colour{0.25, 0.5, 1.0};
    // The colour comes back opaque, and a round trip keeps each channel within 1e-4.
    QColor const q = GQUISupport::ConvertToQColor(colour);
    EXPECT_NEAR(0.25, q.redF(), 1e-4);
    EXPECT_DOUBLE_EQ(1.0, q.alphaF());
    GScreenColor const back = GQUISupport::ConvertToGScreenColor(q);
    EXPECT_NEAR(0.5, back.green, 1e-4);
    EXPECT_NEAR(1.0, back.blue, 1e-4);
    QColor into(Qt::black);
    into.setAlphaF(0.1);
    // The form that writes into an existing colour also sets alpha to 1.0, even though into had
    // 0.1.
    GQUISupport::ConvertToQColor(colour, into);
    EXPECT_DOUBLE_EQ(1.0, into.alphaF());
}
