/*
 * Draws a page of sync shapes that puts what the monitor reports live beside the positions stored
 * in the account database. Live data arrives through the monitor's signals, while saved positions
 * are read on a two-second timer that runs only while the page is shown. Both meet in `render`,
 * which rebuilds the two columns from the monitor, `saved_`, the filter text and the checkbox, so
 * no row keeps state of its own. `rows`, `relativeAge` and `eventLog` are static and work from
 * their arguments alone.
 */
#include "logging/views/MacDebugElectricView.h"

#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "sync/ShapeSyncManager.h"
#include "logging/views/DebugStyle.h"
#include "platform/DateFormatter.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/LayoutItems.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTimeZone>
#include <QTimer>
#include <QVBoxLayout>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <chrono>
#include <set>

namespace keldra {

using namespace DebugStyle;

namespace {

using Phase = ElectricSyncMonitor::Phase;
// The delay between two reads of the saved positions, and so about the longest a shown page lags
// behind the database.
constexpr auto savedRefreshInterval = std::chrono::seconds(2);
// Stands in for a figure that has no value, so that a row keeps the same columns whether or not it
// is live.
const QString dash = QStringLiteral("\u2014");
// Fixed in both appearances, unlike `green()`. `QColor` takes this form as opaque, so no alpha
// byte is needed.
const QColor blue(0x3B82F6);

// Looked up on each call instead of kept in a constant, because the palette entry gives its
// current colour and `render` runs again when the appearance changes.
QColor green()
{
    return Palette::shared()[Palette::Entry::systemGreen].current();
}

// Picks the word and colour of a row's badge. A row without live data comes only from the
// database, so it is told apart from a shape that ran and was stopped, though both are muted.
std::pair<QString, QColor> badge(const MacDebugElectricView::Row& row)
{
    if (!row.live)
        return {QStringLiteral("saved only"), mutedText()};
    switch (row.live->phase) {
    case Phase::catchingUp:
        return {QStringLiteral("catching up"), blue};
    case Phase::live:
        return {QStringLiteral("live"), green()};
    case Phase::retrying:
        return {QStringLiteral("failing"), Palette::red()};
    // Leaves the switch for the shared return below, which also gives the function a result on
    // every path.
    case Phase::stopped:
        break;
    }
    return {QStringLiteral("stopped"), mutedText()};
}

// The clock may tick finer than microseconds, so the cast brings its reading to the precision used
// for comparing with the monitor's times.
Timestamp now()
{
    return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
}

} // namespace

bool MacDebugElectricView::Row::isRetrying() const
{
    return live && live->phase == Phase::retrying;
}

// The monitor's own flag wins. For a row known only from the database, the id decides: "notes"
// would count as a list and "notes:42" as a detail shape, because of the colon.
bool MacDebugElectricView::Row::isListShape() const
{
    return live ? live->isList : !id.contains(u':');
}

// Builds the fixed frame once: header, list on the left, events on the right. Later updates
// replace only the contents of the two columns and the text of the counts. The monitor is held by
// reference, so it must outlive the page.
MacDebugElectricView::MacDebugElectricView(const MacViewEnvironment& env, ElectricSyncMonitor& monitor, QWidget* parent)
    : QWidget(parent), env_(env), monitor_(monitor)
{
    setObjectName(QStringLiteral("debug-electric"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(8, 8, 8, 8);
    header->setSpacing(12);
    filter_ = new QLineEdit(this);
    filter_->setObjectName(QStringLiteral("debug-electric.filter"));
    filter_->setPlaceholderText(QStringLiteral("Filter shapes"));
    filter_->setAccessibleName(QStringLiteral("Filter shapes"));
    filter_->setFixedWidth(200);
    header->addWidget(filter_);
    detailShapes_ = new QCheckBox(QStringLiteral("Detail shapes"), this);
    detailShapes_->setObjectName(QStringLiteral("debug-electric.detail-shapes"));
    header->addWidget(detailShapes_);
    header->addStretch(1);
    counts_ = new QLabel(this);
    counts_->setObjectName(QStringLiteral("debug-electric.counts"));
    // The counts are set as HTML spans, one colour each, so the label must not treat them as plain
    // text.
    counts_->setTextFormat(Qt::RichText);
    counts_->setFont(Fonts::system(12, QFont::Medium));
    header->addWidget(counts_);
    auto* reconnect = new QPushButton(QStringLiteral("Reconnect lists"), this);
    reconnect->setObjectName(QStringLiteral("debug-electric.reconnect"));
    reconnect->setToolTip(QStringLiteral("Reconnects every list shape from where it last saved, as waking the computer does"));
    header->addWidget(reconnect);
    column->addLayout(header);
    column->addWidget(PaletteWidgets::divider(&Palette::separator, this));

    auto* split = new QSplitter(this);
    auto* listScroll = new QScrollArea(split);
    listScroll->setWidgetResizable(true);
    listScroll->setMinimumWidth(520);
    list_ = new QWidget(listScroll);
    listColumn_ = new QVBoxLayout(list_);
    listColumn_->setContentsMargins(0, 0, 0, 0);
    listColumn_->setSpacing(0);
    listScroll->setWidget(list_);
    auto* right = new QWidget(split);
    right->setMinimumWidth(320);
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(0);
    auto* eventsHeader = new QHBoxLayout;
    eventsHeader->setContentsMargins(8, 8, 8, 8);
    QLabel* eventsTitle = textLabel(QStringLiteral("Errors and unreadable messages"), Fonts::system(12, QFont::DemiBold),
                                    valueColour(), right);
    eventsTitle->setWordWrap(false);
    eventsHeader->addWidget(eventsTitle);
    eventsHeader->addStretch(1);
    auto* copy = new QPushButton(QStringLiteral("Copy"), right);
    copy->setObjectName(QStringLiteral("debug-electric.copy"));
    auto* clear = new QPushButton(QStringLiteral("Clear"), right);
    clear->setObjectName(QStringLiteral("debug-electric.clear"));
    eventsHeader->addWidget(copy);
    eventsHeader->addWidget(clear);
    rightColumn->addLayout(eventsHeader);
    rightColumn->addWidget(PaletteWidgets::divider(&Palette::separator, right));
    auto* eventScroll = new QScrollArea(right);
    eventScroll->setWidgetResizable(true);
    events_ = new QWidget(eventScroll);
    eventColumn_ = new QVBoxLayout(events_);
    eventColumn_->setContentsMargins(8, 8, 8, 8);
    eventColumn_->setSpacing(8);
    eventScroll->setWidget(events_);
    rightColumn->addWidget(eventScroll, 1);
    column->addWidget(split, 1);

    // Created but not started here; `showEvent` starts it, so a page that is built and never shown
    // does not query the database.
    refresh_ = new QTimer(this);
    refresh_->setInterval(savedRefreshInterval);
    connect(refresh_, &QTimer::timeout, this, &MacDebugElectricView::loadSavedStates);
    // The signal carries the new text, which Qt drops because `render` takes no arguments;
    // `render` reads the field itself.
    connect(filter_, &QLineEdit::textChanged, this, &MacDebugElectricView::render);
    connect(detailShapes_, &QCheckBox::toggled, this, &MacDebugElectricView::render);
    connect(reconnect, &QPushButton::clicked, this, &MacDebugElectricView::reconnectLists);
    connect(copy, &QPushButton::clicked, this, &MacDebugElectricView::copyEvents);
    // Goes straight to the monitor, which owns the events. The column here is redrawn when
    // `eventsChanged` arrives.
    connect(clear, &QPushButton::clicked, &monitor_, &ElectricSyncMonitor::clearEvents);
    connect(&monitor_, &ElectricSyncMonitor::shapesChanged, this, &MacDebugElectricView::render);
    connect(&monitor_, &ElectricSyncMonitor::eventsChanged, this, &MacDebugElectricView::render);
    // Needed because colours are written into the counts' HTML and the badges' style sheets as
    // fixed values, which do not follow a change of appearance by themselves.
    connect(&Appearance::shared(), &Appearance::changed, this, &MacDebugElectricView::render);
    // Must come last, as it uses the header's fields and both columns. `saved_` is still empty at
    // this point, so the first drawing has live data only.
    render();
}

// Joins the two maps by id, filters the result and sorts it. A shape found in both gives one row
// with both halves filled, and one found in a single map leaves the other half empty.
std::vector<MacDebugElectricView::Row> MacDebugElectricView::rows(const std::map<QString, ElectricSyncMonitor::Shape>& shapes,
                                                                   const std::map<QString, SavedState>& saved,
                                                                   const QString& filter, bool showDetailShapes)
{
    // The set merges the ids of both maps, so an id present in both is visited once.
    std::set<QString> ids;
    for (const auto& [id, shape] : shapes)
        ids.insert(id);
    for (const auto& [id, state] : saved)
        ids.insert(id);
    std::vector<Row> result;
    for (const QString& id : ids) {
        Row row{id, std::nullopt, std::nullopt};
        if (const auto found = shapes.find(id); found != shapes.end())
            row.live = found->second;
        if (const auto found = saved.find(id); found != saved.end())
            row.saved = found->second;
        // The two conditions are independent: a detail shape that matches the filter still stays
        // out until the checkbox is on. An empty filter lets every id through.
        if ((showDetailShapes || row.isListShape()) && (filter.isEmpty() || id.contains(filter, Qt::CaseInsensitive)))
            result.push_back(std::move(row));
    }
    // Failing shapes come first, then lists before detail shapes, then ids in order. With "b"
    // live, "a:1" live and "c:9" retrying, the result is "c:9", "b", "a:1". Each key is compared
    // only when the earlier ones tie, which keeps the ordering strict, as the sort requires.
    std::stable_sort(result.begin(), result.end(), [](const Row& left, const Row& right) {
        if (left.isRetrying() != right.isRetrying())
            return left.isRetrying();
        if (left.isListShape() != right.isListShape())
            return left.isListShape();
        return left.id < right.id;
    });
    return result;
}

// Gives an age in its largest fitting unit, with the rest cut off: 59 seconds is "59s ago", 60 is
// "1m ago", 3599 is "59m ago" and 3600 is "1h ago". Hours are the largest unit, so 90000 seconds
// is "25h ago".
QString MacDebugElectricView::relativeAge(Timestamp date, Timestamp now)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - date).count();
    if (seconds <= 59)
        return QStringLiteral("%1s ago").arg(seconds);
    if (seconds < 3600)
        return QStringLiteral("%1m ago").arg(seconds / 60);
    return QStringLiteral("%1h ago").arg(seconds / 3600);
}

// Lines are joined by line feeds with none at the end, and no events give an empty string. The
// time is floored to the second before it is formatted.
QString MacDebugElectricView::eventLog(const std::deque<ElectricSyncMonitor::Event>& events)
{
    QStringList lines;
    for (const ElectricSyncMonitor::Event& event : events)
        lines.append(QStringList{timestamp::formatInternetDateTime(std::chrono::floor<std::chrono::seconds>(event.at)),
                                 toRaw(event.kind), event.shape, event.message}
                         .join(u'\t'));
    return lines.join(u'\n');
}

// Reads the saved positions and redraws only if they differ from the last ones. The call waits for
// the read to finish, and without a manager or database it returns early, leaving the earlier
// positions in place.
void MacDebugElectricView::loadSavedStates()
{
    // The local pointer keeps the manager alive until the read is done.
    const std::shared_ptr<ShapeSyncManager> manager = env_.shapeSyncManager();
    if (!manager || !manager->database())
        return;
    std::map<QString, SavedState> loaded;
    try {
        loaded = manager->database()->dbQueue()->read([](SQLite::Database& database) {
            std::map<QString, SavedState> rows;
            SQLite::Statement select(database, "SELECT tableName, offset, handle FROM electric_sync_state");
            while (select.executeStep()) {
                // The column belongs to the statement's current row, so its value is copied into a
                // `QString` before the next step.
                const SQLite::Column handle = select.getColumn(2);
                // `emplace` keeps the first entry if a name came up twice.
                rows.emplace(QString::fromStdString(select.getColumn(0).getString()),
                             SavedState{QString::fromStdString(select.getColumn(1).getString()),
                                        handle.isNull() ? std::nullopt : std::optional(QString::fromStdString(handle.getString()))});
            }
            return rows;
        });
    } catch (const std::exception&) {
        // A failed read counts as nothing saved: the rows lose their saved values, and the next
        // tick tries again.
        loaded.clear();
    }
    // Without this comparison every tick would rebuild all rows, even when nothing had been saved
    // since.
    if (loaded != saved_) {
        saved_ = std::move(loaded);
        render();
    }
}

// Without a manager the button does nothing. The rows change later, when the monitor signals it.
void MacDebugElectricView::reconnectLists()
{
    if (const std::shared_ptr<ShapeSyncManager> manager = env_.shapeSyncManager())
        manager->restartListShapes();
}

// Copies all events the monitor holds, whatever the filter says. Times are in UTC here, while the
// entries on the page use the system's time zone.
void MacDebugElectricView::copyEvents()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(eventLog(monitor_.events()));
}

