/*
 * Builds a dialog with a fixed bar on top and a scrolling list below, and fetches calendar events
 * around the recording time when first shown. The list is never patched: rebuild empties it and
 * builds it again from the suggestions, the fetched events and the loading and failure flags, so
 * whoever changes one of these must set it before calling rebuild. That happens at construction,
 * when the load ends and when the appearance changes. A click on a row passes through choose to
 * the callback.
 */
#include "memories/views/MemoryCalendarEventPicker.h"

#include "core/Clock.h"
#include "core/Detached.h"
#include "core/ServerDate.h"
#include "memories/MemoryCalendarEventTime.h"
#include "memories/MemoryCalendarLinking.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/ProgressSpinner.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace keldra {

namespace {

// Taken on both sides of the recording, so the fetch spans 48 hours in all.
constexpr std::chrono::seconds pickerWindow{86'400};

// One event to pick: its title over its time.
class PickerEventRow : public QAbstractButton {
public:
    PickerEventRow(const QString& title, const QString& time, QWidget* parent)
        : QAbstractButton(parent)
        , time_(time)
    {
        setText(title);
        setAccessibleName(title);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Makes Qt repaint the row when the pointer enters or leaves; paintEvent reads underMouse
        // for the highlight.
        setAttribute(Qt::WA_Hover);
    }

    QString time() const { return time_; }

    // The width is the sheet's minimum less the content's 16 margins left and right, 328. With a
    // title 16 high and a time 15 high, the height is 16 + 2 + 15 + 12 = 45, the 12 being the 6
    // above and below that paintEvent leaves. Without a time, the second line and its gap drop
    // out.
    QSize sizeHint() const override
    {
        qreal height = QFontMetricsF(titleFont()).height();
        if (!time_.isEmpty())
            height += 2 + QFontMetricsF(timeFont()).height();
        return {MemoryCalendarEventPicker::minimumWidth - 32, int(std::ceil(height + 12))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            QPainterPath background;
            background.addRoundedRect(QRectF(rect()), 6, 6);
            painter.fillPath(background, Palette::quietFill());
        }
        const qreal width = this->width() - 16;
        const QFontMetricsF titleMetrics(titleFont());
        painter.setFont(titleFont());
        painter.setPen(Palette::ink());
        painter.drawText(QRectF(8, 6, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         titleMetrics.elidedText(text(), Qt::ElideRight, width));
        if (time_.isEmpty())
            return;
        painter.setFont(timeFont());
        painter.setPen(Palette::mutedInk());
        painter.drawText(QRectF(8, 6 + titleMetrics.height() + 2, width, QFontMetricsF(timeFont()).height()),
                         Qt::AlignLeft | Qt::AlignVCenter, time_);
    }

private:
    static QFont titleFont() { return Fonts::system(13); }
    static QFont timeFont() { return Fonts::system(12); }

    QString time_;
};

// How far the event starts from the instant; an unreadable start lies in the far future.
std::chrono::microseconds pickerDistanceFrom(const CalendarWindowEvent& event, Timestamp instant)
{
    const std::optional<Timestamp> start = parseServerDate(event.start);
    if (!start)
        return std::chrono::microseconds::max();
    const auto offset = *start - instant;
    // The sign is dropped, so for a recording at 10:00 events at 9:30 and 10:30 are equally near,
    // 30 minutes each.
    return offset < offset.zero() ? -offset : offset;
}

// Taking the client by value keeps it alive in the coroutine's frame while the request runs. The
// caller's vector is assigned only once the await succeeds, and must outlive the task.
QCoro::Task<void> fetchPickerEvents(std::shared_ptr<MemoryCalendarLinking> client, Timestamp from, Timestamp to,
                                    std::vector<CalendarWindowEvent>& events)
{
    events = co_await client->calendarEvents(from, to);
}

} // namespace

// The clock is kept by reference, so one passed in must outlive the sheet. Either callback may be
// empty; its click then does nothing.
MemoryCalendarEventPicker::MemoryCalendarEventPicker(Timestamp recordedAt,
                                                     std::vector<MemoryCalendarSuggestion> suggestions,
                                                     std::optional<QString> currentEventId,
                                                     std::shared_ptr<MemoryCalendarLinking> client,
                                                     std::function<void(const MemoryCalendarLinkTarget&)> onChoose,
                                                     std::function<void()> onCancel, QWidget* parent,
                                                     const Clock* clock)
    : QDialog(parent)
    , recordedAt_(recordedAt)
    , suggestions_(std::move(suggestions))
    , currentEventId_(std::move(currentEventId))
    , client_(std::move(client))
    , onChoose_(std::move(onChoose))
    , onCancel_(std::move(onCancel))
    , clock_(clock ? *clock : Clock::system())
{
    setObjectName(QStringLiteral("memory-calendar-event-picker"));
    setWindowTitle(tr("Calendar event"));
    setMinimumSize(minimumWidth, minimumHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QWidget(this);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(12, 10, 12, 10);
    auto* cancel = new QPushButton(tr("Cancel"), bar);
    cancel->setObjectName(QStringLiteral("memory-calendar-event-picker-cancel"));
    cancel->setFont(Fonts::system(13));
    // Push buttons in a dialog are auto-default unless told otherwise, and Return would then press
    // Cancel.
    cancel->setAutoDefault(false);
    cancelButton_ = cancel;
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (onCancel_)
            onCancel_();
    });
    auto* title = Labels::plainText(QStringLiteral("memory-calendar-event-picker-title"),
                                    Fonts::system(13, QFont::DemiBold), bar);
    title->setText(tr("Calendar event"));
    title->setAlignment(Qt::AlignCenter);
    barLayout->addWidget(cancel);
    barLayout->addWidget(title, 1);
    // An empty stretch as wide as Cancel balances the bar, so the title sits near the middle of
    // the sheet and not of the room left over.
    barLayout->addSpacing(cancel->sizeHint().width());
    layout->addWidget(bar);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content_ = new QWidget;
    contentLayout_ = new QVBoxLayout(content_);
    contentLayout_->setContentsMargins(16, 8, 16, 16);
    contentLayout_->setSpacing(2);
    scroll->setWidget(content_);
    scroll->viewport()->setAutoFillBackground(false);
    // Must come after setWidget, which turns the widget's background filling on. With it off here
    // and on the viewport, the panel colour from paintEvent shows through.
    content_->setAutoFillBackground(false);
    layout->addWidget(scroll, 1);

    // Label colours are set when the labels are made, so a change of appearance needs new ones,
    // not just a repaint.
    connect(&Appearance::shared(), &Appearance::changed, this, &MemoryCalendarEventPicker::rebuild);
    rebuild();
}

MemoryCalendarEventPicker::~MemoryCalendarEventPicker() = default;

std::vector<CalendarWindowEvent> MemoryCalendarEventPicker::otherEvents() const
{
    std::vector<CalendarWindowEvent> others;
    for (const CalendarWindowEvent& event : events_) {
        const bool suggested = std::any_of(suggestions_.begin(), suggestions_.end(),
            [&](const MemoryCalendarSuggestion& suggestion) { return suggestion.eventId == event.id; });
        // Without a linked event the id comparison holds for every event, so nothing is dropped on
        // that account.
        if (!event.isAllDay && event.id != currentEventId_ && !suggested)
            others.push_back(event);
    }
    // The stable sort leaves events equally far from the recording in the order they were loaded,
    // so rows don't swap places between rebuilds.
    std::stable_sort(others.begin(), others.end(), [this](const auto& a, const auto& b) {
        return pickerDistanceFrom(a, recordedAt_) < pickerDistanceFrom(b, recordedAt_);
    });
    return others;
}

QString MemoryCalendarEventPicker::statusText() const
{
    return status_ ? status_->text() : QString();
}

void MemoryCalendarEventPicker::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!loadStarted_) {
        // Set before load, as a dialog gets a show event each time it is shown again; the flag is
        // never reset, so there is one load per sheet.
        loadStarted_ = true;
        load();
    }
}

