/*
 * Draws a thread's status from one Fields value, by building fresh child widgets each time instead
 * of updating the old ones. The constructor, setFields() and a change of appearance all go through
 * rebuild(), which makes the heading and, when the section is open or closing, the card and an
 * optional error line. The card shows either the hidden notice or the full status with its top
 * row, texts and evidence strip. Clicks run copies of the owner's callbacks, and the owner answers
 * with setFields(), which starts the path again. Colours resolved while building stay fixed in the
 * widgets, which is why a change of appearance needs a rebuild.
 */
#include "threads/views/ThreadStatusCardView.h"

#include "ui/Appearance.h"
#include "ui/CollapsibleSectionHeader.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/LayoutItems.h"
#include "ui/Motion.h"
#include "ui/Palette.h"
#include "ui/ProgressSpinner.h"
#include "ui/Symbols.h"
#include "ui/Unfold.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace keldra {

namespace {

constexpr int statusCardPadding = 16;
constexpr qreal statusCardRadius = 16;
constexpr qreal statusBadgeRadius = 8;
constexpr int statusControlSide = 28;
constexpr int statusIconPoints = 12;

// This and the font getters below build their font on the first call and keep it, so no font is
// looked up during static initialization, before the application object exists.
const QFont& statusHeadingFont()
{
    static const QFont font = Fonts::system(13, QFont::DemiBold);
    return font;
}

const QFont& statusHeadlineFont()
{
    static const QFont font = Fonts::named(QStringLiteral("Charter-Bold"), 17);
    return font;
}

const QFont& statusBodyFont()
{
    static const QFont font = Fonts::named(QStringLiteral("Charter-Roman"), 15);
    return font;
}

const QFont& statusCaptionFont()
{
    static const QFont font = Fonts::system(12, QFont::Medium);
    return font;
}

const QFont& statusControlFont()
{
    static const QFont font = Fonts::system(12, QFont::DemiBold);
    return font;
}

// Hands out the palette's Color itself, which its user resolves later with current(), as
// StatusBadge does when it paints.
Color paletteEntry(std::size_t index)
{
    return Palette::shared()[index];
}

// The label is made without a parent and gets one from the layout, so `column` should already be
// installed on a widget, as it is at each call here. Wrapping is on by default; the label is
// returned for callers that need other settings.
QLabel* addStatusText(QBoxLayout& column, const QString& objectName, const QString& text, const QFont& font,
                const QColor& color)
{
    QLabel* label = Labels::plainText(objectName, font, nullptr);
    label->setText(text);
    label->setWordWrap(true);
    Labels::setTextColor(*label, color);
    column.addWidget(label);
    return label;
}

void paintStatusShape(QWidget& widget, qreal radius, const QColor& fill, std::optional<QColor> border)
{
    QPainter painter(&widget);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Half a pixel in on each side centres the 1 wide outline on whole pixels. For a 100 wide
    // widget the path runs from 0.5 to 99.5, so the left line covers 0 to 1; without the inset
    // half of it would be cut off at the widget's edge.
    const QRectF area = QRectF(widget.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    shape.addRoundedRect(area, radius, radius);
    painter.fillPath(shape, fill);
    if (border) {
        painter.setPen(QPen(*border, 1));
        painter.drawPath(shape);
    }
}

// The card's rounded fill and hairline outline.
class StatusCardFrame final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { paintStatusShape(*this, statusCardRadius, Palette::cardBackground(), Palette::border()); }
};

// The status kind in a small rounded tag of the kind's colours.
class StatusBadge final : public QLabel {
public:
    StatusBadge(const QString& text, ThreadStatusCardView::BadgeColors colors, QWidget* parent)
        : QLabel(parent), background_(colors.background)
    {
        setObjectName(QStringLiteral("thread-status-badge"));
        setTextFormat(Qt::PlainText);
        setText(text);
        setFont(Fonts::system(10, QFont::DemiBold));
        setContentsMargins(6, 2, 6, 2);
        // The text colour is resolved once here, while the background is kept as a Color and
        // resolved at each paint.
        Labels::setTextColor(*this, colors.text.current());
    }

