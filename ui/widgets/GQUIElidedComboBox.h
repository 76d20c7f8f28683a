#pragma once
// GQUIElidedComboBox: a combo box for names of any length. Its items keep their whole texts, so
// the open list shows each one whole as far as its screen allows; the closed box shortens the
// current text with an ellipsis only when its own width is too small for it.
//
// Callers may rely on:
// - SetWidthCap(width) caps the width the box asks of its layout (0: no cap, as a QComboBox);
//   given more room by its layout, it shows more of the text.
// - While the shown text is cut, the box's tool tip shows the whole current text, else the tool
//   tip the caller set, if any; an item cut in the open list has its whole text as its tool tip.
// - ShownText() is the text the closed box draws at its present size. Main thread only.
#include <QtWidgets/QComboBox>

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
    void paintEvent(QPaintEvent* event) override;

private:
    QSize Capped(QSize hint) const;

    int mWidthCap = 0;
};
