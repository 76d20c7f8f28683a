#pragma once
// What the X platform's generic theme tells Qt: dialog buttons carry the style's stock icons.
// Installed with QApplication::setStyle for a case, and the style before it put back after.
#include <QtWidgets/QApplication>
#include <QtWidgets/QProxyStyle>
#include <QtWidgets/QStyleFactory>

class StockIconStyle : public QProxyStyle {
public:
    StockIconStyle() : QProxyStyle(QStyleFactory::create("Fusion")) {}
    int styleHint(StyleHint hint, QStyleOption const* option, QWidget const* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

class ScopedStockIconStyle {
public:
    ScopedStockIconStyle() : mStyle(QApplication::style()->objectName()) { QApplication::setStyle(new StockIconStyle); }
    ~ScopedStockIconStyle() { QApplication::setStyle(QStyleFactory::create(mStyle)); }
    ScopedStockIconStyle(ScopedStockIconStyle const&) = delete;
    ScopedStockIconStyle& operator=(ScopedStockIconStyle const&) = delete;

private:
    QString mStyle;
};
