/*
 * Makes two checkable buttons from one table and keeps their look in step with direction_, which
 * the owner sets. A tap flips a button's check, redraw() puts it back to match direction_, and
 * then onTap_ reports which thumb was tapped. The display changes once the owner calls
 * setDirection(), or when the appearance changes. redraw() finds the buttons by object name, so
 * both must exist before the constructor calls it.
 */
#include "threads/views/ThreadThumbsButtons.h"

#include "ui/Appearance.h"
#include "ui/BareToolButton.h"
#include "ui/ButtonAccessible.h"
#include "ui/GlassCircleButton.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QToolButton>

namespace keldra {

namespace {

// objectName is more than a label for the widget: redraw() uses it to find the button again, so
// each row of the table needs its own.
struct Thumb {
    SuccessSignalDirection direction;
    const char* objectName;
    const char* symbol;
    const char* label;
};

// The order here is the order from left to right.
constexpr Thumb thumbButtons[] = {
    {SuccessSignalDirection::up, "thread-thumb-up", "hand.thumbsup", "Went well"},
    {SuccessSignalDirection::down, "thread-thumb-down", "hand.thumbsdown", "Didn't go well"},
};

// In the toolbar a thumb is only its symbol: given, it is filled and green, on no panel. Elsewhere it
// is a round glass button. Checkable all the same, so a screen reader hears which one is selected.
QAbstractButton* makeThumb(const Thumb& thumb, ThreadThumbsButtons::Style style, QWidget* parent)
{
    const QString label = QString::fromUtf8(thumb.label);
    QAbstractButton* button = nullptr;
    if (style == ThreadThumbsButtons::Style::toolbar) {
        auto* tool = new BareToolButton(parent);
        tool->setFixedSize(28, 28);
        tool->setIconSize(QSize(13, 13));
        tool->setToolTip(label);
        button = tool;
    } else {
        const GlassCircleLabel face{GlassCircleLabel::Symbol{QString::fromLatin1(thumb.symbol)},
                                    Palette::shared()[Palette::Entry::deepInk], 1, GlassSurfaceStyle::glass};
        button = new GlassCircleButton(face, label, parent);
    }
    button->setObjectName(QString::fromLatin1(thumb.objectName));
    // Read as a button that is selected while given, not as a check box.
    ButtonAccessible::describe(*button);
    button->setAccessibleName(label);
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

ThreadThumbsButtons::ThreadThumbsButtons(std::optional<SuccessSignalDirection> direction, Style style,
                                         std::function<void(SuccessSignalDirection)> onTap, QWidget* parent)
    : QWidget(parent), direction_(direction), style_(style), onTap_(std::move(onTap))
{
    setObjectName(QStringLiteral("thread-thumbs"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(style == Style::toolbar ? 6 : 8);
    for (const Thumb& thumb : thumbButtons) {
        QAbstractButton* button = makeThumb(thumb, style, this);
        // The owner decides the direction, so the check a click or a screen reader's toggle flips is
        // put back; toggled rather than clicked, as the toggle clicks nothing.
        connect(button, &QAbstractButton::toggled, this, [this, direction = thumb.direction] {
            redraw();
            if (onTap_)
                onTap_(direction);
        });
        row->addWidget(button);
    }
    connect(&Appearance::shared(), &Appearance::changed, this, &ThreadThumbsButtons::redraw);
    redraw();
}

// An unchanged direction costs no redraw. A nullopt clears the choice and leaves both thumbs
// unfilled.
void ThreadThumbsButtons::setDirection(std::optional<SuccessSignalDirection> direction)
{
    if (direction_ == direction)
        return;
    direction_ = direction;
    redraw();
}

void ThreadThumbsButtons::redraw()
{
    for (const Thumb& thumb : thumbButtons) {
        auto* button = findChild<QAbstractButton*>(QString::fromLatin1(thumb.objectName));
        // An empty direction_ equals neither thumb, so then none is chosen.
        const bool chosen = direction_ == thumb.direction;
        const QString symbol = QString::fromLatin1(thumb.symbol) + (chosen ? QStringLiteral(".fill") : QString());
        // The class of the button tells the two styles apart. A glass button's label is copied and
        // given a new symbol and tint, which keeps the other settings makeThumb() chose; a toolbar
        // button just gets a new icon.
        if (auto* glass = qobject_cast<GlassCircleButton*>(button)) {
            GlassCircleLabel face = glass->label();
            face.content = GlassCircleLabel::Symbol{symbol};
            face.tint = Palette::shared()[chosen ? Palette::Entry::headingInk : Palette::Entry::deepInk];
            glass->setLabel(std::move(face));
        } else {
            button->setIcon(Symbols::icon(symbol, 13, chosen ? Palette::headingInk() : Palette::mutedInk()));
        }
        // Without the blocker, setChecked() would emit toggled, whose handler calls redraw() again
        // and reports a tap that nobody made.
        const QSignalBlocker quiet(button);
        button->setChecked(chosen);
        // Screen readers are told just when the state differs from the last one stored. On the
        // first draw the property is missing and reads as false, so an unchosen thumb sends no
        // event. The properties are set before the event goes out, so a reader that asks in reply
        // finds the new values.
        if (button->property("selected").toBool() != chosen) {
            button->setProperty("selected", chosen);
            button->setProperty("value", chosen ? QStringLiteral("Selected") : QString());
            QAccessible::State changed;
            // Marks which state changed, not its new value, so it is true for a deselection too.
            changed.selected = true;
            QAccessibleStateChangeEvent event(button, changed);
            QAccessible::updateAccessibility(&event);
        }
        button->setAccessibleDescription(chosen ? QStringLiteral("Tap to take it back")
                                                : QStringLiteral("Records how the latest development went, for your "
                                                                 "Success Patterns"));
    }
}

} // namespace keldra
