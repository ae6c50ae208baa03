/*
 * Builds the head row of a work card as one button whose child widgets are laid out once, in the
 * constructor, from a work list item. Colours are resolved or followed through the palette, so
 * they aren't fixed at construction. The age label is the one part that rewrites its own words: it
 * works them out as it paints and passes a change back to the row, which renews its spoken label.
 */
#include "work/views/MacWorkRow.h"

#include "api/models/AssetKindDefinition.h"
#include "core/Clock.h"
#include "core/PlainTextFromMarkdown.h"
#include "documents/AssetKindColors.h"
#include "platform/DateFormatter.h"
#include "ui/AccessibilityHiding.h"
#include "ui/Appearance.h"
#include "ui/FavoriteStarButton.h"
#include "ui/Fonts.h"
#include "ui/LineLimitedLabel.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/RoundedFill.h"
#include "ui/StatusDot.h"
#include "ui/Symbols.h"
#include "work/views/WorkStatusLine.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace keldra {

namespace {

constexpr int workRowBadgeSide = 22;

// The root's kind as a filled circle with its symbol in white.
class WorkRowKindBadge : public QWidget {
public:
    // The kind is lowercased once, so the colour and symbol lookups both get the same spelling
    // whatever the case of the asset type.
    WorkRowKindBadge(const QString& assetType, QWidget* parent)
        : QWidget(parent), kind_(assetType.toLower())
    {
        setObjectName(QStringLiteral("work-row-badge"));
        setFixedSize(workRowBadgeSide, workRowBadgeSide);
        // The kind label says it in words.
        accessibility::setHidden(this, true);
        // The fill is resolved for light or dark while painting, so a change of appearance needs
        // only a repaint.
        connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(assetKindColors(kind_).first.resolve(Appearance::shared().isDark()));
        painter.drawEllipse(QRectF(rect()));
        // The symbol is rendered for the screen's pixel ratio but placed in logical units. If it
        // measures 10 by 10 in the 22 wide badge, it starts at (22 - 10) / 2 = 6 on both axes; at
        // a ratio of 2 the source rectangle is 20 by 20 pixels.
        const QPixmap symbol = Symbols::pixmap(AssetKindDefinition::symbolFor(kind_), 10, Qt::white, devicePixelRatioF());
        const QSizeF size = symbol.deviceIndependentSize();
        painter.drawPixmap(QRectF(QPointF(width() - size.width(), height() - size.height()) / 2, size), symbol,
                           QRectF(symbol.rect()));
    }

private:
    QString kind_;
};

// How long ago the item changed, worked out again each time it is drawn: a card kept while its
// item stays the same must not stop at the age it was made with, nor read another age than its
// neighbours. Tells the row when the words change.
class WorkRowTime : public QLabel {
public:
    // The callback isn't called for these first words, so the owner must set its own label for
    // them.
    WorkRowTime(Timestamp lastChange, std::function<void(const QString&)> changed, QWidget* parent)
        : QLabel(parent), lastChange_(lastChange), changed_(std::move(changed))
    {
        setTextFormat(Qt::PlainText);
        setText(MacWorkRow::relativeTime(lastChange_, Clock::system().now()));
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        const QString ago = MacWorkRow::relativeTime(lastChange_, Clock::system().now());
        // Setting the text asks for another paint, so it happens only when the words differ; the
        // next paint finds them equal and the cycle ends. The base class paints afterwards and so
        // already draws the new words.
        if (ago != text()) {
            setText(ago);
            changed_(ago);
        }
        QLabel::paintEvent(event);
    }

private:
    Timestamp lastChange_;
    std::function<void(const QString&)> changed_;
};

// The layout has no parent yet: the caller must give it to a widget with setLayout, which then
// owns it.
QHBoxLayout* workRowLine(int spacing)
{
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(spacing);
    return line;
}

QLabel* workRowText(const QString& objectName, const QString& text, const QFont& font, PaletteWidgets::Role colour,
                    QWidget* parent)
{
    QLabel* label = PaletteWidgets::text(objectName, font, colour, parent);
    label->setText(text);
    return label;
}

} // namespace

