/*
 * Moves one painted shape behind whichever widget of a group is selected. select marks the buttons
 * and passes the chosen one to follow, which slides or jumps there; afterwards an event filter on
 * that widget keeps the shape on it when the layout moves it. sliding_ decides which of the two
 * sets the geometry, so that they do not fight over it.
 */
#include "launcher/views/LauncherHighlight.h"

#include "launcher/views/LauncherMotion.h"
#include "ui/Palette.h"
#include "ui/RoundedRectPixmap.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>

#include <cmath>

namespace keldra {

namespace {

// From left 10 to left 30, progress 0.25 gives 15. Progress may pass 1: a width going from 40 to
// 10 would be -5 at 1.5, so sizes are held at 0 or more.
QRect between(const QRect& from, const QRect& to, qreal progress)
{
    const auto at = [progress](int a, int b) { return int(std::lround(a + (b - a) * progress)); };
    return QRect(QPoint(at(from.left(), to.left()), at(from.top(), to.top())),
                 QSize(std::max(0, at(from.width(), to.width())), std::max(0, at(from.height(), to.height()))));
}

} // namespace

LauncherHighlight::LauncherHighlight(qreal radius, QWidget* parent, qreal opacity)
    : QWidget(parent), radius_(radius), opacity_(opacity)
{
    setObjectName(QStringLiteral("launcher-highlight"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

// In the parent's coordinates, so the parent must be an ancestor of the target.
QRect LauncherHighlight::targetRect() const
{
    if (!target_)
        return {};
    return QRect(target_->mapTo(parentWidget(), QPoint(0, 0)), target_->size());
}

void LauncherHighlight::follow(QWidget* target, const LauncherAnimation* animation)
{
    if (target_ && target_ != target)
        target_->removeEventFilter(this);
    // Read before show() below: a shape that was hidden has no meaningful place to slide from and
    // jumps to its target.
    const bool wasShown = target_ && isVisible();
    target_ = target;
    if (!target_) {
        LauncherMotion::run(*this, "launcher-slide", nullptr, [](qreal) {});
        hide();
        return;
    }
    target_->installEventFilter(this);
    // Below its siblings, so the shape does not cover the element's own content.
    lower();
    show();
    const QRect from = geometry();
    sliding_ = wasShown && animation;
    LauncherMotion::run(*this, "launcher-slide", sliding_ ? animation : nullptr, [this, from](qreal progress) {
        if (progress >= 1)
            sliding_ = false;
        // The target's place is read anew at each step, so a slide still ends on an element that
        // the layout moved meanwhile.
        setGeometry(between(from, targetRect(), progress));
    });
}

void LauncherHighlight::select(const std::vector<QAbstractButton*>& buttons, int selected,
                               const LauncherAnimation* animation)
{
    // Checked for the look, "selected" for assistive technology, which reads these as buttons.
    for (size_t i = 0; i < buttons.size(); ++i) {
        buttons[i]->setChecked(int(i) == selected);
        buttons[i]->setProperty("selected", int(i) == selected);
    }
    // An index outside the list, as with an empty group, hides the shape.
    const bool inside = selected >= 0 && selected < int(buttons.size());
    follow(inside ? buttons[size_t(selected)] : nullptr, animation);
}

bool LauncherHighlight::eventFilter(QObject* watched, QEvent* event)
{
    // The layout placed the element anew: the wash goes with it, unless it is on its way there.
    if (watched == target_ && !sliding_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        setGeometry(targetRect());
    return QWidget::eventFilter(watched, event);
}

void LauncherHighlight::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor fill = Palette::accent();
    fill.setAlphaF(opacity_);
    const qreal radius = radius_ == capsule ? height() / 2.0 : radius_;
    // Copied: rasterising a rounded shape wakes the paint threads, which a showing waits for.
    RoundedRectPixmap{.size = QSizeF(size()), .radius = radius, .fill = fill}.draw(painter);
}

} // namespace keldra
