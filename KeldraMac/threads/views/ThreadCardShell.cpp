/*
 * Builds a thread's card partly from widgets and partly by painting. The constructor lays out
 * title, summary and a row of marks beside a space it keeps free, and paintEvent() draws the card,
 * and in that space the icon circle and the unread dot. The children let the mouse through, so the
 * card itself gets press and release and calls onTap_ when both fall within its rounded shape.
 * Positions used by layout and painting come from the same constants.
 */
#include "threads/views/ThreadCardShell.h"

#include "core/PlainTextFromMarkdown.h"
#include "threads/views/ThreadNextMeetingBadge.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/IconFillStyle.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace keldra {

namespace {

constexpr int cardPadding = 16;
constexpr qreal cardRadius = 20;
constexpr int cardIconSide = 36;
constexpr int cardIconGap = 12;
constexpr int cardDotSide = 8;
constexpr int pillSidePadding = 8;
constexpr int pillVerticalPadding = 2;
constexpr qreal pillRadius = 6;
constexpr int pillSymbolGap = 3;

// A fixed colour, the same in light and dark, unlike those read from Palette.
const QColor cardStarAmber(217, 119, 6);

// Pills and the meeting mark measure and paint with this one font; using another in only one of
// those places would make the text miss its box.
QFont shellPillFont()
{
    return Fonts::system(10, QFont::DemiBold);
}

// One small mark: an optional symbol and a text on a rounded fill.
class ShellPill : public QWidget {
public:
    ShellPill(QString text, std::optional<QString> symbol, Color foreground, Color background, QWidget* parent)
        : QWidget(parent), text_(std::move(text)), symbol_(std::move(symbol)), foreground_(std::move(foreground)),
          background_(std::move(background))
    {
        setAccessibleName(text_);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    const QString& text() const { return text_; }
    const std::optional<QString>& symbol() const { return symbol_; }

    // The symbol is a square as high as the font. With a text 30 wide and a font 12 high, the pill
    // is 30 + 16 = 46 wide, or 61 with a symbol and its gap, and 16 high.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(shellPillFont());
        int width = metrics.horizontalAdvance(text_) + 2 * pillSidePadding;
        if (symbol_)
            width += metrics.height() + pillSymbolGap;
        return {width, metrics.height() + 2 * pillVerticalPadding};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), pillRadius, pillRadius);
        painter.fillPath(shape, background_.current());
        const QFontMetrics metrics(shellPillFont());
        // Follows the sum in sizeHint(): the text starts at 8, or at 8 + 12 + 3 = 23 after a
        // symbol 12 wide. What remains on the right is the other side padding.
        int left = pillSidePadding;
        if (symbol_) {
            const int side = metrics.height();
            painter.drawPixmap(left, (height() - side) / 2,
                               Symbols::pixmap(*symbol_, side, foreground_.current(), devicePixelRatioF()));
            left += side + pillSymbolGap;
        }
        painter.setFont(shellPillFont());
        painter.setPen(foreground_.current());
        painter.drawText(rect().adjusted(left, 0, 0, 0), Qt::AlignLeading | Qt::AlignVCenter, text_);
    }

private:
    QString text_;
    std::optional<QString> symbol_;
    Color foreground_;
    Color background_;
};

// The next meeting, worded relative to the card's now.
class ShellMeetingMark : public QWidget {
public:
    ShellMeetingMark(ThreadNextMeetingBadge badge, QWidget* parent) : QWidget(parent), badge_(std::move(badge))
    {
        setObjectName(QStringLiteral("thread-next-meeting"));
        setAccessibleName(badge_.accessibleLabel());
        setToolTip(badge_.toolTip());
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        // Rounded up, because cutting off a fraction would leave the wording less room than it
        // measures.
        return {int(std::ceil(badge_.width(shellPillFont()))), QFontMetrics(shellPillFont()).height()};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        badge_.paint(painter, QRectF(rect()), shellPillFont(), Palette::mutedInk());
    }

private:
    ThreadNextMeetingBadge badge_;
};

Color shellColor(QColor (*entry)())
{
    return Color(entry());
}

} // namespace

