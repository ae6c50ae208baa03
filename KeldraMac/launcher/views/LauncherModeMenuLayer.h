#pragma once

#include "launcher/LauncherMode.h"

#include <QPointer>
#include <QWidget>

namespace keldra {

class LauncherController;
class LauncherLeaving;
class LauncherModeMenuCard;
class LauncherModeView;

// The mode menu, laid over its whole mode view inside the launcher's card. Open, it takes every
// click over the view (one beside its card closes it, reaching nothing under it) and no key: keys
// stay the mode view's, whose Escape closes it. Its card grows from 0.96 at its top-leading corner
// and fades in; closing, it shrinks and fades back as a picture, so it takes nothing on its way out.
// Each closing gives the view's field the focus.
class LauncherModeMenuLayer : public QWidget {
    Q_OBJECT

public:
    static constexpr int cardWidth = 210;
    // The card's top-leading corner in the view: just below the mode button.
    static constexpr QPoint cardCorner{8, 44};
    static constexpr qreal closedScale = 0.96;

    LauncherModeMenuLayer(LauncherController& launcher, LauncherMode current, LauncherModeView& view);

    bool isOpen() const { return open_; }
    void toggle();
    void open();
    void close();
    // Closed and still, for a view that starts over.
    void closeAtOnce();
    // Closes, then presents the mode when it is another.
    void select(LauncherMode mode);

    // The card as drawn now, in the view's coordinates, and its opacity; empty once it has gone.
    QRectF shownCard() const;
    qreal shownOpacity() const;
    // The height of the view the open card needs.
    int neededHeight() const;
    // The row the pointer is on; -1 for none.
    int activeRow() const;

signals:
    void openChanged(bool open);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    qreal scaleAt(qreal progress) const;
    // Stops the card's entrance and drops its effect.
    void settle();

    LauncherController& launcher_;
    LauncherMode current_;
    LauncherModeView& view_;
    LauncherModeMenuCard* card_;
    QPointer<LauncherLeaving> leaving_;
    bool open_ = false;
    // How far the card has come in: 0 closed, 1 open; a spring passes 1 on its way.
    qreal progress_ = 0;
};

} // namespace keldra
