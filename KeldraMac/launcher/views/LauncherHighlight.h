#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

class QAbstractButton;

namespace keldra {

struct LauncherAnimation;

// The accent behind the selected element of a group (a scope chip, a tile, an import row): one
// shape that slides from element to element, under them. It follows its element wherever the layout
// moves it.
class LauncherHighlight : public QWidget {
    Q_OBJECT

public:
    // A radius that rounds the shape's ends fully, whatever its height.
    static constexpr qreal capsule = -1;

    // The accent at the opacity: a wash behind rows and tiles, solid behind the chosen scope.
    LauncherHighlight(qreal radius, QWidget* parent, qreal opacity = 0.12);

    // Moves to the element with the animation, or at once without one; none hides it.
    void follow(QWidget* target, const LauncherAnimation* animation);
    // Checks the selected button of the group, unchecks the rest, and follows the selected one.
    void select(const std::vector<QAbstractButton*>& buttons, int selected, const LauncherAnimation* animation);
    QWidget* target() const { return target_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect targetRect() const;

    qreal radius_;
    qreal opacity_;
    QPointer<QWidget> target_;
    bool sliding_ = false;
};

} // namespace keldra
