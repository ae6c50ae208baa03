/*
 * Shows a day's or week's items in a scrolling list and reloads them as the window or its inputs
 * change. The navigation buttons move anchor_, from which the title, window and load key are
 * worked out. A changed key, or the view coming on screen, leads to a load; when the model signals
 * new days, the list is cleared and built again. Rows are added in batches as scrolling or layout
 * nears the list's end, with builtDays_ and builtItems_ marking where to go on. In a week, a copy
 * of the last day header scrolled past stays at the top.
 */
#include "home/views/MacHomeTimeView.h"

#include "app/AccountState.h"
#include "app/AppState.h"
#include "core/Clock.h"
#include "core/Detached.h"
#include "home/HomeTimeModel.h"
#include "home/views/HomeTimeRow.h"
#include "platform/DateFormatter.h"
#include "providers/CalendarSettingsModel.h"
#include "threads/ThreadNextMeetingsStore.h"
#include "ui/AccessibilityHiding.h"
#include "ui/Appearance.h"
#include "ui/ExternalLinks.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/LayoutItems.h"
#include "ui/LineLimitedLabel.h"
#include "ui/MacSectionHeader.h"
#include "ui/Palette.h"
#include "ui/ProgressSpinner.h"
#include "ui/Symbols.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace keldra {

namespace {

const QString unavailableNotice = QStringLiteral(
    "Calendar events couldn't be loaded. Your Threads, tasks and memories are shown.");

QToolButton* headerIconButton(const QString& symbol, const QString& name, const QString& accessible, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIcon(Symbols::icon(symbol, 12, Palette::secondaryText()));
    button->setAccessibleName(accessible);
    return button;
}

QLabel* timeViewLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

MacHomeTimeView::MacHomeTimeView(HomeTimeGrain grain, const MacViewEnvironment& env, const Clock& clock,
                                 UserCalendar calendar, QWidget* parent)
    : QWidget(parent)
    , grain_(grain)
    , env_(env)
    , clock_(clock)
    , calendar_(std::move(calendar))
    , anchor_(clock.now())
    , model_(new HomeTimeModel(this))
    , title_(new LineLimitedLabel(1, this))
    , spinner_(new ProgressSpinner(Palette::secondaryText(), this, 12))
    , scroll_(new QScrollArea(this))
    , list_(new QWidget)
    , listLayout_(new QVBoxLayout(list_))
{
    setObjectName(QStringLiteral("home-time"));
    auto* divider = new QWidget(this);
    divider->setObjectName(QStringLiteral("home-time-divider"));
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    const auto colorDivider = [divider] {
        QPalette line = divider->palette();
        line.setColor(QPalette::Window, Palette::separator());
        divider->setPalette(line);
    };
    colorDivider();
    connect(&Appearance::shared(), &Appearance::changed, divider, colorDivider);

    listLayout_->setContentsMargins(8, 8, 8, 0);
    listLayout_->setSpacing(8);
    QScrollArea* scroll = scroll_;
    scroll->setObjectName(QStringLiteral("home-time-scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list_);
    // A scroll changes the value, while added rows or a resize change the range; either can bring
    // the list's end close enough for more rows.
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &MacHomeTimeView::buildNearEnd);
    connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &MacHomeTimeView::buildNearEnd);
    if (grain_ == HomeTimeGrain::week) {
        // Its parent is the viewport and not list_, so scrolling the list doesn't carry it away.
        // In the day view pinned_ stays null and pinHeader returns at once.
        pinned_ = new MacSectionHeader(QString(), 0, scroll->viewport());
        pinned_->setObjectName(QStringLiteral("home-time-pinned-header"));
        // A copy of a header that is read in its place.
        accessibility::setHidden(pinned_, true);
        pinned_->hide();
        connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &MacHomeTimeView::pinHeader);
        connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &MacHomeTimeView::pinHeader);
    }
    list_->setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeHeader());
    layout->addWidget(divider);
    layout->addWidget(scroll, 1);

    connect(model_, &HomeTimeModel::daysChanged, this, &MacHomeTimeView::rebuildList);
    connect(model_, &HomeTimeModel::eventsUnavailableChanged, this, &MacHomeTimeView::rebuildList);
    connect(model_, &HomeTimeModel::isLoadingChanged, this, [this] { spinner_->setVisible(model_->isLoading()); });
    connect(&env_.account.calendarSettings(), &CalendarSettingsModel::otherEventsChanged, this,
            &MacHomeTimeView::reloadIfKeyChanged);
    connect(&Appearance::shared(), &Appearance::changed, this, &MacHomeTimeView::rebuildList);
    const auto colorTitle = [this] { Labels::setTextColor(*title_, Palette::ink()); };
    colorTitle();
    connect(&Appearance::shared(), &Appearance::changed, title_, colorTitle);
    spinner_->setVisible(false);
    // The view isn't visible yet, so this sets the title without loading; the first load comes
    // from showEvent. rebuildList then adds the closing stretch, which addEntry counts on.
    setAnchor(anchor_);
    rebuildList();
}

