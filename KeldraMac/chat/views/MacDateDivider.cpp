#include "chat/views/MacDateDivider.h"

#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>

namespace keldra {

MacDateDivider::MacDateDivider(Timestamp date, QWidget* parent)
    : QWidget(parent)
    , date_(date)
    , text_(label(timestamp::toQDateTime(date), QDateTime::currentDateTime()))
{
    setObjectName(QStringLiteral("chat-date-divider"));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(12);
    line->addWidget(PaletteWidgets::divider(&Palette::faintHairline, this), 1, Qt::AlignVCenter);
    QLabel* label = PaletteWidgets::text(QStringLiteral("chat-date-divider-text"), Fonts::system(11, QFont::Medium),
                                         &Palette::faintInk, this);
    label->setText(text_);
    line->addWidget(label);
    line->addWidget(PaletteWidgets::divider(&Palette::faintHairline, this), 1, Qt::AlignVCenter);
}

QString MacDateDivider::text() const
{
    return text_;
}

QString MacDateDivider::label(const QDateTime& date, const QDateTime& now)
{
    const QDate day = date.toLocalTime().date();
    const QDate today = now.toLocalTime().date();
    if (day == today)
        return tr("Today");
    if (day == today.addDays(-1))
        return tr("Yesterday");
    const QLocale locale;
    if (day.year() == today.year())
        return locale.toString(day, QStringLiteral("dddd, MMMM d"));
    return locale.toString(day, QStringLiteral("MMMM d, yyyy"));
}

} // namespace keldra
