#pragma once

#include <QPushButton>

namespace keldra {

// A chip of the search's filter row: its title, and for a pull-down a chevron after it, on a capsule
// in the accent while on, else in the chip fill with a hairline outline. Drawn here rather than by a
// style sheet, whose radius cannot follow the chip's height.
class LauncherFilterChip : public QPushButton {
public:
    LauncherFilterChip(const QString& objectName, const QString& title, bool on, bool chevron, QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor ink() const;

    QString title_;
    bool on_;
    bool chevron_;
};

} // namespace keldra
