/*
 * Lays out one digest row as a button: a text column on the left, then a badge or trailing text,
 * then a chevron when the row has an action. The constructor builds everything from the stored
 * row, and its optional parts decide which widgets exist. Nothing is updated later, so a changed
 * row needs a new view. The button itself paints only its pressed background, and its children
 * draw over that.
 */
#include "home/views/DigestRowView.h"

#include "core/PlainTextFromMarkdown.h"
#include "home/views/DigestNewsView.h"
#include "ui/TintedChip.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace keldra {

namespace {

const QColor overdueRed(0xB9, 0x1C, 0x1C);
const QColor progressTeal(0x0D, 0x94, 0x88);
constexpr int barHeight = 4;
constexpr int newMarkSize = 7;

// An empty optional never equals a string, so a row without a reason is not quiet and keeps the
// full ink.
bool isQuiet(const std::optional<QString>& reason)
{
    return reason == QStringLiteral("nudge3") || reason == QStringLiteral("nudge7");
}

// Draws the completion bar: the track and the teal share of it.
class ProgressBar : public QWidget {
public:
    // The fraction is limited once here, so painting can multiply by it without further checks.
    ProgressBar(double progress, QWidget* parent) : QWidget(parent), fraction_(DigestRowView::barFraction(progress))
    {
        setFixedHeight(barHeight);
        // Clicks on the bar pass through to the row, which is the button.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::border());
        painter.drawRoundedRect(rect(), 2, 2);
        painter.setBrush(progressTeal);
        // The share is laid over the full track from the left: a width of 200 at 0.25 gives 50
        // points of teal.
        painter.drawRoundedRect(QRectF(0, 0, width() * fraction_, height()), 2, 2);
    }

private:
    double fraction_;
};

// Picks what ends the row. A badge wins over trailing text when both are set, and null means
// neither is, which the constructor has to check before adding it to the layout.
QWidget* endText(const DigestRow& row, QWidget* parent)
{
    if (row.badge) {
        const QColor color = row.badge->tone == DigestRow::Badge::Tone::overdue ? overdueRed : Palette::accent();
        auto* badge = new TintedChip(row.badge->text, Fonts::system(11, QFont::DemiBold), color, 0.1, QMargins(8, 3, 8, 3), 4, parent);
        badge->setObjectName(QStringLiteral("digest-badge"));
        return badge;
    }
    if (!row.trailing)
        return nullptr;
    QLabel* trailing = Labels::plainText(QStringLiteral("digest-trailing"), Fonts::system(13), parent);
    trailing->setText(*row.trailing);
    Labels::setTextColor(*trailing, Palette::mutedInk());
    return trailing;
}

} // namespace

double DigestRowView::barFraction(double progress)
{
    // NaN must be caught first: it compares false with both limits, so clamp would hand it on to
    // the painter. Other values are limited, such as -0.2 to 0 and 1.4 to 1.
    if (std::isnan(progress))
        return 1.0;
    return std::clamp(progress, 0.0, 1.0);
}

