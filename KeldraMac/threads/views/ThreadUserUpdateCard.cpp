/*
 * Draws one user update as a single large button. The constructor fills an inner widget from the
 * update, with addHeader making the top line, and keeps no copy of the update, so a changed one
 * needs a new card. That inner widget lets mouse events through to the button, whose clicked
 * signal runs the callback. paintEvent draws the wash and outline beneath the texts, and sizeHint
 * follows the layout.
 */
#include "threads/views/ThreadUserUpdateCard.h"

#include "threads/views/TimelineRowParts.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace keldra {

namespace {

constexpr int userCardPadding = 12;
constexpr int userCardRadius = 16;
constexpr int userCardPreviewLines = 4;
constexpr qreal userCardWashOpacity = 0.05;
constexpr qreal userCardOutlineOpacity = 0.25;
const QString untitledNoteTitle = QStringLiteral("Untitled note");

// Takes the colour by value, so the caller's own colour keeps its alpha and can be tinted twice,
// as paintEvent does.
QColor userCardTint(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// A title of any length, wrapped onto as many lines as it needs.
QLabel* userCardTitle(const QString& title, QWidget* parent)
{
    QLabel* label = Labels::plainText(QStringLiteral("thread-user-update-title"), Fonts::system(14, QFont::DemiBold),
                                      parent);
    label->setText(title);
    label->setWordWrap(true);
    // An explicit minimum replaces the label's own, so one long word cannot hold the card wider
    // than its column.
    label->setMinimumWidth(1);
    PaletteWidgets::followTextColour(*label, Palette::ink);
    return label;
}

} // namespace

ThreadUserUpdateCard::ThreadUserUpdateCard(APIThreadUserUpdate update, std::function<void()> onOpen,
                                           QWidget* parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("thread-user-update"));
    setCursor(Qt::PointingHandCursor);
    // The button has no text of its own, so a screen reader gets title and preview here. The title
    // is included even when the card leaves out its line.
    setAccessibleName(QStringLiteral("Your update, ") + update.title + QStringLiteral(". ") + update.preview);
    setAccessibleDescription(tr("Opens the note"));
    // Calling an empty std::function throws, so without a callback a click is left unconnected.
    if (onOpen)
        connect(this, &QAbstractButton::clicked, this, [onOpen = std::move(onOpen)] { onOpen(); });

    content_ = new QWidget(this);
    content_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Inside a button the labels would take the button's text colour over their own.
    content_->setBackgroundRole(QPalette::Window);
    auto* stack = new QVBoxLayout(content_);
    stack->setContentsMargins(userCardPadding, userCardPadding, userCardPadding, userCardPadding);
    stack->setSpacing(6);
    addHeader(update, *stack);
    // Only this exact title is dropped; the card then goes from the header straight to the
    // preview.
    if (update.title != untitledNoteTitle)
        stack->addWidget(userCardTitle(update.title, content_));
    if (!update.preview.isEmpty())
        stack->addWidget(timeline_row_parts::bodyText(QStringLiteral("thread-user-update-preview"), update.preview,
                                                      Fonts::system(14), Palette::ink, userCardPreviewLines, content_));

    // The outer layout stretches the content over the whole button. It is also what sizeHint
    // reads, so it must stay installed.
    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->addWidget(content_);
}

// Parents its labels to content_, which must therefore exist before this is called.
void ThreadUserUpdateCard::addHeader(const APIThreadUserUpdate& update, QVBoxLayout& stack)
{
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    QLabel* icon = PaletteWidgets::symbol(QStringLiteral("square.and.pencil"), 11, Palette::headingInk, content_);
    icon->setObjectName(QStringLiteral("thread-user-update-icon"));
    header->addWidget(icon);
    QLabel* label = Labels::plainText(QStringLiteral("thread-user-update-label"), Fonts::system(12, QFont::DemiBold),
                                      content_);
    label->setText(tr("Your update"));
    PaletteWidgets::followTextColour(*label, Palette::headingInk);
    header->addWidget(label);
    header->addStretch(1);
    // The date is optional, and the stretch before it pushes it to the right edge.
    if (update.occurredAt)
        header->addWidget(timeline_row_parts::dateLabel(*update.occurredAt, content_));
    stack.addLayout(header);
}

QSize ThreadUserUpdateCard::sizeHint() const
{
    return layout()->sizeHint();
}

void ThreadUserUpdateCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor green = Palette::headingInk();
    painter.setPen(QPen(userCardTint(green, userCardOutlineOpacity), 1));
    painter.setBrush(userCardTint(green, userCardWashOpacity));
    // The one-point pen is centred on the path, so half a point of inset keeps it whole: on a card
    // 200 wide the path runs from 0.5 to 199.5 and the stroke covers 0 to 200.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), userCardRadius, userCardRadius);
}

} // namespace keldra
