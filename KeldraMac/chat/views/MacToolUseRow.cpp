/*
 * Shows a list of tool calls as a card with a lasting header and a body that is thrown away and
 * built again by rebuild() whenever the tools or the fold change. A click reaches toggle() through
 * the event filter on the header; toggle() swaps the body at once and then animates from a picture
 * of the old one to the new. While that runs, the card, header and body have fixed heights, and
 * settleOpening() is the one place that lifts them. It therefore has to run before anything else
 * replaces the body.
 */
#include "chat/views/MacToolUseRow.h"

#include "chat/NotebookToolActivity.h"
#include "chat/ToolDisplayName.h"
#include "ui/AccessibilityHiding.h"
#include "ui/Appearance.h"
#include "ui/Easing.h"
#include "ui/Fade.h"
#include "ui/Fonts.h"
#include "ui/LineLimitedLabel.h"
#include "ui/Motion.h"
#include "ui/MotionPreference.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/RoundedFill.h"
#include "ui/Symbols.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace keldra {

namespace {

constexpr qreal toolCardRadius = 8;
// Names the animation on this widget: motion::animate() and motion::stop() have to be given the
// same key, or settleOpening() would leave the old steps running.
constexpr char openingKey[] = "opening";

// The function name wins over the tool; with neither, the name is empty.
QString effectiveToolName(const ToolUseItem& item)
{
    if (item.functionName)
        return *item.functionName;
    return item.tool.value_or(QString());
}

// QColor::name() leaves out the alpha, so a tint is written as rgba, with the alpha as a fraction:
// an opaque colour at 0.08 ends in 0.08.
QString rgba(const QColor& colour, qreal opacity)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alphaF() * opacity);
}

// A label over a rounded tint, kept in the current appearance's colours.
void followTint(QLabel& label, PaletteWidgets::Role ink, PaletteWidgets::Role fill, qreal opacity, int radius,
                const QString& padding)
{
    // The lambda outlives this call, so it holds a pointer to the label and copies of the rest.
    // The label is also the connection's context, which ends the connection when the label is
    // deleted with its body.
    QLabel* target = &label;
    const auto paint = [target, ink, fill, opacity, radius, padding] {
        target->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: %3px; padding: %4; }")
                                  .arg(ink().name(), rgba(fill(), opacity))
                                  .arg(radius)
                                  .arg(padding));
    };
    paint();
    QObject::connect(&Appearance::shared(), &Appearance::changed, target, paint);
}

QWidget* toolEntry(const ToolUseItem& item, QWidget* parent)
{
    auto* entry = new RoundedFill(4, [] {
        QColor fill = Palette::quietFill();
        fill.setAlphaF(fill.alphaF() * 0.5);
        return fill;
    }, parent);
    QObject::connect(&Appearance::shared(), &Appearance::changed, entry, qOverload<>(&QWidget::update));
    entry->setObjectName(QStringLiteral("tool-use-entry"));
    auto* row = new QHBoxLayout(entry);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(6);
    // A failure changes the symbol's ink and its object name; the texts are built by the same
    // steps either way.
    const bool failed = item.status == QStringLiteral("error");
    QLabel* symbol = PaletteWidgets::symbol(toolIconName(item), 10, failed ? &Palette::red : &Palette::mutedInk, entry);
    symbol->setObjectName(failed ? QStringLiteral("tool-use-symbol-failed") : QStringLiteral("tool-use-symbol"));
    symbol->setFixedWidth(14);
    symbol->setAlignment(Qt::AlignCenter);
    // Aligned to the top, so that the symbol stays beside the name when an outcome adds lines
    // below it.
    row->addWidget(symbol, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    QLabel* name = PaletteWidgets::text(QStringLiteral("tool-use-name"), Fonts::system(11, QFont::Medium),
                                        &Palette::bodyInk, entry);
    name->setText(toolDisplayName(item));
    texts->addWidget(name);
    // Without a detail text the entry is the name alone, with no empty line kept for it.
    if (const auto outcome = toolDetailText(item)) {
        auto* line = new LineLimitedLabel(2, entry);
        line->setObjectName(QStringLiteral("tool-use-outcome"));
        line->setFont(Fonts::system(11));
        PaletteWidgets::followTextColour(*line, &Palette::mutedInk);
        line->setFullText(*outcome);
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
        texts->addWidget(line);
    }
    row->addLayout(texts, 1);
    return entry;
}

} // namespace