DigestRowView::DigestRowView(DigestRow row, Timestamp now, const UserCalendar& calendar, QWidget* parent)
    : QAbstractButton(parent)
    , row_(std::move(row))
{
    setObjectName(QStringLiteral("digest-row"));
    // Children take a button's background role, and so draw in its button text, which the labels'
    // inks do not set.
    setBackgroundRole(QPalette::Window);
    // From here on the code reads row_, since the row passed in has been moved from.
    setAccessibleName(plainTextFromMarkdown(row_.title));
    if (row_.action) {
        setCursor(Qt::PointingHandCursor);
        // A copy runs, since the action may rebuild the screen and free this row with its own.
        connect(this, &QAbstractButton::clicked, this, [this] {
            const std::function<void()> action = row_.action;
            action();
        });
    } else {
        // Not tappable, yet drawn like the others (a disabled row would be greyed).
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // A row with a callout or a timeline can grow tall, so its badge and chevron stay at the top
    // beside the title instead of drifting to the middle.
    const bool unfolds = !row_.changes.empty() || row_.news;
    const Qt::Alignment end = unfolds ? Qt::AlignTop : Qt::AlignVCenter;

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(12);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(6);
    QLabel* title = Labels::plainText(QStringLiteral("digest-row-title"), Fonts::named(QStringLiteral("Charter-Bold"), 15), this);
    // The mark needs both the unread flag and something that changed: either listed changes or the
    // reason "changed". An unread row with only a callout gets no mark unless that is its reason.
    if (row_.changesUnread && (!row_.changes.empty() || row_.reason == QStringLiteral("changed"))) {
        auto* dot = new QLabel(this);
        dot->setObjectName(QStringLiteral("digest-new-mark"));
        dot->setAccessibleName(QStringLiteral("New"));
        dot->setPixmap(Symbols::pixmap(QStringLiteral("circle.fill"), newMarkSize, Palette::accent(), devicePixelRatioF()));
        // Its bottom sits 1 point above the first line's baseline, however many lines the title takes.
        dot->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // With an ascent of 14 the top margin is 14 - 1 - 7 = 6, so the dot covers 6 to 13 and the
        // baseline lies at 14. The lower limit of 0 avoids a negative margin with a very small
        // font.
        dot->setContentsMargins(0, std::max(0, title->fontMetrics().ascent() - 1 - newMarkSize), 0, 0);
        titleLine->addWidget(dot, 0, Qt::AlignTop);
    }
    title->setText(plainTextFromMarkdown(row_.title));
    title->setWordWrap(true);
    title->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Labels::setTextColor(*title, isQuiet(row_.reason) ? Palette::mutedInk() : Palette::ink());
    titleLine->addWidget(title, 1);
    column->addLayout(titleLine);
    if (row_.detail && !row_.detail->isEmpty()) {
        QLabel* detail = Labels::plainText(QStringLiteral("digest-row-detail"), Fonts::named(QStringLiteral("Charter-Roman"), 14), this);
        detail->setText(plainTextFromMarkdown(*row_.detail));
        detail->setWordWrap(true);
        // The detail wraps to two lines at most; the height limit cuts off the rest.
        detail->setMaximumHeight(2 * detail->fontMetrics().lineSpacing() + 2);
        Labels::setTextColor(*detail, Palette::mutedInk());
        column->addWidget(detail);
    }
    if (row_.progress) {
        column->addSpacing(4);
        column->addWidget(new ProgressBar(*row_.progress, this));
    }
    // The callout and the timeline are independent and can both appear. They get the same unread
    // flag, so their tints match.
    if (row_.news) {
        column->addSpacing(8);
        column->addWidget(DigestNewsView::callout(*row_.news, row_.changesUnread, this));
    }
    if (!row_.changes.empty()) {
        column->addSpacing(8);
        column->addWidget(DigestNewsView::changeTimeline(row_.changes, row_.changesUnread, now, calendar, this));
    }
    layout->addLayout(column, 1);
    // The flexible spacer of at least 8 with the row's spacing on both sides: Qt puts none between
    // the column and a spacer item, and the layout's own after it, before whatever ends the row.
    const int spacerMinimum = 8;
    // This comes to 12 + 8 = 20, followed by the layout's own 12 before the next widget. It is
    // added even when nothing ends the row.
    layout->addSpacing(layout->spacing() + spacerMinimum);
    if (QWidget* trailing = endText(row_, this))
        layout->addWidget(trailing, 0, end);
    if (row_.action) {
        auto* chevron = new QLabel(this);
        chevron->setPixmap(Symbols::pixmap(QStringLiteral("chevron.right"), 12, Palette::faintestInk(), devicePixelRatioF()));
        layout->addWidget(chevron, 0, end);
    }
}

void DigestRowView::paintEvent(QPaintEvent*)
{
    // Unless pressed, the row paints nothing and the card behind it shows through.
    if (!isDown())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), Palette::panelBackground());
}

} // namespace keldra
