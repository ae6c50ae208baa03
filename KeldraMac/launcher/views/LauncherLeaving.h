#pragma once

#include <QPixmap>
#include <QPointF>
#include <QWidget>

#include <functional>

namespace keldra {

struct LauncherAnimation;

// The picture of something that went (a replaced mode, a bar, the closing mode menu), fading where
// it was while the thing itself is already gone: it takes no click and no focus, and a screen reader
// finds it invisible, so nothing on its way out can be used. It deletes itself at its end.
class LauncherLeaving : public QWidget {
    Q_OBJECT

public:
    LauncherLeaving(QPixmap picture, QWidget* parent);

    // Fades from the given opacity to clear over the animation (at once without one); stepped runs
    // at every step.
    void start(const LauncherAnimation* animation, qreal fromOpacity = 1, std::function<void()> stepped = {});
    // Also scales the picture about a point of its own toward a scale while it fades.
    void shrinkToward(QPointF anchor, qreal fromScale, qreal toScale);
    // Also gives back the room it holds in its parent's layout, its height going to nothing.
    void closeRoom() { closesRoom_ = true; }

    qreal opacity() const;
    qreal scale() const;

    // The widget as it shows now, over nothing: clear where it draws nothing.
    static QPixmap pictureOf(QWidget& widget);

    // A view that another replaced: its picture fades under the one made after it, in the view's
    // place. Call it before the view goes.
    static void fadeOutReplaced(QWidget& view, const LauncherAnimation* animation);
    // A bar that leaves its box layout: its picture, taken before it changed, fades in its place
    // while the room closes, stepped running at every step. Call it once the bar is hidden; nothing
    // without an animation.
    static void fadeOutOfLayout(QWidget& bar, QPixmap picture, const LauncherAnimation* animation,
                                std::function<void()> stepped);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
    qreal progress_ = 0;
    qreal fromOpacity_ = 1;
    QPointF anchor_;
    qreal fromScale_ = 1;
    qreal toScale_ = 1;
    bool closesRoom_ = false;
    int fullHeight_ = 0;
};

} // namespace keldra