MacToolUseRow::MacToolUseRow(std::vector<ToolUseItem> tools, QWidget* parent)
    : QWidget(parent)
    , tools_(std::move(tools))
{
    setObjectName(QStringLiteral("tool-use-row"));
    // Maximum makes the size hint the upper limit, so a host with height to spare does not stretch
    // the card.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    column_->setAlignment(Qt::AlignTop);

    header_ = new QWidget(this);
    header_->setObjectName(QStringLiteral("tool-use-header"));
    header_->setCursor(Qt::PointingHandCursor);
    // A plain QWidget has no click signal, so eventFilter() picks the releases out of the header's
    // events.
    header_->installEventFilter(this);
    auto* line = new QHBoxLayout(header_);
    line->setContentsMargins(8, 4, 8, 4);
    auto* gear = new QLabel(header_);
    gear->setObjectName(QStringLiteral("tool-use-gear"));
    const auto paintGear = [gear] {
        gear->setPixmap(Symbols::pixmap(QStringLiteral("gearshape"), 11, Palette::accent(), gear->devicePixelRatioF()));
    };
    paintGear();
    connect(&Appearance::shared(), &Appearance::changed, gear, paintGear);
    followTint(*gear, &Palette::accent, &Palette::accent, 0.1, 3, QStringLiteral("3px"));
    line->addWidget(gear, 0, Qt::AlignVCenter);
    // Makes the gap 6 whatever spacing the style gives the layout: with a spacing of 4 this adds
    // 2.
    line->addSpacing(6 - line->spacing());
    headlineLabel_ = PaletteWidgets::text(QStringLiteral("tool-use-headline"), Fonts::system(12, QFont::DemiBold),
                                          &Palette::bodyInk, header_);
    line->addWidget(headlineLabel_, 0, Qt::AlignVCenter);
    line->addStretch(1);
    chevron_ = new QLabel(header_);
    chevron_->setObjectName(QStringLiteral("tool-use-chevron"));
    connect(&Appearance::shared(), &Appearance::changed, chevron_, [this] { paintChevron(); });
    line->addWidget(chevron_, 0, Qt::AlignVCenter);
    column_->addWidget(header_);

    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    // Has to come last: it writes to the headline and the chevron and adds the body to the column
    // below the header.
    rebuild();
}

void MacToolUseRow::setTools(std::vector<ToolUseItem> tools)
{
    // A running animation holds a picture of the old body and fixed heights measured from it, so
    // it is ended before the body is replaced. The fold is left alone: an open card stays open
    // with its new tools.
    settleOpening();
    tools_ = std::move(tools);
    rebuild();
}

// The chevron turns, the chips line fades out as the list fades in (or the other way) and the card
// grows or shrinks to the new part, all over one ease. The part that leaves is a picture of it: the
// views are rebuilt at once.
void MacToolUseRow::toggle()
{
    const bool moves = isVisible() && !MotionPreference::shared().reduceMotion();
    // Angle and height are read before settleOpening() jumps to the end state, so a click in
    // mid-turn, say at 90 degrees, starts back from 90 and not from 180.
    const qreal fromAngle = chevronAngle_;
    const int fromHeight = height();
    // Deletes the picture of an earlier run, so it has to come before a new one is made. It also
    // brings the body back to full opacity, which the grab below would otherwise miss.
    settleOpening();
    if (moves) {
        leaving_ = new QLabel(this);
        leaving_->setObjectName(QStringLiteral("tool-use-leaving"));
        leaving_->setAttribute(Qt::WA_TransparentForMouseEvents);
        accessibility::setHidden(leaving_, true);
        // Grabbed while body_ is still the old part; rebuild() deletes it a few lines on.
        leaving_->setPixmap(body_->grab());
        leaving_->setGeometry(body_->geometry());
    }
    isExpanded_ = !isExpanded_;
    rebuild();
    // Without motion no picture was made, and rebuild() has already put the chevron and the body
    // in their end state.
    if (!moves)
        return;
    // rebuild() has just set the angle to its target, 0 or 180; the animation steps overwrite it
    // from here on.
    const qreal toAngle = chevronAngle_;
    // Header and part keep their own heights while the card between them changes; the card clips.
    header_->setFixedHeight(header_->height());
    // The new body has not been laid out yet, so its height is asked for: at the card's width
    // where wrapping text makes it depend on that, otherwise from its hint.
    const int bodyHeight = body_->hasHeightForWidth() ? body_->heightForWidth(width()) : body_->sizeHint().height();
    body_->setFixedHeight(bodyHeight);
    const int toHeight = header_->height() + bodyHeight;
    leaving_->show();
    motion::animate(
        this, openingKey, openingMilliseconds, Easing::easeInOut(),
        [this, fromAngle, toAngle, fromHeight, toHeight](qreal progress) {
            // Halfway through an opening from 50 to 110 high, the chevron is at 90 degrees, the
            // card is 80 high and both parts are at half opacity.
            chevronAngle_ = motion::between(fromAngle, toAngle, progress);
            paintChevron();
            setFixedHeight(qRound(motion::between(fromHeight, toHeight, progress)));
            fade::set(leaving_, 1 - progress);
            fade::set(body_, progress);
        },
        [this] { settleOpening(); });
}

