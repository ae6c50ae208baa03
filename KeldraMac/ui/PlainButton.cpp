#include "ui/PlainButton.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>

namespace keldra {

namespace {

constexpr qreal pressedOpacity = 0.7;
constexpr qreal disabledOpacity = 0.6;

// What the content shows, as assistive technology reads it: its name, else its parts' names.
QString shownText(QAccessibleInterface* part)
{
    if (!part)
        return {};
    const QString name = part->text(QAccessible::Name);
    if (!name.isEmpty())
        return name;
    QStringList parts;
    for (int index = 0; index < part->childCount(); ++index) {
        const QString text = shownText(part->child(index));
        if (!text.isEmpty())
            parts.append(text);
    }
    return parts.join(QLatin1Char(' '));
}

// A plain button reads as one button named by what it shows: its content is its face, not a
// part of its own, so it is never heard as a second control inside the first.
class PlainButtonAccessible : public QAccessibleWidget {
public:
    explicit PlainButtonAccessible(PlainButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override
    {
        const QString text = QAccessibleWidget::text(kind);
        if (kind != QAccessible::Name || !text.isEmpty())
            return text;
        return shownText(QAccessible::queryAccessibleInterface(button()->content()));
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.pressed = button()->isDown();
        state.checkable = button()->isCheckable();
        state.checked = button()->isChecked();
        return state;
    }
    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        if (action == pressAction() && button()->isEnabled())
            button()->click();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    PlainButton* button() const { return static_cast<PlainButton*>(widget()); }
};

QAccessibleInterface* plainButtonFactory(const QString& className, QObject* object)
{
    if (className != QLatin1String(PlainButton::staticMetaObject.className()))
        return nullptr;
    return new PlainButtonAccessible(static_cast<PlainButton*>(object));
}

} // namespace

PlainButton::PlainButton(QWidget* parent)
    : QAbstractButton(parent)
{
    [[maybe_unused]] static const bool described = [] {
        QAccessible::installFactory(plainButtonFactory);
        return true;
    }();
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