    // Short of room the badge gives way, not the gap after it: its label ends in an ellipsis.
    QSize minimumSizeHint() const override
    {
        const QMargins margins = contentsMargins();
        return {fontMetrics().horizontalAdvance(QStringLiteral("\u2026")) + margins.left() + margins.right(),
                sizeHint().height()};
    }

protected:
    // Replaces QLabel's own painting, which would cut long text off without an ellipsis. So the
    // font, the text colour stored in the palette and the contents margins all have to be applied
    // by hand.
    void paintEvent(QPaintEvent*) override
    {
        paintStatusShape(*this, statusBadgeRadius, background_.current(), std::nullopt);
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        const QRect area = contentsRect();
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
    }

private:
    Color background_;
};

// A capsule with an icon and a title, outlined in the hairline colour: "Show status" and the chips.
class StatusCapsuleButton final : public QAbstractButton {
public:
    // The height is given in two ways, as padding around the text and as a minimum, and sizeHint()
    // takes the larger result. A user of this button sets one and leaves the other at 0.
    struct Look {
        QString icon;
        QFont font;
        QColor ink;
        int horizontalPadding;
        int verticalPadding;
        int minimumHeight;
    };

    StatusCapsuleButton(const QString& title, Look look, QWidget* parent) : QAbstractButton(parent), look_(std::move(look))
    {
        setText(title);
        setFont(look_.font);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    // With a text 70 wide and a padding of 14, the width is 12 + 4 + 70 + 28 = 114. With a line
    // height of 15, a chip with padding 6 and minimum 0 is 27 high, while "Show status" with
    // padding 0 and minimum 36 is 36 high. The size policy is fixed, so this is the size the
    // layout gives.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        const int width = statusIconPoints + statusIconGap + metrics.horizontalAdvance(text()) + 2 * look_.horizontalPadding;
        const int height = std::max(metrics.height() + 2 * look_.verticalPadding, look_.minimumHeight);
        return {width, height};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // A radius of half the height turns both ends into half circles, whatever height
        // sizeHint() came to.
        paintStatusShape(*this, height() / 2.0, Palette::cardBackground(), Palette::border());
        QPainter painter(this);
        const qreal ratio = devicePixelRatioF();
        const QPixmap glyph = Symbols::pixmap(look_.icon, statusIconPoints, look_.ink, ratio);
        const int x = look_.horizontalPadding;
        painter.drawPixmap(QPointF(x, (height() - statusIconPoints) / 2.0), glyph);
        painter.setFont(font());
        painter.setPen(look_.ink);
        // The text area starts after the icon and runs to the widget's right edge, so it includes
        // the right padding. In a button 114 wide with padding 14 it starts at 30 and is 84 wide:
        // 70 for the text and 14 to spare.
        const QRect textArea(x + statusIconPoints + statusIconGap, 0, width() - x - statusIconPoints - statusIconGap, height());
        painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    static constexpr int statusIconGap = 4;
    Look look_;
};

// A flexible gap of at least `minimum` as one of the row's items, with the row's spacing on each side
// of it as around any other; a box layout gives a spacer none.
void addFlexibleGap(QBoxLayout& row, int minimum)
{
    // The layout adds its own spacing once between the widgets on either side, so the second one
    // is added here. With spacing 8 and minimum 8 they stay at least 8 + 8 + 8 = 24 apart. The
    // row's spacing is read now, so callers must call setSpacing() first.
    row.addSpacing(row.spacing() + minimum);
    row.addStretch(1);
}

// The icon is drawn in the colour that holds at this moment; a later appearance reaches it through
// the card's rebuild.
QToolButton* makeStatusControl(const QString& objectName, const QString& icon, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setFixedSize(statusControlSide, statusControlSide);
    button->setFont(statusControlFont());
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(Symbols::icon(icon, statusIconPoints, Palette::mutedInk()));
    return button;
}

} // namespace

// column_ has to exist before the first rebuild(), which adds the content to it. Here and on a
// change of appearance the old and new open states passed on are the same, so the redraw is not
// treated as a fold or unfold.
ThreadStatusCardView::ThreadStatusCardView(Fields fields, QWidget* parent) : QWidget(parent), fields_(std::move(fields))
{
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    connect(&Appearance::shared(), &Appearance::changed, this, [this] { rebuild(fields_.isOpen); });
    rebuild(fields_.isOpen);
}

void ThreadStatusCardView::setFields(Fields fields)
{
    // The old open state has to be read before fields_ is overwritten. Going from open to folded
    // then calls rebuild(true) with fields_.isOpen false, which is how rebuild() knows there is
    // something to fold away.
    const bool wasOpen = fields_.isOpen;
    fields_ = std::move(fields);
    rebuild(wasOpen);
}

// `unclear` leaves the switch and takes the neutral pair at the end, as would a value outside the
// enum. Without a default label, the compiler can warn when a new kind has no case.
ThreadStatusCardView::BadgeColors ThreadStatusCardView::badgeColors(ThreadStatusPresenter::Kind kind)
{
    using E = Palette::Entry;
    switch (kind) {
    case ThreadStatusPresenter::Kind::readyForUser:
        return {paletteEntry(E::accent), paletteEntry(E::orangeTint)};
    case ThreadStatusPresenter::Kind::waiting:
        return {paletteEntry(E::strongBlue), paletteEntry(E::blueTint)};
    case ThreadStatusPresenter::Kind::unfolding:
        return {Color(Color::fromHex(0x7C3AED)), paletteEntry(E::violetWash)};
    case ThreadStatusPresenter::Kind::resolved:
        return {paletteEntry(E::greenInk), paletteEntry(E::greenWash)};
    case ThreadStatusPresenter::Kind::unclear:
        break;
    }
    return {paletteEntry(E::mutedInk), paletteEntry(E::cardBackground)};
}

// The answer comes from the layout, so it can change with each rebuild: an open card holds
// wrapping labels whose height depends on the width.
bool ThreadStatusCardView::hasHeightForWidth() const
{
    return layout() && layout()->hasHeightForWidth();
}

int ThreadStatusCardView::heightForWidth(int width) const
{
    return layout()->totalHeightForWidth(width);
}

// Replaces the whole content. Going from folded to open, the body is built and unfolded; from open
// to folded, it is built once more from the new fields so that there is something to fold away;
// when folded before and after, just the heading is made.
void ThreadStatusCardView::rebuild(bool wasOpen)
{
    // The old content may hold the button whose callback asked for this redraw: let it finish first.
    discardWidget(content_);
    content_ = new QWidget(this);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeading(content_));
    // Folding, the steps stay until they are folded away.
    if (fields_.isOpen || wasOpen) {
        auto* body = new QWidget(content_);
        auto* steps = new QVBoxLayout(body);
        // The 12 points above the card belong to the body and not to the column, whose spacing is
        // 0, so the gap folds away together with the steps.
        steps->setContentsMargins(0, 12, 0, 0);
        steps->setSpacing(12);
        steps->addWidget(makeCard(body));
        if (fields_.errorMessage)
            addStatusText(*steps, QStringLiteral("thread-status-error"), *fields_.errorMessage, statusCaptionFont(),
                    Palette::mutedInk());
        column->addWidget(body);
        // Runs once the body is complete and in the column. The old and new states tell it whether
        // this redraw opens, closes or keeps the steps.
        unfold::refold(body, wasOpen, fields_.isOpen, motion::standard);
    }
    column_->addWidget(content_);
    // The new content may need another height, so the parent's layout has to ask for the size
    // hints again.
    updateGeometry();
}

