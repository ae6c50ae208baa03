#pragma once

#include "ui/Color.h"

#include <QAbstractButton>

namespace keldra {

// A 40-point square button of the sidebar that opens the launcher: a symbol on a rounded fill.
class MacSidebarLauncherButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int side = 40;

    MacSidebarLauncherButton(QString symbol, Color symbolColor, Color fill, bool withShadow, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:

    QString symbol_;
    Color symbolColor_;
    Color fill_;
};

} // namespace keldra
