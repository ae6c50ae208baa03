#include "threads/views/ThreadUserUpdateRow.h"

#include "threads/views/TimelineRowParts.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace keldra {

namespace {

constexpr int userRailWidth = 8;
constexpr int userRailGap = 8;

QColor userUpdateTint(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

} // namespace

ThreadUserUpdateRow::ThreadUserUpdateRow(APIThreadUserUpdate update, std::function<void()> onOpen, QWidget* parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("thread-user-update"));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Your update, ") + update.title + QStringLiteral(". ") + update.preview);
    setAccessibleDescription(tr("Opens the note"));
    if (onOpen)
        connect(this, &QAbstractButton::clicked, this, [onOpen = std::move(onOpen)] { onOpen(); });

    card_ = new QWidget(this);
    card_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Inside a button the labels would take the button's text colour over their own.
    card_->setBackgroundRole(QPalette::Window);
    auto* stack = new QVBoxLayout(card_);
    stack->setContentsMargins(12, 12, 12, 12);
    stack->setSpacing(6);

    const QColor green = Palette::greenInk();
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    auto* icon = new QLabel(card_);
    icon->setPixmap(Symbols::pixmap(QStringLiteral("square.and.pencil"), 11, green, devicePixelRatioF()));
    header->addWidget(icon);
    QLabel* label = Labels::plainText(QStringLiteral("thread-user-update-label"), Fonts::system(12, QFont::DemiBold),
                                      card_);
    label->setText(tr("Your update"));
    Labels::setTextColor(*label, green);
    header->addWidget(label);
    header->addStretch(1);
    if (update.occurredAt)
        header->addWidget(timeline_row_parts::dateLabel(*update.occurredAt, card_));
    stack->addLayout(header);

    if (update.title != QStringLiteral("Untitled note"))
        stack->addWidget(timeline_row_parts::bodyText(QStringLiteral("thread-user-update-title"), update.title,
                                                      Fonts::system(14, QFont::DemiBold), Palette::primaryText(), 2,
                                                      card_));
    if (!update.preview.isEmpty())
        stack->addWidget(timeline_row_parts::bodyText(QStringLiteral("thread-user-update-preview"), update.preview,
                                                      Fonts::system(14), Palette::primaryText(), 4, card_));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(userRailWidth + userRailGap, 0, 0, 0);
    row->addWidget(card_);
}

QSize ThreadUserUpdateRow::sizeHint() const
{
    return layout()->sizeHint();
}

void ThreadUserUpdateRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor green = Palette::greenInk();

    // The rail: a ring near the top over a line to the bottom.
    const qreal centre = userRailWidth / 2.0;
    painter.fillRect(QRectF(centre - 0.5, 6 + userRailWidth, 1, height() - 6 - userRailWidth), Palette::border());
    painter.setPen(QPen(green, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(0.75, 6.75, userRailWidth - 1.5, userRailWidth - 1.5));

    const QRectF card = QRectF(card_->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(userUpdateTint(green, 0.25), 1));
    painter.setBrush(userUpdateTint(green, 0.05));
    painter.drawRoundedRect(card, 16, 16);
}

} // namespace keldra
