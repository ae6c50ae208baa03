#include "ui/PlainButton.h"

#include "ui/ButtonAccessible.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>

namespace keldra {

namespace {

constexpr qreal pressedOpacity = 0.7;
constexpr qreal disabledOpacity = 0.6;

} // namespace

PlainButton::PlainButton(QWidget* parent)
    : QAbstractButton(parent)
{
    // A plain button reads as one button named by what it shows: its content is its face, not a
    // part of its own, so it is never heard as a second control inside the first.
    [[maybe_unused]] static const bool described = (ButtonAccessible::describe(staticMetaObject), true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::pressed, this, &PlainButton::updateDimming);
    connect(this, &QAbstractButton::released, this, &PlainButton::updateDimming);
}

void PlainButton::setContent(QWidget* content)
{
    delete content_;
    content_ = content;
    // Clicks anywhere on the content belong to the button.
    content_->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout()->addWidget(content_);
    content_->show();
    updateGeometry();
}

void PlainButton::setPadding(const QMargins& padding)
{
    layout()->setContentsMargins(padding);
}

void PlainButton::paintEvent(QPaintEvent*)
{
}

void PlainButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        updateDimming();
    QAbstractButton::changeEvent(event);
}

void PlainButton::updateDimming()
{
    const qreal opacity = !isEnabled() ? disabledOpacity : isDown() ? pressedOpacity : 1.0;
    if (opacity == 1.0) {
        setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(opacity);
    setGraphicsEffect(effect);
}

} // namespace keldra
