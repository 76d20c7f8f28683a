#pragma once
// GQUIElidedComboBox: a combo box for names of any length. Its items keep their whole texts, so
// the open list shows each one whole as far as its screen allows; the closed box shortens the
// current text with an ellipsis only when its own width is too small for it.
//
// Callers may rely on:
// - The box asks its layout for a width that draws its widest text whole (where its size policy
//   follows the contents, as a QComboBox's does by default), measured as the label is drawn.
// - SetWidthCap(width) caps the width the box asks of its layout (0: no cap, as a QComboBox);
//   given more room by its layout, it shows more of the text.
// - While the shown text is cut, the box's tool tip shows the whole current text, else the tool
//   tip the caller set, if any; an item cut in the open list has its whole text as its tool tip.
// - ShownText() is the text the closed box draws at its present size. Main thread only; the
//   items are those of the model the box was made with.
#include <QtWidgets/QComboBox>

class QStyleOptionComboBox;

class GQUIElidedComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit GQUIElidedComboBox(QWidget* parent = nullptr);
    ~GQUIElidedComboBox() override;

    void SetWidthCap(int width);
    QString ShownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void showPopup() override;

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QSize Capped(QSize hint) const;
    QSize Widened(QSize hint) const;
    int LabelRoom(QStyleOptionComboBox const& option) const;
    int WidestText() const;
    void ForgetWidestText();

    int mWidthCap = 0;
    bool mShown = false;
    // The widest item's label, icon included; -1 until measured.
    mutable int mWidestText = -1;
};