MacWorkRow::MacWorkRow(const WorkListItem& item, bool isSelected, std::function<void()> onToggleFavorite, QWidget* parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("work-row"));
    // Reached by Tab; a click leaves focus alone, as the card it rebuilds would hand it on.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(accessibleLabel(item, relativeTime(item.lastChange, Clock::system().now())));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Aligned to the top, the badge stays beside the title when the thread or the secondary line
    // makes the row taller.
    row->addWidget(makeBadge(item.row.root), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(makeTitleLine(item, isSelected, std::move(onToggleFavorite)));
    // A missing subject and an empty one are treated alike, here and in the spoken label; an empty
    // line would still take its height and the column's spacing.
    if (item.row.threadSubject && !item.row.threadSubject->isEmpty()) {
        auto* thread = new QWidget(this);
        thread->setObjectName(QStringLiteral("work-thread-subject"));
        QHBoxLayout* line = workRowLine(3);
        thread->setLayout(line);
        const PaletteWidgets::Role colour = isSelected ? &Palette::accentSecondaryText : &Palette::strongSecondaryText;
        line->addWidget(PaletteWidgets::symbol(QStringLiteral("book.closed"), 9, colour, thread));
        line->addWidget(workRowText(QStringLiteral("work-thread-subject-text"), plainTextFromMarkdown(*item.row.threadSubject),
                                    Fonts::system(12), colour, thread),
                        1);
        column->addWidget(thread);
    }
    // The secondary and the time in the tertiary ink, which the entry named secondaryText holds.
    if (item.status.secondary)
        column->addWidget(workRowText(QStringLiteral("work-secondary"), *item.status.secondary, Fonts::system(11),
                                      &Palette::secondaryText, this));
    column->addWidget(makeBottomLine(item));
    row->addLayout(column, 1);
}

QWidget* MacWorkRow::makeBadge(const WorkAsset& root)
{
    return new WorkRowKindBadge(root.assetType, this);
}

QWidget* MacWorkRow::makeTitleLine(const WorkListItem& item, bool isSelected, std::function<void()> onToggleFavorite)
{
    auto* titleLine = new QWidget(this);
    QHBoxLayout* line = workRowLine(6);
    titleLine->setLayout(line);
    auto* title = new LineLimitedLabel(1, titleLine);
    title->setObjectName(QStringLiteral("work-row-title"));
    title->setFont(Fonts::system(13, QFont::Medium));
    title->setFullText(plainTextFromMarkdown(item.row.title()));
    // A long title is cut at the card's width, never widens the card.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    PaletteWidgets::followTextColour(*title, isSelected ? &Palette::accentText : &Palette::primaryText);
    line->addWidget(title, 1);
    const bool favorite = item.row.root.isFavorite;
    // Only a row with a callback gets the button, so star_ stays null without one, and star()
    // returns null even for a favourite that shows the plain mark.
    if (onToggleFavorite) {
        star_ = new FavoriteStarButton(favorite, StarPosition::titleRow, std::move(onToggleFavorite), titleLine);
        star_->setObjectName(QStringLiteral("work-row-favorite"));
        // The words name what a click will do, so a favourite reads "Unfavorite"; the plain mark
        // below names the state instead.
        const QString words = favorite ? QStringLiteral("Unfavorite") : QStringLiteral("Favorite");
        star_->setAccessibleName(words);
        star_->setToolTip(words);
        line->addWidget(star_);
    } else if (favorite) {
        QLabel* star = PaletteWidgets::symbol(QStringLiteral("star.fill"), 10, &Palette::amber, titleLine);
        star->setObjectName(QStringLiteral("work-row-favorite-mark"));
        star->setAccessibleName(QStringLiteral("Favorite"));
        line->addWidget(star);
    }
    return titleLine;
}