ThreadCardShell::ThreadCardShell(Content content, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), content_(std::move(content)), onTap_(std::move(onTap))
{
    setObjectName(QStringLiteral("thread-card"));
    setCursor(Qt::PointingHandCursor);

    auto* column = new QVBoxLayout;
    column->setSpacing(4);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(4);
    QLabel* title = Labels::plainText(QStringLiteral("thread-card-title"), Fonts::named(QStringLiteral("Charter-Bold"), 15), this);
    title->setText(plainTextFromMarkdown(content_.title));
    // Ignored drops the label's own width hint, so a long title can't force the card wider; it
    // gets what the star leaves.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    PaletteWidgets::followTextColour(*title, Palette::ink);
    titleRow->addWidget(title, 1, Qt::AlignTop);
    if (content_.isStarred) {
        auto* star = new QLabel(this);
        star->setObjectName(QStringLiteral("thread-card-star"));
        star->setAccessibleName(QStringLiteral("Starred"));
        star->setPixmap(Symbols::pixmap(QStringLiteral("star.fill"), 13, cardStarAmber, devicePixelRatioF()));
        titleRow->addWidget(star, 0, Qt::AlignTop);
    }
    column->addLayout(titleRow);

    if (!content_.summary.isEmpty()) {
        QLabel* summary = Labels::plainText(QStringLiteral("thread-card-summary"),
                                            Fonts::named(QStringLiteral("Charter-Roman"), 13), this);
        summary->setText(plainTextFromMarkdown(content_.summary));
        summary->setWordWrap(true);
        // The summary gets room for one to two lines: with a line spacing of 16 it is between 16
        // and 32 high, and further text isn't shown.
        summary->setMinimumHeight(summary->fontMetrics().lineSpacing());
        summary->setMaximumHeight(summary->fontMetrics().lineSpacing() * 2);
        PaletteWidgets::followTextColour(*summary, Palette::bodyInk);
        column->addWidget(summary);
    }
    column->addWidget(makeMarkRow());

    auto* layout = new QHBoxLayout(this);
    // The left margin of 16 + 36 + 12 = 64 keeps the texts clear of the icon, which is painted and
    // so unknown to the layout.
    layout->setContentsMargins(cardPadding + cardIconSide + cardIconGap, cardPadding, cardPadding, cardPadding);
    layout->addLayout(column, 1);

    if (content_.isUnread) {
        // The painted dot's spoken label.
        auto* dot = new QWidget(this);
        dot->setObjectName(QStringLiteral("thread-card-unread"));
        dot->setAccessibleName(QStringLiteral("New"));
        // No layout places this widget, so it repeats the spot where paintEvent() draws the dot:
        // 16 - 2 = 14 from the left and the top, 8 wide. Move one and the other has to follow.
        dot->setGeometry(cardPadding - 2, cardPadding - 2, cardDotSide, cardDotSide);
    }
    // Has to run after the children are made: findChildren() finds those that exist now, at any
    // depth, pills in the mark row included. A child added later would be the mouse's target in
    // place of the card.
    for (QWidget* child : findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The painted parts read their colours at each paint, so a repaint is enough. qOverload picks
    // the update() that takes no arguments.
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

// 1 gives "Draft" and 3 gives "3 drafts". A count of 0 would read "0 drafts", but makeMarkRow()
// asks only from 1 up.
QString ThreadCardShell::draftText(int count)
{
    return count == 1 ? QStringLiteral("Draft") : QString::number(count) + QStringLiteral(" drafts");
}

QString ThreadCardShell::draftAccessibleLabel(int count)
{
    return count == 1 ? QStringLiteral("Has a draft") : QStringLiteral("Has %1 drafts").arg(count);
}

QString ThreadCardShell::newEmailAccessibleLabel(int count)
{
    return count == 1 ? QStringLiteral("Has unread mail") : QStringLiteral("Has %1 unread emails").arg(count);
}

// Marks that don't apply are left out altogether, so they leave no gap, while the timestamp is
// always there, after the others. The stretch at the end takes the spare width and keeps the marks
// together at the leading side.
QWidget* ThreadCardShell::makeMarkRow()
{
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("thread-card-marks"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    if (content_.chip) {
        auto* chip = new ShellPill(*content_.chip, std::nullopt, shellColor(&Palette::badgeText),
                                  shellColor(&Palette::badgeFill), row);
        chip->setObjectName(QStringLiteral("thread-card-chip"));
        layout->addWidget(chip);
    }
    for (const ThreadCardBadge& badge : content_.badges) {
        auto* pill = new ShellPill(badge.text, badge.systemImage, badge.foreground, badge.background, row);
        pill->setObjectName(QStringLiteral("thread-card-badge"));
        layout->addWidget(pill);
    }
    if (content_.draftCount >= 1) {
        auto* drafts = new ShellPill(draftText(content_.draftCount), QStringLiteral("doc.text"),
                                    shellColor(&Palette::strongBlue), shellColor(&Palette::blueTint), row);
        drafts->setObjectName(QStringLiteral("thread-has-draft"));
        // Replaces the name the pill took from its painted text.
        drafts->setAccessibleName(draftAccessibleLabel(content_.draftCount));
        layout->addWidget(drafts);
    }
    if (content_.newEmailCount >= 1) {
        auto* mail = new ShellPill(QStringLiteral("Unread mail"), QStringLiteral("envelope"),
                                  shellColor(&Palette::orange), shellColor(&Palette::orangeTint), row);
        mail->setObjectName(QStringLiteral("thread-new-email-mark"));
        // The pill's text has no number, so the count is heard but not seen: 4 gives "Has 4 unread
        // emails".
        mail->setAccessibleName(newEmailAccessibleLabel(content_.newEmailCount));
        layout->addWidget(mail);
    }
    if (content_.nextMeeting) {
        // Now and zone come from the content and the clock isn't read here, so time passing
        // doesn't by itself give the mark a new wording.
        ThreadNextMeetingBadge badge(*content_.nextMeeting, content_.now, content_.zone, QLocale());
        layout->addWidget(new ShellMeetingMark(std::move(badge), row));
    }
    QLabel* time = Labels::plainText(QStringLiteral("thread-card-timestamp"), Fonts::system(10), row);
    time->setText(content_.timestamp);
    PaletteWidgets::followTextColour(*time, Palette::secondaryText);
    layout->addWidget(time);
    layout->addStretch(1);
    return row;
}

void ThreadCardShell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // Moved in by half the width of the border pen, so that the whole stroke stays inside the
    // widget.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cardRadius, cardRadius);
    const QColor background = Palette::cardBackground();
    painter.fillPath(card, background);
    painter.setPen(QPen(Palette::cardBorder(), 1));
    painter.drawPath(card);

    const QRectF icon(cardPadding, cardPadding, cardIconSide, cardIconSide);
    // Without this the border pen set above would also draw a ring around the icon circle.
    painter.setPen(Qt::NoPen);
    painter.setBrush(IconFillStyle{content_.iconColor}.gradient(icon, Appearance::shared().isDark()));
    painter.drawEllipse(icon);
    const int symbolSide = 15;
    // The circle spans 16 to 52, so its centre is 34 and the symbol starts at 34 - 7.5 = 26.5.
    painter.drawPixmap(QPointF(icon.center().x() - symbolSide / 2.0, icon.center().y() - symbolSide / 2.0),
                       Symbols::pixmap(content_.iconName, symbolSide, Qt::white, devicePixelRatioF()));
    // Drawn after the icon because it overlaps the circle's corner. Its outline in the card's
    // background colour sets the two apart.
    if (content_.isUnread) {
        const QRectF dot(icon.left() - 2, icon.top() - 2, cardDotSide, cardDotSide);
        painter.setBrush(Palette::selectionBlue());
        painter.setPen(QPen(background, 1.5));
        painter.drawEllipse(dot);
    }
}

// Leaves out the cut corners of the widget's rectangle: (1, 1) lies about 27 from the corner's
// centre at (20, 20), beyond the radius of 20, so it doesn't count as the card.
bool ThreadCardShell::hits(const QPoint& position) const
{
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), cardRadius, cardRadius);
    return card.contains(position);
}

void ThreadCardShell::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton && hits(event->position().toPoint());
    // A press that isn't accepted goes on to the parent, so right clicks and presses in the
    // corners aren't swallowed here.
    event->setAccepted(pressed_);
}

// A tap needs both ends: a left press on the card and a left release still on it. Dragging off
// before letting go cancels it.
void ThreadCardShell::mouseReleaseEvent(QMouseEvent* event)
{
    const bool tapped = pressed_ && event->button() == Qt::LeftButton && hits(event->position().toPoint());
    // Cleared before the callback, which may do anything, even remove this card; no member is used
    // after onTap_() returns.
    pressed_ = false;
    if (tapped && onTap_)
        onTap_();
}

} // namespace keldra