QWidget* MacHomeTimeView::makeHeader()
{
    const bool day = grain_ == HomeTimeGrain::day;
    auto* header = new QWidget(this);
    auto* previous = headerIconButton(QStringLiteral("chevron.left"), QStringLiteral("home-time-previous"),
                                    day ? tr("Previous day") : tr("Previous week"), header);
    auto* next = headerIconButton(QStringLiteral("chevron.right"), QStringLiteral("home-time-next"),
                                day ? tr("Next day") : tr("Next week"), header);
    auto* today = new QToolButton(header);
    today->setText(tr("Today"));
    today->setAccessibleName(today->text());
    today->setObjectName(QStringLiteral("home-time-today"));
    today->setAutoRaise(true);
    today->setFont(Fonts::system(12, QFont::Medium));
    auto* calendarButton = headerIconButton(QStringLiteral("calendar.badge.plus"), QStringLiteral("home-time-calendar"),
                                          tr("Add or edit events in Calendar"), header);
    calendarButton->setToolTip(tr("Add or edit events in Google Calendar"));
    // The week's title gives way first in a narrow pane, ended with an ellipsis.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    title_->setFont(Fonts::named(QStringLiteral("Charter-Bold"), 13));
    title_->setObjectName(QStringLiteral("home-time-title"));
    connect(previous, &QToolButton::clicked, this, &MacHomeTimeView::showPrevious);
    connect(next, &QToolButton::clicked, this, &MacHomeTimeView::showNext);
    connect(today, &QToolButton::clicked, this, &MacHomeTimeView::showToday);
    connect(calendarButton, &QToolButton::clicked, this, &MacHomeTimeView::openCalendarWeb);

    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(6);
    row->addWidget(previous);
    row->addWidget(today);
    row->addWidget(next);
    // The title takes the spare width, which keeps the spinner and calendar button at the right
    // edge.
    row->addWidget(title_, 1);
    row->addSpacing(4);
    row->addWidget(spinner_);
    row->addWidget(calendarButton);
    return header;
}

QDate MacHomeTimeView::firstDay() const
{
    return calendar_.day(home_time::interval(grain_, anchor_, calendar_).start);
}

QDate MacHomeTimeView::lastDay() const
{
    return grain_ == HomeTimeGrain::day ? firstDay() : firstDay().addDays(6);
}

QString MacHomeTimeView::dayTitle(Timestamp day) const
{
    const QString text = date_formatter::fromSkeleton(day, QStringLiteral("EEEMMMd"), calendar_.zone, calendar_.locale);
    return calendar_.day(day) == calendar_.day(clock_.now()) ? QStringLiteral("Today · ") + text : text;
}

QString MacHomeTimeView::title() const
{
    const HomeTimeWindow window = home_time::interval(grain_, anchor_, calendar_);
    if (grain_ == HomeTimeGrain::day)
        return dayTitle(window.start);
    const auto dayText = [this](QDate day) {
        const Timestamp start = calendar_.startOfDay(day).value_or(anchor_);
        return date_formatter::fromSkeleton(start, QStringLiteral("EEEMMMd"), calendar_.zone, calendar_.locale);
    };
    return dayText(firstDay()) + QStringLiteral(" – ") + dayText(lastDay());
}

// Joins the grain, the start of the anchor's day in seconds, the other-events setting and whether
// there is an API client. Using the day's start gives 09:00 and 17:00 of one day the same key. In
// a week, moving from Tuesday to Friday still changes the key although the window stays the same.
QString MacHomeTimeView::loadKey() const
{
    const Timestamp dayStart = home_time::interval(HomeTimeGrain::day, anchor_, calendar_).start;
    const auto boolText = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    return home_time_grain::toRaw(grain_) + u'|'
        + QString::number(std::chrono::duration_cast<std::chrono::seconds>(dayStart.time_since_epoch()).count())
        + u'|' + boolText(env_.account.calendarSettings().otherEvents()) + u'|' + boolText(env_.apiClient() != nullptr);
}

void MacHomeTimeView::showPrevious()
{
    step(grain_ == HomeTimeGrain::day ? -1 : -7);
}

