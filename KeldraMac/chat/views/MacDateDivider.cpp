#include "chat/views/MacDateDivider.h"

#include "platform/DateFormatter.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>

namespace keldra {

MacDateDivider::MacDateDivider(Timestamp date, QWidget* parent)
    : QWidget(parent)
    , date_(date)
{
    setObjectName(QStringLiteral("chat-date-divider"));
    auto* line = new QHBoxLayout(this);
    // No padding of its own: the list's spacing is all that separates it from the rows.
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    line->addWidget(PaletteWidgets::divider(&Palette::border, this), 1, Qt::AlignVCenter);
    QFont font = Fonts::system(10, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.4);
    label_ = PaletteWidgets::text(QStringLiteral("chat-date-divider-text"), font, &Palette::faintInk, this);
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(false);
    // The label keeps its natural size; the rules on either side give way.
    label_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    line->addWidget(label_, 0, Qt::AlignVCenter);
    line->addWidget(PaletteWidgets::divider(&Palette::border, this), 1, Qt::AlignVCenter);
    refresh();
}

QString MacDateDivider::text() const
{
    return text_;
}

void MacDateDivider::showEvent(QShowEvent* event)
{
    // A divider left on screen past midnight moves from "Today" to "Yesterday" when shown again.
    refresh();
    QWidget::showEvent(event);
}

void MacDateDivider::refresh()
{
    const QString text = dateDividerLabel(date_, timestamp::fromQDateTime(QDateTime::currentDateTimeUtc()));
    if (text == text_)
        return;
    text_ = text;
    label_->setText(QLocale().toUpper(text_));
}

QString MacDateDivider::dateDividerLabel(Timestamp date, Timestamp now, const QTimeZone& zone, const QLocale& locale)
{
    const QDate day = timestamp::toQDateTime(date).toTimeZone(zone).date();
    const QDate today = timestamp::toQDateTime(now).toTimeZone(zone).date();
    const QString time = date_formatter::fromSkeleton(date, QStringLiteral("jmm"), zone, locale);
    const QString dot = QStringLiteral(" \u00B7 ");
    if (day == today)
        return QStringLiteral("Today") + dot + time;
    if (day == today.addDays(-1))
        return QStringLiteral("Yesterday") + dot + time;
    return date_formatter::fromSkeleton(date, QStringLiteral("EEEMMMd"), zone, locale) + dot + time;
}

} // namespace keldra
