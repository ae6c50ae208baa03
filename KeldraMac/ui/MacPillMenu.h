#pragma once

#include <QToolButton>

class QMenu;

namespace keldra {

// A small pill-shaped pull-down in a list's filter row: its label and a chevron on a muted
// capsule, at its natural size. The menu is filled afresh each time it opens; the subclass says
// what the label reads and what the menu holds, and calls refresh() when either changes.
class MacPillMenu : public QToolButton {
    Q_OBJECT

public:
    explicit MacPillMenu(QWidget* parent = nullptr);

    virtual QString labelText() const = 0;
    // Fills the menu as things stand now.
    virtual void buildMenu(QMenu& menu) = 0;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // Re-reads the label after the value or the counts changed.
    void refresh();
    void paintEvent(QPaintEvent* event) override;
};

} // namespace keldra