void MacHomeTimeView::showNext()
{
    step(grain_ == HomeTimeGrain::day ? 1 : 7);
}

void MacHomeTimeView::showToday()
{
    setAnchor(clock_.now());
}

// Moves by calendar days and not by 24-hour spans, so a day of 23 or 25 hours doesn't shift the
// result. The new anchor is the start of the target day; if the calendar gives no start for it,
// the anchor falls back to the start of the day it is on.
void MacHomeTimeView::step(int days)
{
    const QDate target = anchorDay().addDays(days);
    setAnchor(calendar_.startOfDay(target).value_or(home_time::interval(HomeTimeGrain::day, anchor_, calendar_).start));
}

void MacHomeTimeView::setAnchor(Timestamp anchor)
{
    // Set first, since title() and loadKey() both read it. While the view is hidden the title
    // changes but no load starts; showEvent makes up for that.
    anchor_ = anchor;
    title_->setFullText(title());
    title_->setAccessibleName(title_->fullText());
    if (isVisible())
        reloadIfKeyChanged();
}

// Each time the view comes on screen it loads anew: a failed or stale load is not kept for good.
void MacHomeTimeView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    reload();
}

void MacHomeTimeView::reloadIfKeyChanged()
{
    if (loadKey() != loadedKey_)
        reload();
}

void MacHomeTimeView::reload()
{
    // Noted before the load runs, so a second signal with the same key doesn't start it again. A
    // load that fails keeps the key too: a changed key or the next showEvent is what starts
    // another.
    loadedKey_ = loadKey();
    detach(this, [this](Bound bound) { return load(std::move(bound)); }, QStringLiteral("[Home]"));
}

// A newer run supersedes this one at each step; its model load still finishes but publishes nothing.
QCoro::Task<void> MacHomeTimeView::load(Bound bound)
{
    // The coroutine keeps its own number and compares it after a wait; a later reload raises run_,
    // and the older run ends at its next check.
    const std::uint64_t run = ++run_;
    std::shared_ptr<APIClient> client = env_.apiClient();
    CalendarSettingsModel& settings = env_.account.calendarSettings();
    // The settings come first because otherEvents() feeds the model's load. If loading them flips
    // that value and signals it, reloadIfKeyChanged starts a newer run and this one stops at the
    // check below.
    if (client && !settings.isLoaded()) {
        auto loading = settings.load(*client);
        co_await bound(std::move(loading));
    }
    if (run != run_)
        co_return;
    auto refreshing = ThreadNextMeetingsStore::shared().refresh(client, false, clock_.now());
    co_await bound(std::move(refreshing));
    if (run != run_)
        co_return;
    // Gathered after the waits above, so the anchor, setting and meetings are those of this moment
    // and not of when the run began.
    HomeTimeModel::Load inputs{grain_, anchor_, env_.databasePool(), client, settings.otherEvents(),
                               ThreadNextMeetingsStore::shared().meetings(), calendar_};
    auto modelLoad = model_->load(std::move(inputs));
    co_await bound(std::move(modelLoad));
}

void MacHomeTimeView::openCalendarWeb() const
{
    ExternalLinks::open(home_time::googleCalendarURL(grain_, anchor_, calendar_));
}

void MacHomeTimeView::open(const HomeTimeItem& item) const
{
    const HomeTimeItem::Target target = item.target();
    const auto show = [&](MacSection section) {
        env_.appState.showInActiveTab(section, target.id, item.title(), MacViewHint::default_);
    };
    switch (target.kind) {
    case HomeTimeItem::Target::Kind::thread:
        show(MacSection::read);
        break;
    case HomeTimeItem::Target::Kind::task:
        show(MacSection::tasks);
        break;
    case HomeTimeItem::Target::Kind::memory:
        show(MacSection::memories);
        break;
    case HomeTimeItem::Target::Kind::provider:
        ExternalLinks::open(target.url);
        break;
    }
}

void MacHomeTimeView::rebuildList()
{
    QPalette background = list_->palette();
    background.setColor(QPalette::Window, Palette::panelBackground());
    list_->setPalette(background);
    // What the old rows were is forgotten before they go: a scroll their going causes finds no
    // header or position of theirs. A row may be what asked for the rebuild.
    headers_.clear();
    builtDays_ = 0;
    builtItems_ = -1;
    discardLayoutItems(*listLayout_);
    if (model_->eventsUnavailable()) {
        auto* notice = timeViewLabel(unavailableNotice, Fonts::system(11), Palette::mutedInk(), list_);
        notice->setObjectName(QStringLiteral("home-time-unavailable"));
        listLayout_->addWidget(notice);
    }
    // The stretch goes in before any entry, since addEntry inserts just ahead of the last layout
    // item; the notice above stays first.
    listLayout_->addStretch(1);
    buildNearEnd();
    pinHeader();
}