void MacDebugElectricView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Loads at once, since the timer's first tick is a full interval away and the page would show
    // old positions until then.
    loadSavedStates();
    refresh_->start();
}

void MacDebugElectricView::hideEvent(QHideEvent* event)
{
    refresh_->stop();
    QWidget::hideEvent(event);
}

// Rebuilds everything that changes. The widgets of an earlier call are not reused, so no pointer
// to a row or an event entry may be kept across calls.
void MacDebugElectricView::render()
{
    int live = 0;
    int catchingUp = 0;
    int failing = 0;
    // Counts every shape of the monitor, including those hidden by the filter or the checkbox, so
    // the totals can exceed the rows shown. Each comparison adds 0 or 1.
    for (const auto& [id, shape] : monitor_.shapes()) {
        live += shape.phase == Phase::live;
        catchingUp += shape.phase == Phase::catchingUp;
        failing += shape.phase == Phase::retrying;
    }
    // Each `arg` fills the lowest-numbered placeholder left, so the calls must keep the order
    // colour, number for the three groups. The failing count turns red only above zero.
    counts_->setText(QStringLiteral("<span style=\"color:%1\">%2 live</span>&nbsp;&nbsp;&nbsp;<span style=\"color:%3\">%4 "
                                    "catching up</span>&nbsp;&nbsp;&nbsp;<span style=\"color:%5\">%6 failing</span>")
                         .arg(green().name())
                         .arg(live)
                         .arg(blue.name())
                         .arg(catchingUp)
                         .arg((failing > 0 ? Palette::red() : mutedText()).name())
                         .arg(failing));
    discardLayoutItems(*listColumn_);
    for (const Row& row : rows(monitor_.shapes(), saved_, filter_->text(), detailShapes_->isChecked())) {
        listColumn_->addWidget(rowBlock(row, list_));
        listColumn_->addWidget(PaletteWidgets::divider(&Palette::separator, list_));
    }
    // Takes up the spare height, so that a few rows stay at the top instead of spreading out.
    listColumn_->addStretch(1);
    discardLayoutItems(*eventColumn_);
    if (monitor_.events().empty()) {
        auto* none = textLabel(QStringLiteral("Nothing has failed since Keldra started."), Fonts::system(12), mutedText(), events_);
        none->setObjectName(QStringLiteral("debug-electric.no-events"));
        none->setAlignment(Qt::AlignCenter);
        eventColumn_->addWidget(none, 1);
        // The centred label already fills the column, so the stretch below is not wanted. Anything
        // added after this block would be skipped while there are no events.
        return;
    }
    for (const ElectricSyncMonitor::Event& event : monitor_.events())
        eventColumn_->addWidget(eventEntry(event, events_));
    eventColumn_->addStretch(1);
}

