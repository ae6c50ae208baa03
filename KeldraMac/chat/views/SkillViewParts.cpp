/*
 * Shared pieces for the skill views: a row button that paints only its fill, labels that let the
 * mouse through to it, an Escape check and the small control look.
 */
#include "chat/views/SkillViewParts.h"

#include "ui/Fonts.h"
#include "ui/Labels.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace keldra::skill_view_parts {

PlainRowButton::PlainRowButton(QWidget* parent, std::function<QColor()> fill, qreal radius)
    : QAbstractButton(parent)
    , fill_(std::move(fill))
    , radius_(radius)
{
    setCursor(Qt::PointingHandCursor);
    // A click on a row leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

void PlainRowButton::paintEvent(QPaintEvent*)
{
    if (!fill_)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius_, radius_);
    painter.fillPath(shape, fill_());
}

QLabel* rowLabel(const QString& objectName, const QFont& font, QWidget* row)
{
    QLabel* label = Labels::plainText(objectName, font, row);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Without a role of its own, a label inside a button would take ButtonText from the button's
    // background role.
    label->setForegroundRole(QPalette::WindowText);
    return label;
}

bool cancelOnEscape(const QKeyEvent& event, const std::function<void()>& cancel)
{
    // Without a cancel action the key counts as not taken, so the caller can pass it on.
    if (event.key() != Qt::Key_Escape || !cancel)
        return false;
    cancel();
    return true;
}

void makeSmallControl(QWidget& button)
{
    button.setFont(Fonts::system(11));
    button.setAttribute(Qt::WA_MacSmallSize);
}

} // namespace keldra::skill_view_parts