// Walks the headers from top to bottom. The last one with its top above the viewport becomes the
// pinned copy, and the first at or below the top edge ends the search and gives nextTop. A header
// exactly at 0 counts as not passed: it is still fully in place and needs no copy.
void MacHomeTimeView::pinHeader()
{
    if (!pinned_)
        return;
    QWidget* viewport = scroll_->viewport();
    const MacSectionHeader* passed = nullptr;
    int nextTop = viewport->height();
    for (const QPointer<MacSectionHeader>& header : headers_) {
        // A header already taken out of the list has no place in it to map.
        if (!header || header->parentWidget() != list_)
            continue;
        const int top = header->mapTo(viewport, QPoint(0, 0)).y();
        if (top < 0) {
            passed = header;
            continue;
        }
        nextTop = top;
        break;
    }
    if (!passed) {
        pinned_->hide();
        return;
    }
    pinned_->setTitle(passed->title());
    pinned_->setCount(passed->count());
    const int height = passed->height();
    // The next header pushes the copy out: at a height of 30 and nextTop 20 the copy sits at y =
    // -10, and from nextTop 30 on it rests at 0.
    pinned_->setGeometry(passed->mapTo(viewport, QPoint(0, 0)).x(), std::min(0, nextTop - height), passed->width(), height);
    pinned_->show();
    pinned_->raise();
}

// Builds while the list has no range or at most two pages remain below. With a maximum of 1000 and
// a page step of 200, nothing is built until the value reaches 600. New rows enlarge the range,
// and rangeChanged then calls this again until enough lies below.
void MacHomeTimeView::buildNearEnd()
{
    constexpr int batch = 40;
    const QScrollBar* bar = scroll_->verticalScrollBar();
    // Until the list overflows the view its range stays empty: each layout pass asks again.
    if (bar->maximum() > 0 && bar->value() < bar->maximum() - 2 * bar->pageStep())
        return;
    // The batch counts calls and not widgets: in a week an empty day adds a header and a label in
    // one call, and in the day view the first call adds nothing if there are items.
    for (int added = 0; added < batch && builtDays_ < model_->days().size(); ++added)
        addNextEntry();
}

void MacHomeTimeView::addEntry(QWidget* entry)
{
    // Before the closing stretch.
    listLayout_->insertWidget(listLayout_->count() - 1, entry);
}

// One step of the building. In a week, a day with two items takes three calls: the header moves
// builtItems_ from -1 to 0, the items move it to 1 and 2, and at 2 it goes back to -1 with
// builtDays_ on the next day. The caller must check that builtDays_ is within the model's days.
void MacHomeTimeView::addNextEntry()
{
    const HomeTimeDay& day = model_->days()[builtDays_];
    if (builtItems_ < 0) {
        builtItems_ = 0;
        if (grain_ == HomeTimeGrain::week) {
            auto* header = new MacSectionHeader(dayTitle(day.date), static_cast<int>(day.items.size()), list_);
            headers_.emplace_back(header);
            addEntry(header);
        }
        // A day with items returns here so that its first item comes with the next call; an empty
        // day gets its label and falls through to the end, where 0 >= 0 closes the day.
        if (!day.items.empty())
            return;
        auto* nothing = timeViewLabel(grain_ == HomeTimeGrain::day ? tr("Nothing on this day.") : tr("Nothing"),
                                      Fonts::system(12), Palette::faintInk(), list_);
        nothing->setObjectName(QStringLiteral("home-time-nothing"));
        nothing->setContentsMargins(12, 4, 12, 4);
        addEntry(nothing);
    } else {
        const HomeTimeItem& item = day.items[static_cast<std::size_t>(builtItems_++)];
        const QString time = item.hasTime() ? date_formatter::shortTime(item.start(), calendar_.zone, calendar_.locale)
                                            : tr("All day");
        auto* row = new HomeTimeRow(item, time, list_);
        // The row is asked for its item at the click; item refers into the model's days, which may
        // have been replaced by then.
        connect(row, &HomeTimeRow::clicked, this, [this, row] { open(row->item()); });
        addEntry(row);
    }
    if (builtItems_ >= static_cast<int>(day.items.size())) {
        ++builtDays_;
        builtItems_ = -1;
    }
}

} // namespace keldra
