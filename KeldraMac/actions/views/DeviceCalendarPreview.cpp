#include "actions/views/DeviceCalendarPreview.h"

#include "actions/views/PastEventBanner.h"
#include "core/Timestamp.h"
#include "platform/DateFormatter.h"
#include "ui/AccessibleHeading.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStringList>
#include <QTimeZone>
#include <QVBoxLayout>

namespace keldra {

namespace {

// A caption over its value, behind a symbol in a 20-point column.
QWidget* previewRow(const QString& identifier, const QString& symbol, const QString& caption, const QString& value,
                    QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(identifier);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* symbolColumn = new QWidget(row);
    symbolColumn->setFixedWidth(20);
    auto* symbolLayout = new QVBoxLayout(symbolColumn);
    symbolLayout->setContentsMargins(0, 2, 0, 0);
    symbolLayout->addWidget(PaletteWidgets::symbol(symbol, 15, &Palette::secondaryLabel, symbolColumn), 0, Qt::AlignHCenter);
    symbolLayout->addStretch(1);
    layout->addWidget(symbolColumn);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* captionLabel = PaletteWidgets::text(identifier + QStringLiteral("-caption"), Fonts::system(12),
                                                &Palette::secondaryLabel, row);
    captionLabel->setText(caption);
    QLabel* valueLabel = PaletteWidgets::text(identifier + QStringLiteral("-value"), Fonts::system(15), &Palette::label, row);
    valueLabel->setText(value);
    valueLabel->setWordWrap(true);
    valueLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(captionLabel);
    texts->addWidget(valueLabel);
    layout->addLayout(texts, 1);
    return row;
}

} // namespace

const QString DeviceCalendarPreview::title = QStringLiteral("Add to calendar");

DeviceCalendarPreview::DeviceCalendarPreview(DeviceCalendarEvent event, bool inPast, std::function<void()> onAdd,
                                             std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent)
    , event_(std::move(event))
    , cancel_(new QPushButton(QStringLiteral("Cancel"), this))
    , add_(new QPushButton(QStringLiteral("Add"), this))
    , scroll_(new QScrollArea(this))
{
    setObjectName(QStringLiteral("device-calendar-preview"));
    cancel_->setObjectName(QStringLiteral("cancel-add-to-device-calendar"));
    add_->setObjectName(QStringLiteral("confirm-add-to-device-calendar"));
    // Return must not add by itself: the user reads the event first.
    cancel_->setAutoDefault(false);
    add_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, [onCancel = std::move(onCancel)] { onCancel(); });
    connect(add_, &QPushButton::clicked, this, [onAdd = std::move(onAdd)] { onAdd(); });

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 8, 12, 8);
    QLabel* heading = PaletteWidgets::text(QStringLiteral("device-calendar-preview-heading"), Fonts::system(13, QFont::DemiBold),
                                           &Palette::label, this);
    heading->setText(title);
    accessibility::markHeading(heading);
    bar->addWidget(cancel_);
    bar->addStretch(1);
    bar->addWidget(heading);
    bar->addStretch(1);
    bar->addWidget(add_);

    QScrollArea* scroll = scroll_;
    scroll->setObjectName(QStringLiteral("device-calendar-preview-scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidget(makeBody(inPast));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(PaletteWidgets::divider(&Palette::separator, this));
    layout->addWidget(scroll, 1);
}

// Sized while hidden, the scroll view first measures the wrapped text at its default width and
// shows its scroll bar; once it has its real size Qt hides the bar only on a queued call, after the
// first frame. That call is made now, so content that fits never shows a bar.
void DeviceCalendarPreview::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    QCoreApplication::sendPostedEvents(scroll_, QEvent::MetaCall);
}

QWidget* DeviceCalendarPreview::makeBody(bool inPast)
{
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("device-calendar-preview-body"));
    body->setAutoFillBackground(true);
    const auto paint = [body] {
        QPalette palette = body->palette();
        palette.setColor(QPalette::Window, Palette::pageBackground());
        body->setPalette(palette);
    };
    paint();
    connect(&Appearance::shared(), &Appearance::changed, body, paint);

    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);
    if (inPast)
        layout->addWidget(new PastEventBanner(body));
    QLabel* eventTitle = PaletteWidgets::text(QStringLiteral("device-calendar-preview-title"), Fonts::system(22, QFont::DemiBold),
                                              &Palette::label, body);
    eventTitle->setText(event_.title);
    eventTitle->setWordWrap(true);
    layout->addWidget(eventTitle);
    layout->addWidget(previewRow(QStringLiteral("device-calendar-preview-when"), QStringLiteral("clock"), QStringLiteral("When"),
                                 whenText(event_), body));
    if (event_.location)
        layout->addWidget(previewRow(QStringLiteral("device-calendar-preview-where"), QStringLiteral("mappin.and.ellipse"),
                                     QStringLiteral("Where"), *event_.location, body));
    if (!event_.attendees.empty())
        layout->addWidget(previewRow(QStringLiteral("device-calendar-preview-people"), QStringLiteral("person.2"),
                                     QStringLiteral("People"), peopleText(event_.attendees), body));
    if (event_.notes)
        layout->addWidget(previewRow(QStringLiteral("device-calendar-preview-notes"), QStringLiteral("text.alignleft"),
                                     QStringLiteral("Notes"), *event_.notes, body));
    QLabel* footnote = PaletteWidgets::text(QStringLiteral("device-calendar-preview-footnote"), Fonts::system(12),
                                            &Palette::secondaryLabel, body);
    footnote->setText(QStringLiteral("This adds a copy to this device's calendar."));
    footnote->setWordWrap(true);
    layout->addWidget(footnote);
    layout->addStretch(1);
    return body;
}

QString DeviceCalendarPreview::whenText(const DeviceCalendarEvent& event, const QLocale& locale)
{
    const QTimeZone zone = event.timeZone.isValid() ? event.timeZone : event.start.timeZone();
    const QDateTime start = event.start.toTimeZone(zone);
    QString zoneName = zone.displayName(QTimeZone::StandardTime, QTimeZone::ShortName, locale);
    if (zoneName.isEmpty())
        zoneName = QString::fromUtf8(zone.id());
    // Qt's short time keeps the seconds in some locales (C's is HH:mm:ss); the locale's own short style does not.
    return locale.toString(start.date(), QLocale::LongFormat) + QLatin1Char('\n')
        + date_formatter::shortTime(timestamp::fromQDateTime(event.start), zone, locale) + QStringLiteral(" \u2013 ")
        + date_formatter::shortTime(timestamp::fromQDateTime(event.end), zone, locale) + QStringLiteral(" (") + zoneName
        + QLatin1Char(')');
}

QString DeviceCalendarPreview::peopleText(const std::vector<ActionContact>& attendees)
{
    QStringList names;
    for (const ActionContact& person : attendees)
        names << person.name.value_or(person.email);
    return names.join(QStringLiteral(", ")) + QStringLiteral("\nListed in the event's notes. Nobody is invited.");
}

} // namespace keldra
