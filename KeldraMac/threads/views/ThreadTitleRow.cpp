/*
 * Shows an editable title above a block of details: placement chip, memory count, creation date
 * and next meeting. The title widget is made once and kept, while the details are thrown away and
 * built anew by rebuild whenever the fields or the appearance change. fieldsOf takes the values
 * from the view model, and setFields puts them on screen.
 */
#include "threads/views/ThreadTitleRow.h"

#include "platform/DateFormatter.h"
#include "threads/ThreadNextMeetingLabel.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/LayoutItems.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeZone>
#include <QVBoxLayout>

namespace keldra {

namespace {

QLabel* titleRowLabel(const QString& objectName, const QString& text, const QFont& font, const QColor& ink, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    // Titles and steps come from outside: never read as HTML.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    // The colour is written into the style sheet as a fixed value, so a label does not follow a
    // change of appearance; rebuild makes a new one instead.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(ink.name(QColor::HexArgb)));
    return label;
}

// Renders the symbol at the parent's pixel ratio so that it stays sharp on dense screens; the
// parent must therefore not be null.
QLabel* titleRowSymbol(const QString& symbol, int points, const QColor& ink, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(Symbols::pixmap(symbol, points, ink, parent->devicePixelRatioF()));
    return label;
}

QHBoxLayout* titleRowLayout(QWidget* widget, int spacing)
{
    auto* row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

} // namespace

// The title editor is added to the column before the first rebuild, which appends the details
// below it.
ThreadTitleRow::ThreadTitleRow(Fields fields, Actions actions, const Clock& clock, QWidget* parent)
    : QWidget(parent), fields_(std::move(fields)), actions_(std::move(actions)), clock_(clock)
{
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(6);
    title_ = new EditableTitlePopover(fields_.title, QStringLiteral("Untitled"), actions_.rename, this);
    title_->setObjectName(QStringLiteral("thread-title"));
    column_->addWidget(title_);
    connect(&Appearance::shared(), &Appearance::changed, this, &ThreadTitleRow::rebuild);
    rebuild();
}

void ThreadTitleRow::setFields(Fields fields)
{
    fields_ = std::move(fields);
    rebuild();
}

// Until a response has arrived, only the title and placement are filled in; the other fields keep
// their defaults, and the row leaves out the parts that have no value.
ThreadTitleRow::Fields ThreadTitleRow::fieldsOf(const ThreadDetailViewModel& model)
{
    Fields fields;
    fields.title = model.shell().title;
    fields.placement = model.placement();
    if (const auto& reply = model.lastResponse()) {
        fields.memoryCount = reply->memoryCount;
        fields.createdAt = reply->createdAt;
        fields.nextMeeting = reply->nextMeeting;
        fields.nextStep = threadNextStepText(reply);
    }
    return fields;
}

void ThreadTitleRow::rebuild()
{
    // The title is updated in place rather than rebuilt, as its editor lives outside the details.
    title_->setTitle(fields_.title);
    // The old details may hold the button whose callback asked for this redraw: let it finish first.
    discardWidget(details_);
    details_ = new QWidget(this);
    auto* column = new QVBoxLayout(details_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(makeChipRow(details_));
    if (fields_.nextMeeting)
        column->addWidget(makeNextMeeting(details_));
    column_->addWidget(details_);
}

// Lays out the chip, the memory count and the date from left to right; the last two appear only
// when there is a value to show.
QWidget* ThreadTitleRow::makeChipRow(QWidget* parent) const
{
    auto* chips = new QWidget(parent);
    auto* row = titleRowLayout(chips, 8);
    QLabel* chip = titleRowLabel(QStringLiteral("thread-placement-chip"),
                              ThreadTitleRowState::placementChipText(fields_.placement),
                              Fonts::system(10, QFont::DemiBold), Palette::accent(), chips);
    QColor fill = Palette::accent();
    fill.setAlphaF(0.12);
    // This replaces the style sheet set by titleRowLabel, so the text colour has to be given
    // again. The fill is written with HexArgb because the plain form of name() would drop its 12 %
    // opacity.
    chip->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 2px 6px;")
                            .arg(Palette::accent().name(), fill.name(QColor::HexArgb)));
    row->addWidget(chip);
    if (const auto count = ThreadTitleRowState::memoryCountText(fields_.memoryCount)) {
        auto* memories = new QWidget(chips);
        auto* pair = titleRowLayout(memories, 3);
        pair->addWidget(titleRowSymbol(QStringLiteral("brain"), 11, Palette::teal(), memories));
        pair->addWidget(titleRowLabel(QStringLiteral("thread-memory-count"), *count, Fonts::system(12, QFont::Medium),
                                   Palette::teal(), memories));
        row->addWidget(memories);
    }
    if (fields_.createdAt) {
        const QString date = date_formatter::abbreviatedDate(*fields_.createdAt, QTimeZone::systemTimeZone(), QLocale());
        row->addWidget(titleRowLabel(QStringLiteral("thread-created"), date, Fonts::system(12), Palette::faintInk(), chips));
    }
    // The stretch takes the spare width, keeping the chips together at the left.
    row->addStretch(1);
    return chips;
}

// Requires fields_.nextMeeting to be set; rebuild tests it before calling.
QWidget* ThreadTitleRow::makeNextMeeting(QWidget* parent) const
{
    const ThreadNextMeeting& meeting = *fields_.nextMeeting;
    auto* button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("thread-next-meeting"));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(QStringLiteral("Open in Google Calendar"));
    button->setIcon(Symbols::icon(QStringLiteral("calendar"), 12, Palette::mutedInk()));
    button->setFont(Fonts::system(12, QFont::Medium));
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; text-align: left; padding: 0; }")
                              .arg(Palette::mutedInk().name()));
    // A button's text reads "&" as a shortcut mark.
    const QString label = nextMeetingLabel(meeting, fields_.nextStep, clock_.now(), QTimeZone::systemTimeZone(), QLocale());
    // Doubling the mark makes it print literally: "R&D sync" is stored as "R&&D sync" and drawn as
    // "R&D sync". The accessible name below takes the label undoubled.
    button->setText(QString(label).replace(u'&', QStringLiteral("&&")));
    button->setAccessibleName(label);
    // Maximum keeps the button from growing wider than its content, so empty space to its right is
    // not clickable.
    button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // The action and the meeting are copied into the callback, so a click passes on the meeting
    // this button was built for and does not read fields_, which setFields can replace.
    connect(button, &QPushButton::clicked, button, [open = actions_.openNextMeeting, meeting] {
        if (open)
            open(meeting);
    });
    return button;
}

} // namespace keldra
