#include "home/views/MacHomeTimeView.h"

#include "core/Clock.h"
#include "core/Timestamp.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace keldra {

namespace {

QString dayTitle(QDate day)
{
    return QLocale().toString(day, QStringLiteral("ddd MMM d"));
}

QToolButton* makeStepButton(const QString& symbol, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIcon(Symbols::icon(symbol, 12, Palette::secondaryText()));
    return button;
}

} // namespace

MacHomeTimeView::MacHomeTimeView(HomeTimeGrain grain, const Clock& clock, QWidget* parent)
    : QWidget(parent)
    , grain_(grain)
    , clock_(clock)
    , anchor_(timestamp::toQDateTime(clock.now()).toLocalTime().date())
    , title_(new QLabel(this))
{
    setObjectName(QStringLiteral("home-time"));
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(Fonts::named(QStringLiteral("Charter-Bold"), 15));

    auto* previous = makeStepButton(QStringLiteral("chevron.left"), QStringLiteral("home-time-previous"), this);
    auto* next = makeStepButton(QStringLiteral("chevron.right"), QStringLiteral("home-time-next"), this);
    auto* today = new QPushButton(tr("Today"), this);
    today->setObjectName(QStringLiteral("home-time-today"));
    connect(previous, &QToolButton::clicked, this, &MacHomeTimeView::showPrevious);
    connect(next, &QToolButton::clicked, this, &MacHomeTimeView::showNext);
    connect(today, &QPushButton::clicked, this, &MacHomeTimeView::showToday);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 8, 12, 8);
    header->addWidget(title_, 1);
    header->addWidget(previous);
    header->addWidget(today);
    header->addWidget(next);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addStretch(1);
    applyAnchor();
}

QDate MacHomeTimeView::firstDay() const
{
    return grain_ == HomeTimeGrain::day ? anchor_ : anchor_.addDays(1 - anchor_.dayOfWeek());
}

QDate MacHomeTimeView::lastDay() const
{
    return grain_ == HomeTimeGrain::day ? anchor_ : firstDay().addDays(6);
}

QString MacHomeTimeView::title() const
{
    if (grain_ == HomeTimeGrain::day)
        return dayTitle(anchor_);
    return dayTitle(firstDay()) + QStringLiteral(" – ") + dayTitle(lastDay());
}

void MacHomeTimeView::showPrevious()
{
    step(-1);
}

void MacHomeTimeView::showNext()
{
    step(1);
}

void MacHomeTimeView::showToday()
{
    anchor_ = timestamp::toQDateTime(clock_.now()).toLocalTime().date();
    applyAnchor();
}

void MacHomeTimeView::step(int direction)
{
    anchor_ = anchor_.addDays(direction * (grain_ == HomeTimeGrain::day ? 1 : 7));
    applyAnchor();
}

void MacHomeTimeView::applyAnchor()
{
    title_->setText(title());
}

} // namespace keldra