// A set onToggle selects the collapsible header, which takes the title as written. Without it the
// heading is a plain label in capitals, "NEXT STEPS", and nothing in this card can fold the
// section.
QWidget* ThreadStatusCardView::makeHeading(QWidget* parent) const
{
    const QString title = QStringLiteral("Next steps");
    if (fields_.onToggle)
        return new CollapsibleSectionHeader(title, QStringLiteral("arrow.turn.down.right"), paletteEntry(Palette::Entry::accent),
                                            paletteEntry(Palette::Entry::orangeTint), std::nullopt, fields_.isOpen,
                                            fields_.onToggle, QStringLiteral("thread-next-steps"), parent);
    QLabel* label = Labels::plainText(QStringLiteral("thread-next-steps-title"), statusHeadingFont(), parent);
    label->setText(title.toUpper());
    Labels::setTextColor(*label, Palette::faintInk());
    return label;
}

QWidget* ThreadStatusCardView::makeCard(QWidget* parent) const
{
    auto* card = new StatusCardFrame(parent);
    card->setObjectName(QStringLiteral("thread-status-card"));
    // The presentation's own summary names the card for screen readers, in the hidden state as
    // well as the visible one.
    card->setAccessibleName(fields_.presentation.accessibilityText());
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    if (fields_.presentation.isDismissed)
        addHiddenStatus(card);
    else
        addVisibleStatus(card);
    return card;
}

