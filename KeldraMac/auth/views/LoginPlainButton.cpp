/*
 * Wraps one content widget in a button that paints nothing of its own and shows the pressed and
 * disabled states by fading as a whole.
 */
#include "auth/views/LoginPlainButton.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>

namespace keldra {

namespace {

constexpr qreal pressedOpacity = 0.7;
constexpr qreal disabledOpacity = 0.6;

} // namespace

LoginPlainButton::LoginPlainButton(QWidget* parent)
    : QAbstractButton(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::pressed, this, &LoginPlainButton::updateDimming);
    connect(this, &QAbstractButton::released, this, &LoginPlainButton::updateDimming);
}

void LoginPlainButton::setContent(QWidget* content)
{
    // Deleting the old content also takes it out of the layout, so the button holds one at a time.
    // The new widget must not be null or the one already held; the layout makes it a child of the
    // button.
    delete content_;
    content_ = content;
    // Clicks anywhere on the content belong to the button.
    content_->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout()->addWidget(content_);
    content_->show();
    updateGeometry();
}

void LoginPlainButton::setPadding(const QMargins& padding)
{
    layout()->setContentsMargins(padding);
}

void LoginPlainButton::paintEvent(QPaintEvent*)
{
}

void LoginPlainButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        updateDimming();
    QAbstractButton::changeEvent(event);
}

void LoginPlainButton::updateDimming()
{
    // Disabled wins over pressed: a button disabled while held down shows 0.6, not 0.7.
    const qreal opacity = !isEnabled() ? disabledOpacity : isDown() ? pressedOpacity : 1.0;
    if (opacity == 1.0) {
        // Qt deletes the effect that is replaced or cleared here, so none pile up.
        setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(opacity);
    setGraphicsEffect(effect);
}

} // namespace keldra
