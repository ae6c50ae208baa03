#include "chat/views/MacDateDivider.h"

#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>

namespace keldra {

namespace {

QFrame* dividerRule(QWidget* parent)
{
    auto* rule = new QFrame(parent);
    rule->setFixedHeight(1);
    rule->setAutoFillBackground(true);
    const auto paint = [rule] {
        QPalette palette = rule->palette();
        palette.setColor(QPalette::Window, Palette::faintHairline());
        rule->setPalette(palette);
    };
    paint();
    QObject::connect(&Appearance::shared(), &Appearance::changed, rule, paint);
    return rule;
}

} // namespace

MacDateDivider::MacDateDivider(Timestamp date, QWidget* parent)
    : QWidget(parent)
    , date_(date)
    , text_(label(timestamp::toQDateTime(date), QDateTime::currentDateTime()))
{
    setObjectName(QStringLiteral("chat-date-divider"));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(12);
    line->addWidget(dividerRule(this), 1, Qt::AlignVCenter);
    QLabel* label = Labels::plainText(QStringLiteral("chat-date-divider-text"), Fonts::system(11, QFont::Medium), this);
    label->setText(text_);
    const auto paint = [label] { Labels::setTextColor(*label, Palette::faintInk()); };
    paint();
    connect(&Appearance::shared(), &Appearance::changed, label, paint);
    line->addWidget(label);
    line->addWidget(dividerRule(this), 1, Qt::AlignVCenter);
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