void ThreadStatusCardView::addHiddenStatus(QWidget* card) const
{
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(statusCardPadding, statusCardPadding, statusCardPadding, statusCardPadding);
    row->setSpacing(12);
    addStatusText(*row, QStringLiteral("thread-status-hidden"), QStringLiteral("Status hidden"), statusBodyFont(),
            Palette::mutedInk());
    // Comes after setSpacing(12), which it reads: the text and the button stay at least 12 + 12 +
    // 8 = 32 apart.
    addFlexibleGap(*row, 8);
    if (!fields_.onRestore)
        return;
    auto* show = new StatusCapsuleButton(QStringLiteral("Show status"),
                                   {QStringLiteral("eye"), statusControlFont(), Palette::bodyInk(), 14, 0, 36}, card);
    show->setObjectName(QStringLiteral("thread-status-show"));
    // The lambda holds its own copy of the callback. The owner may answer the click with
    // setFields(), which replaces fields_ while the callback is still running; a call through
    // fields_ would then lose the function being executed. The other buttons here copy theirs for
    // the same reason.
    connect(show, &QAbstractButton::clicked, show, [restore = fields_.onRestore] { restore(); });
    row->addWidget(show, 0, Qt::AlignVCenter);
}

void ThreadStatusCardView::addVisibleStatus(QWidget* card) const
{
    const ThreadStatusPresenter::Presentation& status = fields_.presentation;
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(statusCardPadding, statusCardPadding, statusCardPadding, statusCardPadding);
    column->setSpacing(8);
    column->addWidget(makeTopRow(card));
    addStatusText(*column, QStringLiteral("thread-status-headline"), status.headline, statusHeadlineFont(), Palette::ink());
    // Rich text only to open the lines 4 points apart; the server's words are escaped.
    QLabel* explanation = addStatusText(*column, QStringLiteral("thread-status-explanation"), {}, statusBodyFont(),
                                        Palette::bodyInk());
    // The format is set before the text, so the text is read as markup from the start. Escaping
    // turns "a < b" into "a &lt; b", which is shown as typed instead of being taken for a tag.
    // With text interaction off, the label offers no selection and no links to click.
    explanation->setTextFormat(Qt::RichText);
    explanation->setTextInteractionFlags(Qt::NoTextInteraction);
    explanation->setText(
        QStringLiteral("<p style=\"line-height: 4px; -qt-line-height-type: line-distance;\">%1</p>")
            .arg(status.explanation.toHtmlEscaped()));
    if (status.nextStep) {
        // Rich text only for the bold lead-in; the server's words are escaped so they stay plain.
        QLabel* next = addStatusText(*column, QStringLiteral("thread-status-next-step"), {}, statusBodyFont(), Palette::bodyInk());
        next->setTextFormat(Qt::RichText);
        next->setTextInteractionFlags(Qt::NoTextInteraction);
        // Both values go into one arg() call, which fills the two places in a single pass. With
        // chained calls, a "%2" inside the actor label would be taken for the second place and
        // filled with the step's text.
        next->setText(QStringLiteral("<b>Next (%1): </b>%2")
                          .arg(status.nextStep->actorLabel.toHtmlEscaped(), status.nextStep->text.toHtmlEscaped()));
    }
    if (status.asOfText)
        addStatusText(*column, QStringLiteral("thread-status-as-of"), *status.asOfText, statusCaptionFont(), Palette::faintInk());
    if (!status.evidence.empty()) {
        // The layout puts its spacing of 8 between the last text and the strip; a spacer of 2 - 8
        // = -6 brings that down to 2. Reading spacing() keeps the gap at 2 if the column's spacing
        // changes.
        column->addSpacing(2 - column->spacing());
        column->addWidget(makeEvidenceStrip(card));
    }
}