// Ends an opening or folding where it was meant to end: the new part alone, at its own height.
void MacToolUseRow::settleOpening()
{
    // Stopped before the picture is deleted, since each step still fades leaving_.
    motion::stop(this, openingKey);
    // Null when nothing was moving, which delete accepts. Clearing the pointer keeps a second call
    // from deleting the picture twice.
    delete leaving_;
    leaving_ = nullptr;
    if (!body_)
        return;
    chevronAngle_ = isExpanded_ ? 180 : 0;
    paintChevron();
    fade::set(body_, 1);
    // None of them has limits of its own: their layouts size them.
    for (QWidget* part : {static_cast<QWidget*>(this), header_, body_}) {
        part->setMinimumSize(0, 0);
        part->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

QString MacToolUseRow::headline() const
{
    const auto n = static_cast<qlonglong>(tools_.size());
    // One call outside the notebook is enough for the general wording. all_of() is true of an
    // empty list, so a row without tools counts 0 steps in the notebook.
    const bool allNotebook = std::all_of(tools_.begin(), tools_.end(), [](const ToolUseItem& item) {
        return notebookToolNames().contains(effectiveToolName(item).toLower());
    });
    if (allNotebook)
        return n == 1 ? tr("%1 step in the notebook").arg(n) : tr("%1 steps in the notebook").arg(n);
    return n == 1 ? tr("%1 tool use").arg(n) : tr("%1 tool uses").arg(n);
}

std::vector<std::pair<QString, int>> MacToolUseRow::groupedLabels() const
{
    // A vector searched from the front keeps the order of first occurrence, which a sorted map
    // would lose: labels A, B, A give (A, 2), (B, 1).
    std::vector<std::pair<QString, int>> groups;
    for (const ToolUseItem& item : tools_) {
        const QString label = toolDisplayName(item);
        const auto found = std::find_if(groups.begin(), groups.end(), [&](const auto& group) { return group.first == label; });
        if (found == groups.end())
            groups.emplace_back(label, 1);
        else
            ++found->second;
    }
    return groups;
}

QString MacToolUseRow::chipText(const QString& label, int count)
{
    // A count of 1 adds nothing: "Read" stays "Read", while three of them read "Read ×3".
    if (count < 2)
        return label;
    return label + QStringLiteral(" \u00D7") + QString::number(count);
}

// Replaces the body outright, so a pointer to the old body or to anything in it is dead after this
// call. The header and its labels live on and are only updated.
void MacToolUseRow::rebuild()
{
    headlineLabel_->setText(headline());
    chevronAngle_ = isExpanded_ ? 180 : 0;
    paintChevron();
    if (body_) {
        // Deleted at once, not later: the click that leads here belongs to header_, so no widget
        // inside the body is still handling an event.
        column_->removeWidget(body_);
        delete body_;
    }
    body_ = new QWidget(this);
    if (!isExpanded_) {
        body_->setObjectName(QStringLiteral("tool-use-chips"));
        auto* chips = new QHBoxLayout(body_);
        chips->setContentsMargins(8, 0, 8, 4);
        chips->setSpacing(4);
        for (const auto& [label, count] : groupedLabels()) {
            auto* chip = new QLabel(chipText(label, count), body_);
            chip->setObjectName(QStringLiteral("tool-use-chip"));
            chip->setFont(Fonts::system(10, QFont::Medium));
            followTint(*chip, &Palette::headingInk, &Palette::accent, 0.08, 4, QStringLiteral("3px 6px"));
            chips->addWidget(chip, 0, Qt::AlignVCenter);
        }
        chips->addStretch(1);
    } else {
        body_->setObjectName(QStringLiteral("tool-use-list"));
        auto* stack = new QVBoxLayout(body_);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(0);
        auto* rule = new QHBoxLayout;
        rule->setContentsMargins(8, 0, 8, 0);
        rule->addWidget(PaletteWidgets::divider(&Palette::border, body_));
        stack->addLayout(rule);
        auto* entries = new QVBoxLayout;
        entries->setContentsMargins(8, 8, 8, 8);
        entries->setSpacing(8);
        // One entry per call, in call order; unlike the chips, repeated tools are not merged.
        for (const ToolUseItem& item : tools_)
            entries->addWidget(toolEntry(item, body_));
        stack->addLayout(entries);
    }
    // Adding the body to the layout is also what gets it shown: a child made after its parent is
    // on screen starts out hidden.
    column_->addWidget(body_);
    // The chips and the list differ in height, so the surrounding layout has to ask for the size
    // hint again.
    updateGeometry();
    update();
}

void MacToolUseRow::paintChevron()
{
    chevron_->setPixmap(Symbols::turnedPixmap(QStringLiteral("chevron.down"), 10, Palette::faintInk(), chevronAngle_,
                                              chevron_->devicePixelRatioF()));
}

void MacToolUseRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The half-pixel inset puts the middle of the 1-wide pen on pixel centres, which keeps the
    // border sharp and wholly inside the widget.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), toolCardRadius, toolCardRadius);
    painter.fillPath(card, Palette::panelBackground());
    painter.setPen(QPen(Palette::border(), 1));
    painter.drawPath(card);
}

bool MacToolUseRow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == header_ && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The header goes on getting the mouse while the button is held, so a release can arrive
        // from outside it; a press dragged off the header is no click.
        if (mouse->button() == Qt::LeftButton && header_->rect().contains(mouse->position().toPoint())) {
            toggle();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace keldra
