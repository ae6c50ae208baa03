/*
 * Builds the card for one linked piece of work in a single pass, reading the item and keeping
 * nothing of it. The heading holds title and progress text, a bar follows if progressValue finds a
 * value, then the line from detailLine and, for work that looks done, a closing note. The two
 * static functions use nothing but their arguments, so they can be called without a card.
 */
#include "threads/views/ThreadWorkItemCard.h"

#include "platform/DateFormatter.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>

namespace keldra {

namespace {

constexpr int barHeight = 6;
// QProgressBar counts in integers, so the share is kept in thousandths.
constexpr int barSteps = 1000;

// A capsule track with the teal share of it filled; read out as a progress bar with its value.
class WorkProgressBar : public QProgressBar {
public:
    WorkProgressBar(double value, QWidget* parent) : QProgressBar(parent)
    {
        setObjectName(QStringLiteral("thread-work-item-bar"));
        setRange(0, barSteps);
        // Expects a share from 0 to 1, which progressValue supplies: 3 of 8 is 0.375 and becomes
        // step 375.
        setValue(qRound(value * barSteps));
        setTextVisible(false);
        setFixedHeight(barHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const qreal radius = height() / 2.0;
        painter.setBrush(Palette::separator());
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
        painter.setBrush(Palette::teal());
        // The filled width is the share of the whole track: step 375 on a bar 200 wide fills 75.
        painter.drawRoundedRect(QRectF(0, 0, width() * value() / qreal(barSteps), height()), radius, radius);
    }
};

// A source it does not know still gets a word, so the detail line never starts empty.
QString kindText(const QString& source)
{
    if (source == u"openspec")
        return QStringLiteral("OpenSpec change");
    if (source == u"checklist")
        return QStringLiteral("Checklist");
    return QStringLiteral("Work");
}

} // namespace

ThreadWorkItemCard::ThreadWorkItemCard(const APIThreadWork::Linked& item, QWidget* parent)
    : TintedCard(Palette::teal, 0.04, 0.25, parent)
{
    setObjectName(QStringLiteral("thread-work-item"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(12, 12, 12, 12);
    stack->setSpacing(6);

    // The two texts share their first baseline: the smaller one drops by the difference of ascents.
    const QFont titleFont = Fonts::system(15, QFont::DemiBold);
    const QFont progressFont = Fonts::system(12, QFont::Medium);
    auto* heading = new QHBoxLayout;
    QLabel* title = PaletteWidgets::text(QStringLiteral("thread-work-item-title"), titleFont, Palette::label, this);
    title->setText(item.title);
    title->setWordWrap(true);
    title->setMinimumWidth(1);
    // Caps the title at the height of two lines; with a line spacing of 18 that is 36.
    title->setMaximumHeight(QFontMetrics(titleFont).lineSpacing() * 2);
    heading->addWidget(title, 1, Qt::AlignTop);
    QLabel* progress =
        PaletteWidgets::text(QStringLiteral("thread-work-item-progress"), progressFont, Palette::faintInk, this);
    progress->setText(item.progressLabel());
    // Holds only while both labels are aligned to the top. Ascents of 15 and 12, for instance,
    // push the smaller text down by 3.
    progress->setContentsMargins(0, QFontMetrics(titleFont).ascent() - QFontMetrics(progressFont).ascent(), 0, 0);
    heading->addWidget(progress, 0, Qt::AlignTop);
    stack->addLayout(heading);

    if (const std::optional<double> value = progressValue(item))
        stack->addWidget(new WorkProgressBar(*value, this));

    QLabel* detail = PaletteWidgets::paragraph(QStringLiteral("thread-work-item-detail"),
                                               detailLine(item, QTimeZone::systemTimeZone(), QLocale()),
                                               Fonts::system(11), Palette::faintInk, this);
    stack->addWidget(detail);

    // The note follows looksDone, while the bar follows isFinished and the counts, so the two are
    // decided separately.
    if (item.looksDone)
        stack->addWidget(PaletteWidgets::paragraph(
            QStringLiteral("thread-work-item-done"),
            tr("This work is finished. Mark what it was for as done on the web or in the desktop app."),
            Fonts::system(11, QFont::Medium), Palette::teal, this));
}

// Finished work fills the bar whatever its counts say: 2 of 5 with isFinished set still gives 1.0.
std::optional<double> ThreadWorkItemCard::progressValue(const APIThreadWork::Linked& item)
{
    if (item.isFinished)
        return 1.0;
    // Also keeps the division below from meeting a total of zero.
    if (!item.done || !item.total || *item.total < 1)
        return std::nullopt;
    // The casts avoid integer division, so 3 of 4 gives 0.75 and not 0. A count past its total is
    // held at full: 7 of 5 gives 1.0.
    return std::min(double(*item.done) / double(*item.total), 1.0);
}

// With every part present it reads like "Checklist · Advances Send the draft · Seen on Studio, Mar
// 4" in an English locale. Parts that are missing leave no separator behind; an item with no
// action or device gives just its kind.
QString ThreadWorkItemCard::detailLine(const APIThreadWork::Linked& item, const QTimeZone& zone,
                                       const QLocale& locale)
{
    QStringList parts{kindText(item.source)};
    if (item.action)
        parts << QStringLiteral("Advances ") + item.action->title;
    // Names the first device in the list and no other; front() needs the list to be non-empty.
    if (!item.devices.empty()) {
        const APIThreadWork::Device& device = item.devices.front();
        QString seen = QStringLiteral("Seen on ") + device.label;
        if (device.lastSeenAt)
            seen += QStringLiteral(", ") + date_formatter::fromSkeleton(*device.lastSeenAt, QStringLiteral("MMMd"),
                                                                         zone, locale);
        parts << seen;
    }
    return parts.join(QStringLiteral(" · "));
}

} // namespace keldra