// Lays out the badge, a flexible gap and up to two controls. The refresh button appears just while
// a refresh runs or the status is out of date; at other times refreshing is left to the menu. The
// menu button appears when it would have at least one item, so without onRefresh and onDismiss the
// badge stands alone.
QWidget* ThreadStatusCardView::makeTopRow(QWidget* parent) const
{
    auto* top = new QWidget(parent);
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new StatusBadge(fields_.presentation.label, badgeColors(fields_.presentation.kind), top), 0,
                   Qt::AlignVCenter);
    addFlexibleGap(*row, 8);
    if (fields_.onRefresh && (fields_.isRefreshing || fields_.isOutOfDate)) {
        QToolButton* refresh = makeStatusControl(QStringLiteral("thread-status-refresh"), QStringLiteral("arrow.clockwise"), top);
        if (fields_.isRefreshing) {
            // While refreshing, the button keeps its place and size but gives up its icon, so the
            // spinner does not turn on top of it. Being disabled, it sends no clicks, so the
            // handler connected below cannot start a second refresh from here.
            refresh->setIcon({});
            refresh->setEnabled(false);
            refresh->setAccessibleName(QStringLiteral("Refreshing status"));
            auto* spinner = new ProgressSpinner(Palette::mutedInk(), refresh, 14);
            // No layout places the spinner, so it is centred by hand: (28 - 14) / 2 = 7 from the
            // left and the top. As a child of the button it is deleted with it.
            spinner->move((statusControlSide - 14) / 2, (statusControlSide - 14) / 2);
        } else {
            refresh->setAccessibleName(QStringLiteral("Refresh status"));
            refresh->setAccessibleDescription(QStringLiteral("Newer mail has arrived that this status has not read."));
        }
        connect(refresh, &QAbstractButton::clicked, refresh, [run = fields_.onRefresh] { run(); });
        row->addWidget(refresh, 0, Qt::AlignVCenter);
    }
    if (fields_.onRefresh || fields_.onDismiss) {
        QToolButton* more = makeStatusControl(QStringLiteral("thread-status-more"), QStringLiteral("ellipsis"), top);
        more->setAccessibleName(QStringLiteral("More"));
        more->setAccessibleDescription(QStringLiteral("Refresh or hide this status. You can show it again afterwards."));
        // A press opens the menu at once; the button has no action of its own, so no click handler
        // is connected.
        more->setPopupMode(QToolButton::InstantPopup);
        // Hides the small arrow Qt draws on a tool button with a menu, which would crowd the
        // ellipsis.
        more->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
        // The button is the menu's parent because setMenu() does not take ownership; this way the
        // menu goes when a rebuild discards the button.
        auto* menu = new QMenu(more);
        menu->setObjectName(QStringLiteral("thread-status-menu"));
        if (fields_.onRefresh) {
            QAction* refresh = menu->addAction(Symbols::icon(QStringLiteral("arrow.clockwise"), statusIconPoints, Palette::mutedInk()),
                                               QStringLiteral("Refresh status"));
            // The item stays in the menu during a refresh but cannot be chosen, in step with the
            // disabled button beside it.
            refresh->setEnabled(!fields_.isRefreshing);
            connect(refresh, &QAction::triggered, more, [run = fields_.onRefresh] { run(); });
        }
        if (fields_.onDismiss) {
            QAction* hide = menu->addAction(Symbols::icon(QStringLiteral("eye.slash"), statusIconPoints, Palette::mutedInk()),
                                            QStringLiteral("Hide status"));
            connect(hide, &QAction::triggered, more, [dismiss = fields_.onDismiss] { dismiss(); });
        }
        more->setMenu(menu);
        row->addWidget(more, 0, Qt::AlignVCenter);
    }
    return top;
}