void MemoryCalendarEventPicker::load()
{
    // Having no client counts as a failed load, so the sheet shows the failure text instead of
    // spinning on.
    if (!client_) {
        isLoading_ = false;
        failed_ = true;
        rebuild();
        return;
    }
    detach(this, [this, client = client_](Bound bound) -> QCoro::Task<void> {
        std::vector<CalendarWindowEvent> events;
        std::exception_ptr failure;
        auto fetching = fetchPickerEvents(client, recordedAt_ - pickerWindow, recordedAt_ + pickerWindow, events);
        // A failure of the fetch is kept in the local and tested below, so it ends as the sheet's
        // failure text and the lines that end the loading state still run.
        co_await bound(keepingFailure(std::move(fetching), failure));
        if (failure)
            failed_ = true;
        else
            events_ = std::move(events);
        // Cleared before rebuild, which would otherwise put up the spinner again.
        isLoading_ = false;
        rebuild();
    }, QStringLiteral("MemoryCalendarEventPicker"));
}

// Does nothing when no target could be made from the row's event.
void MemoryCalendarEventPicker::choose(const std::optional<MemoryCalendarLinkTarget>& target)
{
    if (target && onChoose_)
        onChoose_(*target);
}

QAbstractButton* MemoryCalendarEventPicker::addRow(const QString& identifier, const QString& title, const QString& time)
{
    auto* row = new PickerEventRow(title, time, content_);
    row->setObjectName(identifier);
    contentLayout_->addWidget(row);
    // A layout shows what it is given only on a later turn of the event loop: show it now.
    row->show();
    return row;
}