QWidget* MacWorkRow::makeBottomLine(const WorkListItem& item)
{
    auto* bottom = new QWidget(this);
    QHBoxLayout* line = workRowLine(6);
    line->setContentsMargins(0, 2, 0, 0);
    bottom->setLayout(line);
    // The words take their width when there is room and give way first when there is not.
    auto* status = new WorkStatusLine(item.status, bottom);
    // The limit is at least 1, as wordsWidth gives 0 for a status without words. The stretch of
    // 100 against the spacer's 1 gives the status nearly all the spare width until it reaches this
    // limit; the spacer then takes the rest and pushes the time to the right edge.
    status->setMaximumWidth(std::max(wordsWidth(*status), 1));
    line->addWidget(status, 100);
    auto* chip = new RoundedFill(8, &Palette::mutedSurface, bottom);
    auto* chipLayout = new QHBoxLayout(chip);
    chipLayout->setContentsMargins(6, 2, 6, 2);
    chipLayout->addWidget(workRowText(QStringLiteral("work-row-kind"), item.row.root.kindLabel(),
                                      Fonts::system(10, QFont::Medium), &Palette::mutedInk, chip));
    line->addWidget(chip);
    line->addStretch(1);
    // The spoken label ends with the same age as the one drawn.
    auto* time = new WorkRowTime(
        item.lastChange, [this, item](const QString& ago) { setAccessibleName(accessibleLabel(item, ago)); }, bottom);
    time->setObjectName(QStringLiteral("work-row-time"));
    time->setFont(Fonts::system(11));
    PaletteWidgets::followTextColour(*time, &Palette::secondaryText);
    line->addWidget(time);
    return bottom;
}

// Measures the full text, not what is currently drawn, so a status already cut short still reports
// the width it would need. With a spacing of 4, a dot 8 wide and words 60 wide, the result is 4 +
// 8 + 60 + 2 = 74.
int MacWorkRow::wordsWidth(const WorkStatusLine& line)
{
    const auto* words = line.findChild<LineLimitedLabel*>(QStringLiteral("work-status-words"));
    if (!words)
        return 0;
    return line.layout()->spacing() + line.dot()->sizeHint().width()
        + words->fontMetrics().horizontalAdvance(words->fullText()) + 2;
}

QString MacWorkRow::relativeTime(Timestamp lastChange, Timestamp now)
{
    // Made on the first call and kept, so a default locale set later doesn't change the wording.
    static const QLocale locale;
    return date_formatter::relativeAbbreviated(lastChange, now, locale);
}

// Absent parts are left out with their separator, and the age comes last. A favourite titled
// "Plan" of kind "Doc", with the status "Running" and no thread or secondary, gives "Plan, Doc,
// Favorite, Running, 3 hr. ago".
QString MacWorkRow::accessibleLabel(const WorkListItem& item, const QString& relativeTime)
{
    QStringList parts{item.row.title(), item.row.root.kindLabel()};
    if (item.row.root.isFavorite)
        parts << QStringLiteral("Favorite");
    if (item.row.threadSubject && !item.row.threadSubject->isEmpty())
        parts << QStringLiteral("Thread: ") + *item.row.threadSubject;
    if (const std::optional<QString> text = item.status.text())
        parts << *text;
    if (item.status.secondary)
        parts << *item.status.secondary;
    parts << relativeTime;
    return parts.join(QStringLiteral(", "));
}

// The button draws no frame or text of its own: its child widgets paint the content, over the
// ring.
void MacWorkRow::paintEvent(QPaintEvent*)
{
    paintFocusRing(*this);
}

// Opens a painter on the given row, so it must be called from that row's own paint event.
void MacWorkRow::paintFocusRing(QWidget& row)
{
    if (!row.hasFocus())
        return;
    QPainter painter(&row);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Palette::accent(), 1));
    // The pen is 1 wide and centred on its path, so the half pixel inset keeps the whole stroke
    // inside the widget. In a row 100 wide the path runs from 0.5 to 99.5 and the ink covers 0 to
    // 1 and 99 to 100.
    painter.drawRoundedRect(QRectF(row.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

} // namespace keldra