// A single line of chips that scrolls sideways when they do not fit. Both scroll bars are hidden,
// so they take no height from the strip. The order matters: the chips are all added first, then
// the row goes into the scroll area, and its finished height fixes the strip's.
QWidget* ThreadStatusCardView::makeEvidenceStrip(QWidget* parent) const
{
    auto* strip = new QScrollArea(parent);
    strip->setObjectName(QStringLiteral("thread-status-evidence"));
    strip->setFrameShape(QFrame::NoFrame);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row grows to the strip's width when there is room, but does not shrink below its
    // minimum, which is what makes it scroll.
    strip->setWidgetResizable(true);
    // The strip shows the card's fill through it.
    strip->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget, #thread-status-chips { background: transparent; }"));

    auto* chips = new QWidget(strip);
    chips->setObjectName(QStringLiteral("thread-status-chips"));
    auto* row = new QHBoxLayout(chips);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // addStatusText() turns wrapping on; it is turned off again here, since a wrapped label could
    // be squeezed into several lines and upset the height measured below.
    addStatusText(*row, QStringLiteral("thread-status-based-on"), QStringLiteral("Based on"), statusCaptionFont(),
            Palette::faintInk())
        ->setWordWrap(false);
    for (const ThreadStatusPresenter::EvidenceLink& link : fields_.presentation.evidence) {
        auto* chip = new StatusCapsuleButton(
            link.label, {QStringLiteral("arrow.up.forward.circle"), statusCaptionFont(), Palette::accent(), 10, 6, 0}, chips);
        chip->setObjectName(QStringLiteral("thread-evidence-chip"));
        // Keeps the id on the widget as well, so a chip can be matched to its entry; the click
        // handler uses its own copy.
        chip->setProperty("entryId", link.entryId);
        chip->setAccessibleName(QStringLiteral("Show ") + link.label + QStringLiteral(" in the evidence"));
        // The id names a timeline paletteEntry of this screen; it is never opened as an address.
        connect(chip, &QAbstractButton::clicked, chip, [select = fields_.onSelectEvidence, id = link.entryId] {
            if (select)
                select(id);
        });
        row->addWidget(chip, 0, Qt::AlignVCenter);
    }
    // Takes up the width left over, so a few chips stay together at the left.
    row->addStretch(1);
    strip->setWidget(chips);
    // Has to follow the loop, as the height is that of the tallest item added. A fixed height
    // keeps the card's column from stretching the strip, whose scroll area would otherwise accept
    // more room.
    strip->setFixedHeight(chips->sizeHint().height());
    return strip;
}

} // namespace keldra
