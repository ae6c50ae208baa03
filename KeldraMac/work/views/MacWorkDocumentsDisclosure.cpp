/*
 * Paints a one-line button of a chevron and a document count, and calls back when clicked. Its
 * expanded state never changes after construction; turnFromPreviousState only animates the angle
 * that paintEvent reads. The size hint and the painting share one font and the same two measures,
 * which must stay in step for the text to fit.
 */
#include "work/views/MacWorkDocumentsDisclosure.h"

#include "ui/Appearance.h"
#include "ui/ButtonAccessible.h"
#include "ui/Easing.h"
#include "ui/Fonts.h"
#include "ui/Motion.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QFontMetrics>
#include <QPainter>

namespace keldra {

namespace {

// The chevron is centred in a frame 22 wide and a gap of 6 follows, so the text starts at 28.
constexpr int disclosureChevronFrame = 22;
constexpr int disclosureGap = 6;

QFont disclosureFont()
{
    return Fonts::system(11, QFont::Medium);
}

} // namespace

MacWorkDocumentsDisclosure::MacWorkDocumentsDisclosure(int count, bool isExpanded, bool isSelected,
                                                       std::function<void()> onToggle, QWidget* parent)
    : QAbstractButton(parent)
    , isExpanded_(isExpanded)
    , isSelected_(isSelected)
    , angle_(isExpanded ? 90 : 0)
{
    // The static makes the description run once, with the first disclosure, and not for each one.
    [[maybe_unused]] static const bool described = (ButtonAccessible::describe(staticMetaObject), true);
    setObjectName(QStringLiteral("work-row-disclosure"));
    // Reached by Tab; a click leaves focus alone, as the card it rebuilds would hand it on.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setText(countText(count));
    setAccessibleName(isExpanded ? QStringLiteral("Hide documents") : QStringLiteral("Show documents"));
    // The count is what the control holds; the name says what pressing it does.
    setProperty("value", text());
    // Takes the full width on offer, so the free room beside the text can be clicked too; the
    // height stays that of the size hint.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [onToggle = std::move(onToggle)] {
        if (onToggle)
            onToggle();
    });
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void MacWorkDocumentsDisclosure::turnFromPreviousState()
{
    // An expanded disclosure turns from 0 to 90, a collapsed one from 90 to 0. The end is read
    // from angle_, so call this while it still holds the resting value the constructor gave it.
    const qreal from = isExpanded_ ? 0 : 90;
    const qreal to = angle_;
    motion::animate(this, "turn", motion::quick, Easing::easeInOut(), [this, from, to](qreal progress) {
        angle_ = motion::between(from, to, progress);
        update();
    });
}

QString MacWorkDocumentsDisclosure::countText(int count)
{
    return count == 1 ? QStringLiteral("1 document") : QStringLiteral("%1 documents").arg(count);
}

QSize MacWorkDocumentsDisclosure::sizeHint() const
{
    const QFontMetrics metrics(disclosureFont());
    // A text 70 wide asks for 22 + 6 + 70 = 98; the height is at least 18, however small the font.
    return {disclosureChevronFrame + disclosureGap + metrics.horizontalAdvance(text()), std::max(18, metrics.height())};
}

void MacWorkDocumentsDisclosure::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = isSelected_ ? Palette::accentSecondaryText() : Palette::mutedInk();
    const QPixmap chevron =
        Symbols::pixmap(QStringLiteral("chevron.right"), 9, colour, devicePixelRatioF());
    // The target is in logical units and the source in pixels: at a ratio of 2, an image of 18
    // pixels fills 9 units.
    const QSizeF size = chevron.deviceIndependentSize();
    painter.save();
    // With the origin at the frame's centre, the chevron turns about its own middle. Positive
    // angles turn clockwise, so 90 points it down.
    painter.translate(disclosureChevronFrame / 2.0, height() / 2.0);
    painter.rotate(angle_);
    painter.drawPixmap(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size), chevron, QRectF(chevron.rect()));
    // Undoes the shift and the turn, or the count would be drawn rotated with the chevron.
    painter.restore();
    painter.setFont(disclosureFont());
    painter.setPen(colour);
    painter.drawText(QRect(disclosureChevronFrame + disclosureGap, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
    if (hasFocus()) {
        painter.setPen(QPen(Palette::accent(), 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
}

} // namespace keldra
