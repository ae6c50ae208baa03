#pragma once

#include "launcher/views/LauncherCreateItem.h"

#include <QAbstractButton>

namespace keldra {

// One tile of Create New: the item's symbol on its square above its label on one line, the label
// in the item's colour while the tile is selected and in body ink otherwise. The whole padded tile
// takes the click. It reads as a button named by its section and its label, selected while it is.
class LauncherCreateTile : public QAbstractButton {
    Q_OBJECT
    // Read by assistive tools as the tile's selected state.
    Q_PROPERTY(bool selected READ isSelected)

public:
    LauncherCreateTile(LauncherCreateItem item, QWidget* parent = nullptr);

    const LauncherCreateItem& item() const { return item_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    QColor labelColour() const;
    // The label as it fits the tile's width now.
    QString shownLabel() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF labelRect() const;

    LauncherCreateItem item_;
    bool selected_ = false;
};

} // namespace keldra