QLabel* MemoryCalendarEventPicker::addLabel(const QString& text, const QFont& font, const QString& identifier)
{
    QLabel* label = Labels::plainText(identifier, font, content_);
    label->setText(text);
    label->setWordWrap(true);
    contentLayout_->addWidget(label);
    label->show();
    return label;
}

void MemoryCalendarEventPicker::rebuild()
{
    // A row may be the sender of the click that led here: let it finish first.
    while (QLayoutItem* item = contentLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Deletion waits for the event loop, so the old widget is hidden now to keep it from
            // showing beneath the new rows.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt hands the item over to the caller; deleting it does not delete its widget.
        delete item;
    }
    // These point at widgets now due for deletion, so they are emptied before anything can read
    // them, statusText included.
    suggestionRows_.clear();
    eventRows_.clear();
    status_ = nullptr;
    // Read once, so all time texts in one rebuild are worded against the same instant.
    const Timestamp now = clock_.now();
    const QFont headerFont = Fonts::system(11, QFont::DemiBold);

    if (!suggestions_.empty()) {
        Labels::setTextColor(*addLabel(tr("Suggested"), headerFont, QStringLiteral("picker-section-suggested")),
                             Palette::mutedInk());
        for (const MemoryCalendarSuggestion& suggestion : suggestions_) {
            if (suggestion.eventId == currentEventId_)
                continue;
            QAbstractButton* row = addRow(QStringLiteral("calendar-picker-suggestion-") + suggestion.eventId,
                                          suggestion.title.value_or(tr("Untitled event")),
                                          eventTimeRange(suggestion.start, std::nullopt, now));
            // The target is made now and held by the connection, so a later click does not depend
            // on the suggestion still being in place.
            connect(row, &QAbstractButton::clicked, this,
                    [this, target = MemoryCalendarLinkTarget::make(suggestion)] { choose(target); });
            suggestionRows_.push_back(row);
        }
        contentLayout_->addSpacing(12);
    }

    Labels::setTextColor(*addLabel(tr("Within a day of this recording"), headerFont,
                                   QStringLiteral("picker-section-events")),
                         Palette::mutedInk());
    const std::vector<CalendarWindowEvent> others = otherEvents();
    if (isLoading_) {
        auto* spinner = new ProgressSpinner(Palette::faintInk(), content_);
        contentLayout_->addWidget(spinner, 0, Qt::AlignLeft);
        spinner->show();
    } else if (failed_ || others.empty()) {
        // Failure is asked first because the list is empty then too, and would otherwise be
        // reported as a day without events.
        status_ = addLabel(failed_ ? tr("Couldn't load your calendar.")
                                   : tr("No other events within a day of this recording."),
                           Fonts::system(13), QStringLiteral("picker-status"));
        Labels::setTextColor(*status_, Palette::mutedInk());
    }
    if (!isLoading_ && !failed_) {
        for (const CalendarWindowEvent& event : others) {
            QAbstractButton* row = addRow(QStringLiteral("calendar-picker-event-") + event.id, event.title,
                                          eventTimeRange(event.start, event.end, now));
            // Here the captured target matters more, since others is a local copy that is gone
            // when this function returns.
            connect(row, &QAbstractButton::clicked, this,
                    [this, target = MemoryCalendarLinkTarget::make(event)] { choose(target); });
            eventRows_.push_back(row);
        }
    }
    contentLayout_->addSpacing(6);
    Labels::setTextColor(*addLabel(tr("Only calendars you include in Settings \u203a Calendars are shown."),
                                   Fonts::system(11), QStringLiteral("picker-footer")),
                         Palette::faintInk());
    // Takes up the height left over, so a short list stays at the top instead of being spread out.
    contentLayout_->addStretch(1);
    update();
}

void MemoryCalendarEventPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::panelBackground());
}

} // namespace keldra