// The head line sits close over its message; the entries stand further apart.
QWidget* MacDebugElectricView::eventEntry(const ElectricSyncMonitor::Event& event, QWidget* parent)
{
    auto* entry = new QWidget(parent);
    entry->setObjectName(QStringLiteral("debug-electric.event"));
    auto* lines = new QVBoxLayout(entry);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    // A `mustRefetch` event gets a dim head line; the other kinds are red.
    const bool quiet = event.kind == ElectricSyncMonitor::Event::Kind::mustRefetch;
    const QString time = date_formatter::fromSkeleton(event.at, QStringLiteral("jms"), QTimeZone::systemTimeZone(), QLocale());
    lines->addWidget(textLabel(time + QStringLiteral("  ") + toRaw(event.kind) + QStringLiteral("  ") + event.shape,
                               monospaced(10, true), quiet ? dimText() : Palette::red(), entry));
    lines->addWidget(textLabel(event.message, monospaced(11), valueColour(), entry));
    return entry;
}

// Builds one row: badge and id, then the figures, then the positions, and the last error if there
// is one. The values are fixed when the row is built, so the ages advance only with the next
// `render`.
QWidget* MacDebugElectricView::rowBlock(const Row& row, QWidget* parent) const
{
    auto* block = new QWidget(parent);
    block->setObjectName(QStringLiteral("debug-electric.row"));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(3);
    const auto [badgeText, badgeColour] = badge(row);
    auto* title = new QHBoxLayout;
    title->setSpacing(8);
    auto* badgeLabel = textLabel(badgeText, Fonts::system(10, QFont::DemiBold), Qt::white, block);
    badgeLabel->setStyleSheet(QStringLiteral("color: white; background: %1; border-radius: 7px; padding: 2px 6px;").arg(badgeColour.name()));
    title->addWidget(badgeLabel);
    title->addWidget(textLabel(row.id, monospaced(12, true), valueColour(), block));
    title->addStretch(1);
    if (row.live && row.live->failures > 0)
        title->addWidget(textLabel(QStringLiteral("%1 failures").arg(row.live->failures), Fonts::system(11), Palette::red(), block));
    column->addLayout(title);
    // Taken once, so both ages in the row are measured from the same moment.
    const Timestamp current = now();
    // Makes a caption with its value. The inner `row` is a layout and hides the function's `row`
    // within this lambda.
    const auto pair = [&](const QString& label, const QString& value, const QColor& colour) {
        auto* both = new QWidget(block);
        auto* row = new QHBoxLayout(both);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        row->addWidget(textLabel(label, Fonts::system(10), mutedText(), both), 0, Qt::AlignVCenter);
        QLabel* shown = textLabel(value, monospaced(11), colour, both);
        shown->setWordWrap(false);
        shown->setObjectName(QStringLiteral("debug-electric.value"));
        row->addWidget(shown, 0, Qt::AlignVCenter);
        // Joins caption and value for assistive tools, since the two labels are separate widgets.
        both->setAccessibleName(label + u' ' + value);
        return both;
    };
    auto* figures = new QHBoxLayout;
    figures->setSpacing(16);
    const auto& live = row.live;
    // "never" covers both a shape that has not been up to date yet and a row with no live half.
    figures->addWidget(pair(QStringLiteral("up to date"),
                            live && live->upToDateAt ? relativeAge(*live->upToDateAt, current) : QStringLiteral("never"),
                            valueColour()));
    figures->addWidget(pair(QStringLiteral("last applied"),
                            live && live->lastAppliedAt ? relativeAge(*live->lastAppliedAt, current)
                                    + QStringLiteral(" (%1 rows)").arg(live->lastAppliedOps)
                                                        : dash,
                            valueColour()));
    figures->addWidget(pair(QStringLiteral("rows applied"), live ? QString::number(live->appliedOps) : dash, valueColour()));
    figures->addStretch(1);
    column->addLayout(figures);
    auto* positions = new QHBoxLayout;
    positions->setSpacing(16);
    positions->addWidget(pair(QStringLiteral("offset"), live ? live->offset : dash, valueColour()));
    // Marks a saved position that differs from the live one, but only in the live phase, so a
    // shape still catching up is not marked. The offsets are compared as text for equality, not by
    // order: "7_0" saved against "9_0" live turns orange.
    const bool behind = live && row.saved && live->phase == Phase::live && row.saved->offset != live->offset;
    positions->addWidget(pair(QStringLiteral("saved"), row.saved ? row.saved->offset : dash,
                              behind ? Palette::orange() : valueColour()));
    // The live handle comes first, then the saved one, then the dash. A live shape without a
    // handle can therefore show the saved one.
    const QString handle = live && live->handle ? *live->handle : (row.saved && row.saved->handle ? *row.saved->handle : dash);
    positions->addWidget(pair(QStringLiteral("handle"), handle, valueColour()));
    positions->addStretch(1);
    column->addLayout(positions);
    if (live && live->lastError) {
        // A longer message is cut off by the height limit: at a line spacing of 14 pixels the
        // label gets at most 42.
        QLabel* error = textLabel(*live->lastError, monospaced(11), Palette::red(), block);
        // At most three lines.
        error->setMaximumHeight(3 * QFontMetrics(error->font()).lineSpacing());
        column->addWidget(error);
    }
    return block;
}

} // namespace keldra
