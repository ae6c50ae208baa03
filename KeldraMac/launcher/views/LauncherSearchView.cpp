/*
 * Shows the launcher's search: a query field, scope chips, filters, a result list and the lines
 * below it, all drawn from one search model. Typing, chip clicks and arrow keys change the model,
 * whose changed signal runs render(), and render() brings the widgets into line and reports the
 * new height. The catalogue of local items is read from the database in the background and kept in
 * the launcher's cache, so a later view can list it before its own read ends. A kept view can be
 * shown again through startOver(), which repeats the appear() the constructor ends with;
 * canStartOver() tells whether it is still untouched enough for that. Heights depend on which bars
 * show, so render() settles the bars before it sizes the results.
 */
#include "launcher/views/LauncherSearchView.h"

#include "api/APIClient.h"
#include "api/catalog/EmailEndpoints.h"
#include "core/Detached.h"
#include "launcher/LauncherController.h"
#include "launcher/LauncherAppState.h"
#include "launcher/LauncherHosting.h"
#include "launcher/views/LauncherFilterRow.h"
#include "launcher/views/LauncherHighlight.h"
#include "launcher/views/LauncherLeaving.h"
#include "launcher/views/LauncherMotion.h"
#include "launcher/views/LauncherRowStagger.h"
#include "launcher/views/LauncherSearchRows.h"
#include "logging/RemoteLog.h"
#include "people/ContactsStore.h"
#include "search/EmailRecents.h"
#include "search/EmailSearchController.h"
#include "search/MacBrowseCatalogLoader.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "ui/AccessibilityHiding.h"
#include "ui/Appearance.h"
#include "ui/ButtonAccessible.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/PlainButton.h"
#include "ui/ProgressSpinner.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace keldra {

namespace {

const QString tag = QStringLiteral("LauncherSearch");
constexpr int scopeRowHeight = 40;

// The scope's numeric value is the index, unchecked, so the titles must stay in the order of the
// enum and grow with it: value 6 gives "Emails".
QString scopeTitle(MacSearchScope scope)
{
    static const std::array<const char*, 8> titles{"All", "Threads", "Memories", "Chats",
                                                   "Tasks", "Work", "Emails", "People"};
    return QString::fromLatin1(titles[size_t(scope)]);
}

void logEvent(const MacSearchEvent& event)
{
    // Without a current log the event is dropped.
    const std::shared_ptr<RemoteLog> log = RemoteLog::current();
    if (!log)
        return;
    QMap<QString, QString> fields;
    QString name;
    // The event's value means something else for each kind: the email mode for an opened result,
    // where it is left out when absent, and the document type for a type choice, where absence is
    // logged as "any".
    switch (event.kind) {
    case MacSearchEvent::Kind::scopeSelected:
        name = QStringLiteral("search_scope_selected");
        fields.insert(QStringLiteral("scope"), mac_search_scope::rawValue(event.scope));
        break;
    case MacSearchEvent::Kind::resultOpened:
        name = QStringLiteral("search_result_opened");
        fields.insert(QStringLiteral("scope"), mac_search_scope::rawValue(event.scope));
        fields.insert(QStringLiteral("kind"), event.resultKind);
        if (event.value)
            fields.insert(QStringLiteral("emailMode"), *event.value);
        break;
    case MacSearchEvent::Kind::documentTypeSelected:
        name = QStringLiteral("search_asset_type_selected");
        fields.insert(QStringLiteral("assetType"), event.value.value_or(QStringLiteral("any")));
        break;
    }
    log->logFields(RemoteLog::Level::info, name, QStringLiteral("Search"), fields);
}

// A semibold symbol in the secondary ink, drawn again when the appearance changes.
QLabel* semiboldSymbol(const QString& name, int pointSize, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFixedSize(pointSize, pointSize);
    // The name and size are captured by value because the connection below calls this long after
    // the function has returned.
    const auto paint = [label, name, pointSize] {
        label->setPixmap(Symbols::pixmap(name, QRectF(0, 0, pointSize, pointSize), Symbols::Weight::semibold,
                                         Palette::mutedInk(), label->devicePixelRatioF()));
    };
    paint();
    // The ink is baked into the pixmap, so a change of appearance needs a new one. With the label
    // as context, the connection ends when the label is destroyed.
    QObject::connect(&Appearance::shared(), &Appearance::changed, label, paint);
    return label;
}

// A fixed line of hints that handles no keys itself. If a key's effect changes, both the chips and
// the accessible name here have to follow, as they are written separately.
QWidget* keyLegend(QWidget* parent)
{
    auto* legend = new QWidget(parent);
    legend->setObjectName(QStringLiteral("launcher-key-legend"));
    legend->setAccessibleName(QStringLiteral("Up and down arrows move, return opens, tab changes scope, escape closes"));
    legend->setFixedHeight(30);
    auto* column = new QVBoxLayout(legend);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(launcher_parts::divider(legend));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(12);
    const std::array<std::pair<const char*, const char*>, 4> chips{
        {{"\u2191\u2193", "navigate"}, {"\u21B5", "open"}, {"\u21E5", "scope"}, {"esc", "close"}}};
    // Each chip: its key, 4 apart from what the key does; the legend reads as its one label.
    for (const auto& [key, label] : chips) {
        auto* chip = new QHBoxLayout;
        chip->setSpacing(4);
        QLabel* cap = Labels::keptText(QStringLiteral("launcher-key-cap"), Fonts::system(10, QFont::DemiBold), legend);
        cap->setText(QString::fromUtf8(key));
        QColor fill = Palette::quietFill();
        fill.setAlphaF(0.7);
        // HexArgb keeps the 0.7 alpha in the style sheet; the plain name() would drop it and give
        // an opaque cap.
        cap->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 4px; padding: 1px 5px; color: %2; }")
                               .arg(fill.name(QColor::HexArgb), Palette::mutedInk().name()));
        cap->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        cap->setAlignment(Qt::AlignCenter);
        QLabel* text = Labels::keptText(QStringLiteral("launcher-key-label"), Fonts::system(11), legend);
        text->setText(QString::fromLatin1(label));
        Labels::setTextColor(*text, Palette::faintInk());
        for (QLabel* part : {cap, text}) {
            // The legend's own accessible name already says all of this in a sentence, so the
            // parts are hidden to keep them from being read a second time as loose symbols.
            accessibility::setHidden(part, true);
            chip->addWidget(part);
        }
        row->addLayout(chip);
    }
    row->addStretch();
    column->addLayout(row, 1);
    return legend;
}

} // namespace

// Members are initialised in the order the class declares them, not the order listed here. The
// list and the no-results area take results_ as their parent, the no-results line takes noResults_
// and the filter row takes the model, so each of those must be declared before its user.
LauncherSearchView::LauncherSearchView(LauncherController& launcher, LauncherServices services, QWidget* parent)
    : LauncherModeView(parent)
    , launcher_(launcher)
    , services_(std::move(services))
    , rows_(new LauncherSearchRows(this))
    , stagger_(new LauncherRowStagger(this))
    , field_(launcher_parts::field(QStringLiteral("launcher-search-field"),
                                   QStringLiteral("Search threads, memories, chats, tasks, documents, emails…"),
                                   QStringLiteral("Search"), this))
    , spinner_(new ProgressSpinner(Palette::mutedInk(), this))
    , clear_(new QToolButton(this))
    , scopes_(new QHBoxLayout)
    , scopeHighlight_(new LauncherHighlight(LauncherHighlight::capsule, this, 1.0))
    , filters_(new LauncherFilterRow(model_, this))
    , resultsDivider_(launcher_parts::divider(this))
    , results_(new QWidget(this))
    , list_(new QListView(results_))
    , noResults_(new QWidget(results_))
    , noResultsLine_(launcher_parts::noMatchLine(noResults_))
    , hint_(new PlainButton(this))
    , hintDivider_(launcher_parts::divider(this))
    , account_(launcher.account())
{
    setObjectName(QStringLiteral("launcher-search"));
    setAccessibleName(QStringLiteral("Search"));
    clear_->setObjectName(QStringLiteral("launcher-search-clear"));
    clear_->setAccessibleName(QStringLiteral("Clear search"));
    clear_->setToolTip(QStringLiteral("Clear search"));
    clear_->setIcon(Symbols::icon(QStringLiteral("xmark.circle.fill"), 14, Palette::faintestInk()));
    clear_->setAutoRaise(true);
    clear_->setCursor(Qt::PointingHandCursor);
    clear_->hide();

    QWidget* headerRow = launcher_parts::headerRow(this, modeButton(launcher_, LauncherMode::search, this),
                                                   field_, {spinner_, clear_});
    spinner_->setObjectName(QStringLiteral("launcher-search-spinner"));
    spinner_->hide();
    // The no-results state: the magnifier over the line, centred in the area.
    auto* noResults = new QVBoxLayout(noResults_);
    noResults->setContentsMargins(0, 0, 0, 0);
    noResults->setSpacing(8);
    noResults->addStretch(1);
    QLabel* magnifier = PaletteWidgets::symbol(QStringLiteral("doc.text.magnifyingglass"), 24, &Palette::faintestInk, noResults_);
    magnifier->setObjectName(QStringLiteral("launcher-no-results-symbol"));
    magnifier->setAlignment(Qt::AlignCenter);
    noResults->addWidget(magnifier, 0, Qt::AlignHCenter);
    // Lifts any height limits the line was made with, so that the stretches above and below can
    // centre it together with the magnifier.
    noResultsLine_->setMinimumHeight(0);
    noResultsLine_->setMaximumHeight(QWIDGETSIZE_MAX);
    noResults->addWidget(noResultsLine_);
    noResults->addStretch(1);
    // The same 96 that resultsHeight() gives the area when nothing matches; change both together.
    noResults_->setFixedHeight(96);

    scopes_->setContentsMargins(16, 0, 16, 0);
    scopes_->setSpacing(6);

    list_->setObjectName(QStringLiteral("launcher-search-results"));
    list_->setModel(rows_);
    LauncherSearchRows::readAccessibly(*list_);
    list_->setItemDelegate(new LauncherSearchRowDelegate(stagger_, list_));
    // The delegate draws rows as the stagger has them, and a step of the stagger changes nothing
    // in the list's model, so the repaint has to be asked for here.
    connect(stagger_, &LauncherRowStagger::stepped, list_->viewport(), qOverload<>(&QWidget::update));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Makes the scroll bar count in pixels, which scrollIntoView() relies on when it adds pixel
    // distances to the bar's value.
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The view's own selection stays off: the search model holds the selected row and the list's
    // model carries it to the drawing.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    // Clicking a row must not take the keyboard from the search field, or typing would stop
    // reaching it.
    list_->setFocusPolicy(Qt::NoFocus);
    // Lines differ in height: headers and rows have their own, and the first and last lines also
    // hold the column's padding. Uniform sizes would have the view take one line's height for them
    // all.
    list_->setUniformItemSizes(false);
    list_->setMouseTracking(true);
    list_->viewport()->setAutoFillBackground(false);
    list_->setAutoFillBackground(false);
    // No padding here: it would shrink the viewport; the rows hold their padding, which scrolls with them.
    list_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));

    results_->setObjectName(QStringLiteral("launcher-search-area"));
    auto* area = new QVBoxLayout(results_);
    area->setContentsMargins(0, 0, 0, 0);
    area->setSpacing(0);
    area->addWidget(list_, 1);
    area->addWidget(noResults_);
    // Starts closed; from here on fitResults() sets the height, beginning with the render at the
    // end of appear().
    results_->setFixedHeight(0);

    // The command key's symbol, the line and a chevron at the far end, all in the secondary ink.
    hint_->setObjectName(QStringLiteral("launcher-shortcut-hint"));
    hint_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    hint_->setAccessibleName(QStringLiteral("Open Search from any app. Set a shortcut in Settings."));
    hint_->setFixedHeight(36);
    hint_->setCursor(Qt::PointingHandCursor);
    hint_->setFocusPolicy(Qt::NoFocus);
    auto* hintContent = new QWidget(hint_);
    auto* hintLine = new QHBoxLayout(hintContent);
    hintLine->setContentsMargins(16, 0, 16, 0);
    hintLine->setSpacing(6);
    hintLine->addWidget(PaletteWidgets::symbol(QStringLiteral("command"), 11, &Palette::mutedInk, hintContent));
    QLabel* hintText = PaletteWidgets::text(QStringLiteral("launcher-shortcut-hint-text"), Fonts::system(12), &Palette::mutedInk, hintContent);
    hintText->setText(QStringLiteral("Open Search from any app — set a shortcut in Settings"));
    hintText->setForegroundRole(QPalette::WindowText);
    hintLine->addWidget(hintText);
    hintLine->addStretch(1);
    QLabel* chevron = semiboldSymbol(QStringLiteral("chevron.right"), 10, hintContent);
    chevron->setObjectName(QStringLiteral("launcher-shortcut-hint-chevron"));
    hintLine->addWidget(chevron);
    hint_->setContent(hintContent);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(headerRow);
    layout->addLayout(scopes_);
    layout->addWidget(filters_);
    layout->addWidget(resultsDivider_);
    layout->addWidget(results_);
    layout->addWidget(keyLegend(this));
    layout->addWidget(hintDivider_);
    layout->addWidget(hint_);

    model_.setLogger(logEvent);
    // textChanged also fires for changes made in code, so the clear button's clear() empties the
    // model's query through here as well. It also marks the view as typed in, which keeps
    // canStartOver() false until the next appear().
    connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) {
        typedIn_ = true;
        model_.setQuery(text);
    });
    connect(clear_, &QToolButton::clicked, field_, &QLineEdit::clear);
    connect(&model_, &MacSearchModel::changed, this, &LauncherSearchView::render);
    connect(&ContactsStore::shared(), &ContactsStore::contactsChanged, this,
            [this] { model_.setPeople(ContactsStore::shared().people()); });
    if (services_.recents)
        connect(services_.recents, &EmailRecents::itemsChanged, this, &LauncherSearchView::render);
    // Headers and rows that can't be selected have selectable at -1, so a click on them does
    // nothing.
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        const LauncherSearchRows::Line& line = rows_->line(index.row());
        if (line.row && line.selectable >= 0)
            open(*line.row);
    });
    connect(&launcher_, &LauncherController::shortcutHintChanged, this, &LauncherSearchView::render);
    connect(&launcher_, &LauncherController::scopeRequested, this, [this] {
        // A view kept while hidden leaves the scope to the showing it was asked for.
        if (!launcher_.isContentVisible())
            return;
        if (const std::optional<MacSearchScope> scope = launcher_.takeRequestedScope())
            model_.setScope(*scope);
    });
    connect(hint_, &QAbstractButton::clicked, this, &LauncherSearchView::openShortcutSettings);
    // Both handlers capture this view and are held by the launcher, so the destructor has to take
    // them back.
    launcher_.onScopeKey = [this](int step) { model_.cycleScope(step); };
    launcher_.onScopeNumberKey = [this](int number) {
        // Set before the scope changes: the change renders at once, and showScope() takes the
        // motion during that render.
        scopeMotion_ = LauncherMotion::chosen(LauncherMotion::switchSpring());
        return model_.selectScope(number);
    };
    // Comes last because it renders, which touches the widgets, layouts and models set up above.
    appear();
}

LauncherSearchView::~LauncherSearchView()
{
    // The launcher would otherwise keep calling handlers that point at a destroyed view.
    launcher_.onScopeKey = nullptr;
    launcher_.onScopeNumberKey = nullptr;
    // The cancel reports a change: a view half destroyed must not draw it, nor tell the panel,
    // which may be going too, that its height changed.
    disconnect(&model_, nullptr, this, nullptr);
    model_.cancelSearches();
}

// Reads afresh whatever a showing depends on: the requested scope, email capabilities, the cached
// catalogue, the client and the people. It runs for a new view and for each reuse, so every step
// has to bear being repeated on a model that is already set up.
void LauncherSearchView::appear()
{
    if (const std::optional<MacSearchScope> scope = launcher_.takeRequestedScope())
        model_.setScope(*scope);
    // Rendered once below, not at each step of the setup.
    const QSignalBlocker quiet(&model_);
    EmailSearchController& emails = model_.emails();
    emails.setPreferredMode(EmailSearchMode::meaning);
    emails.setCapabilityStore(services_.defaults);
    emails.loadCachedCapabilities();
    model_.setEmailRecents(services_.recents);
    // Starting over with the catalogue it shows already, nothing it lists has changed.
    if (launcher_.searchCatalogCache && launcher_.searchCatalogCache.get() != &model_.catalog()) {
        // The cached catalogue is listed at once, and catalogReady_ lets resultsHeight() measure
        // the real rows in the render below instead of using a remembered height. The read started
        // by loadCatalog() replaces it later.
        model_.setCatalog(launcher_.searchCatalogCache);
        model_.refreshLocalSections();
        catalogReady_ = true;
    }
    // The client is asked for on each appearance rather than kept from the constructor, so a view
    // that is reused follows a sign-in or sign-out in between.
    const std::shared_ptr<APIClient> client = services_.client ? services_.client() : nullptr;
    if (client) {
        emails.setService(std::make_shared<EmailEndpoints>(client->ownedBy(this)));
        model_.setServer(client);
        model_.setPeople(ContactsStore::shared().people());
        detach(this, [client](Bound bound) -> QCoro::Task<void> {
            co_await bound(ContactsStore::shared().loadIfNeeded(client));
        }, tag);
        detach(this, [&emails](Bound bound) -> QCoro::Task<void> { co_await bound(emails.refreshCapabilities()); }, tag);
    } else {
        // Signed out: nothing is searched with an earlier session's client.
        emails.setService(nullptr);
    }
    // Started even when a cached catalogue is showing, since the database may have changed since
    // that one was read.
    loadCatalog();
    typedIn_ = false;
    // The model's signals are blocked until this function returns, so without this call nothing
    // set above would reach the widgets.
    render();
}

bool LauncherSearchView::canStartOver() const
{
    // A view that nothing changed since it appeared shows what a new one would once it has read
    // again what a new one reads; one the user typed in, scoped, refined or moved in is made anew.
    return account_ == launcher_.account() && !typedIn_ && model_.scope() == MacSearchScope::all &&
           model_.filters() == MacSearchFilters::none() && model_.selection() == 0 && list_->verticalScrollBar()->value() == 0;
}

// Meant for a view that canStartOver() accepted. The typed text, filters and scroll position are
// not reset here, so any other view would show its leftovers.
void LauncherSearchView::startOver()
{
    // Each showing is an opening: the rows enter again.
    stagger_->restart();
    appear();
}

// Reads the catalogue off to the side and swaps it in when it is done. Without a database nothing
// is read, and catalogReady_ stays as it was.
void LauncherSearchView::loadCatalog()
{
    const std::shared_ptr<AppDatabase> database = services_.database ? services_.database() : nullptr;
    if (!database)
        return;
    detach(this, [this, database](Bound bound) -> QCoro::Task<void> {
        const std::size_t expected = launcher_.searchCatalogCache ? launcher_.searchCatalogCache->items.size() : 0;
        // The reading function captures only a number, nothing of the view, so it does not depend
        // on the view while it runs on the database.
        auto reading = database->dbQueue()->readAsync(
            [expected](SQLite::Database& db) { return mac_browse_catalog::load(db, Clock::system(), expected); });
        std::optional<MacBrowseCatalog> catalog;
        std::exception_ptr failure;
        co_await bound(keepingFailure(std::move(reading), catalog, failure));
        // The account changed during the read: its items are not the open account's.
        const std::shared_ptr<AppDatabase> now = services_.database ? services_.database() : nullptr;
        // Compared by pointer. The captured database is not null, so having no database any more
        // counts as a change too, and the result is dropped.
        if (now != database)
            co_return;
        // A failed read keeps the catalogue the model has (the cached one or none), which then counts as read.
        std::shared_ptr<const MacBrowseCatalog> shown;
        if (catalog) {
            // The exchange puts the new catalogue in the cache and keeps the earlier one alive in
            // shown, so it isn't freed in the middle of the swap. The first read finds no earlier
            // one, and shown stays null.
            shown = std::exchange(launcher_.searchCatalogCache, std::make_shared<const MacBrowseCatalog>(std::move(*catalog)));
            model_.setCatalog(launcher_.searchCatalogCache);
            model_.refreshLocalSections();
        } else if (!launcher_.searchCatalogCache) {
            // Caches an empty catalogue, so the next view finds one in its appear() and counts as
            // ready at once instead of holding a remembered height while it reads.
            launcher_.searchCatalogCache = std::make_shared<const MacBrowseCatalog>();
        }
        // Has to be set before the render, because resultsHeight() ignores the rows until it is.
        catalogReady_ = true;
        render();
        // Only once the new catalogue shows: freeing the one before takes a good part of a read.
        mac_browse_catalog::release(std::move(shown));
    }, tag);
}

// Counts the rows the list holds, not the model's sections, so within render() it is right only
// after setSections(). A query of blanks counts as empty, and a search still running is not yet a
// lack of results.
bool LauncherSearchView::showsNoResults() const
{
    const bool noRows = rows_->rowCount() == 0;
    return noRows && !model_.query().trimmed().isEmpty() && !model_.isSearching() &&
           model_.scope() != MacSearchScope::emails;
}

int LauncherSearchView::selection() const
{
    return model_.selection();
}

void LauncherSearchView::render()
{
    // New lines end a slide between the old ones; most renders change none of them.
    LauncherMotion::run(*list_, "launcher-selection", nullptr, [](qreal) {});
    std::vector<MacSearchSection> sections = model_.sections();
    // Setting the lines again is skipped when neither they nor the scope changed. The scope is
    // compared too because the same items draw a different second line in another scope.
    if (sections != shownSections_ || model_.scope() != rows_->scope()) {
        shownSections_ = std::move(sections);
        rows_->setSections(shownSections_, model_.scope());
    }
    // The model owns the selection: the list shows it and scrolls to it when it moves.
    const int selection = model_.selection();
    rows_->setSelection(selection);
    // Scrolls only when the selection differs from the one last shown. Otherwise any render, such
    // as one for a contacts change, would pull back a list the user had scrolled away from the
    // selected row.
    if (std::exchange(shownSelection_, selection) != selection) {
        const int line = rows_->lineOfSelectable(selection);
        if (line >= 0)
            scrollIntoView(line);
    }
    clear_->setVisible(!field_->text().isEmpty());
    const bool empty = showsNoResults();
    noResultsLine_->setText(QStringLiteral("No results for \"") + model_.query().trimmed() + QLatin1Char('"'));
    noResults_->setVisible(empty);
    spinner_->setVisible(model_.isSearching());
    list_->setVisible(!empty && rows_->rowCount() > 0);
    renderScopes();
    // The filter row and the hint must be settled before fitResults(), whose ceiling depends on
    // whether each of them shows.
    showChrome(*filters_, filters_->changes(), [this] { filters_->render(); });
    showChrome(*hint_, !launcher_.showsShortcutHint(), [this] { hint_->setVisible(launcher_.showsShortcutHint()); });
    hintDivider_->setVisible(launcher_.showsShortcutHint());
    fitResults();
    emit heightChanged();
}

// As little scrolling as shows the line's row: the column's padding in the first or the last line's
// place is no part of the row, so it may stay out of view.
void LauncherSearchView::scrollIntoView(int line)
{
    // In the viewport's coordinates: a negative top lies above the visible part, and a bottom at
    // or past the height lies below it.
    const QRect body = rows_->body(line, list_->visualRect(rows_->index(line)));
    QScrollBar* bar = list_->verticalScrollBar();
    const int height = list_->viewport()->height();
    // With a viewport 300 high, a row at top -12 scrolls back by 12. One spanning 290 to 333
    // scrolls on by min(290, 333 + 1 - 300) = 34 and ends at the lower edge. The min matters for a
    // row taller than the viewport, which stops with its top at the upper edge instead of passing
    // it.
    if (body.top() < 0)
        bar->setValue(bar->value() + body.top());
    else if (body.bottom() >= height)
        bar->setValue(bar->value() + std::min(body.top(), body.bottom() + 1 - height));
}

int LauncherSearchView::resultsHeight() const
{
    // The results give up the room the other bars take: 38 less while the filter row shows, and
    // 36, the hint's fixed height, while the hint shows. With both the ceiling is 356 - 36 = 320;
    // with neither it is 394.
    const int ceiling = (filters_->isHidden() ? 394 : 356) - (launcher_.showsShortcutHint() ? 36 : 0);
    // Before a catalogue is read the rows say nothing about the final height, so the last recents
    // list's height is held, or 286 when none is known, to spare the panel a jump when the items
    // arrive.
    if (!catalogReady_)
        return std::min(ceiling, launcher_.lastRecentsListHeight.value_or(286));
    if (showsNoResults())
        return std::min(ceiling, 96);
    return std::min(ceiling, rows_->rowCount() == 0 ? 0 : rows_->totalHeight());
}

void LauncherSearchView::fitResults()
{
    // Compared with the height last aimed for, not the one on screen, so a render in the middle of
    // a resize with the same goal leaves the motion running.
    const int height = resultsHeight();
    resultsDivider_->setVisible(height > 0);
    if (height == resultsTarget_)
        return;
    // A negative target means nothing has been sized yet. The first height is set without motion,
    // so the view opens at its size instead of growing into it, and it is not remembered as the
    // recents list's height.
    const bool first = resultsTarget_ < 0;
    resultsTarget_ = height;
    // The recents list's height, for the next view that opens before its catalogue is read.
    if (!first && catalogReady_ && model_.query().trimmed().isEmpty() && model_.scope() == MacSearchScope::all)
        launcher_.lastRecentsListHeight = height;
    LauncherMotion::resize(*results_, height, first ? nullptr : LauncherMotion::chosen(LauncherMotion::listSpring()),
                           [this] { emit heightChanged(); });
}

// Runs update, which may show or hide the bar, and animates whatever came of it by comparing the
// bar before and after. mayLeave is the caller's forecast that the bar could go; it saves taking a
// picture on the many renders where it can't.
void LauncherSearchView::showChrome(QWidget& bar, bool mayLeave, const std::function<void()>& update)
{
    // isHidden() tells whether the bar itself was hidden. isVisible() would also be false while
    // the whole panel is hidden and would make a shown bar look like a new one.
    const bool before = !bar.isHidden();
    // The target is still negative during the first render, as fitResults() runs after this, so
    // bars present from the start appear without a fade.
    const LauncherAnimation* motion = resultsTarget_ >= 0 ? LauncherMotion::chosen(LauncherMotion::chromeSpring()) : nullptr;
    // A bar that goes fades out as it was, so its picture is taken before it changes.
    QPixmap was = before && mayLeave && motion && bar.isVisible() ? LauncherLeaving::pictureOf(bar) : QPixmap();
    update();
    if (before && bar.isHidden())
        LauncherLeaving::fadeOutOfLayout(bar, std::move(was), motion, [this] { emit heightChanged(); });
    else if (!before && !bar.isHidden() && motion)
        LauncherMotion::fadeIn(bar, motion);
}

void LauncherSearchView::renderScopes()
{
    // Most renders change neither the scopes offered nor the chosen one.
    const std::vector<MacSearchScope> offered = model_.availableScopes();
    // Same scopes as before: the chips stay, and only the chosen one is updated. Building them
    // anew would destroy the button whose click may have led to this render.
    if (offered == shownScopes_) {
        showScope();
        return;
    }
    shownScopes_ = offered;
    launcher_parts::clear(*scopes_);
    const std::vector<MacSearchScope>& scopes = shownScopes_;
    for (size_t i = 0; i < scopes.size(); ++i) {
        const MacSearchScope scope = scopes[i];
        QPushButton* chip = Labels::keptButton(QStringLiteral("launcher-scope-") + mac_search_scope::rawValue(scope),
                                                scopeTitle(scope), Fonts::system(12, QFont::Medium), this);
        chip->setToolTip(mac_search_scope::helpText(scope, int(i)));
        chip->setAccessibleName(scopeTitle(scope));
        chip->setAccessibleDescription(chip->toolTip());
        chip->setCheckable(true);
        chip->setChecked(scope == model_.scope());
        // Read as a button, the chosen scope's as selected.
        ButtonAccessible::describe(*chip);
        chip->setFocusPolicy(Qt::NoFocus);
        chip->setCursor(Qt::PointingHandCursor);
        // The chosen scope's accent capsule slides behind the chips.
        chip->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 5px 10px; color: %1; background: transparent; }"
                                           "QPushButton:checked { color: white; }")
                                .arg(Palette::controlGlyph().name()));
        connect(chip, &QPushButton::clicked, this, [this, scope] {
            scopeMotion_ = LauncherMotion::chosen(LauncherMotion::switchSpring());
            model_.setScope(scope);
        });
        scopes_->addWidget(chip);
    }
    // The stretch and the strut go after the chips, because showScope() takes the layout's item i
    // to be the chip of scope i.
    scopes_->addStretch();
    // The row is 40 high, its chips centred in it. A strut, not a widget around the chips: the
    // capsule follows the chips as they move in the view.
    scopes_->addSpacerItem(new QSpacerItem(0, scopeRowHeight, QSizePolicy::Fixed, QSizePolicy::Fixed));
    showScope();
}

void LauncherSearchView::showScope()
{
    // Stays null when the model's scope is not among the chips, and the capsule is then given
    // nothing to follow.
    QWidget* chosen = nullptr;
    for (size_t i = 0; i < shownScopes_.size(); ++i) {
        auto* chip = qobject_cast<QPushButton*>(scopes_->itemAt(int(i))->widget());
        chip->setChecked(shownScopes_[i] == model_.scope());
        chip->setProperty("selected", chip->isChecked());
        if (chip->isChecked())
            chosen = chip;
    }
    // A click or Ctrl and a digit slides the wash; the rest move it at once.
    if (chosen != scopeHighlight_->target())
        scopeHighlight_->follow(chosen, std::exchange(scopeMotion_, nullptr));
}

void LauncherSearchView::moveSelection(int step)
{
    if (rows_->selectableCount() == 0)
        return;
    // Read before the model moves, since afterwards the old line can't be told from the selection.
    const int from = rows_->lineOfSelectable(model_.selection());
    // The model's change renders the list: the highlight stands on the new row and it scrolls there.
    model_.moveSelection(step);
    const LauncherAnimation* slide = LauncherMotion::chosen(LauncherMotion::selectionSpring());
    // The render has already put the wash on the new row. Setting it back to the old one before
    // anything is painted keeps it from flashing at its goal first. Without a motion it stays
    // where the render put it.
    if (slide)
        rows_->slideFrom(from, 0);
    // Runs under the same name that render() uses to stop a slide, so a render during the slide
    // ends it; the two names must stay equal.
    LauncherMotion::run(*list_, "launcher-selection", slide, [this, from](qreal progress) {
        rows_->slideFrom(from, progress);
        list_->viewport()->update();
    });
}

void LauncherSearchView::openSelected()
{
    if (const std::optional<MacSearchRow> row = model_.selectedRow())
        open(*row);
}

// Shared by clicks and the return key. The model decides what opening the row means and may give
// no action, in which case the launcher does nothing.
void LauncherSearchView::open(const MacSearchRow& row)
{
    if (const std::optional<LauncherAction> opened = model_.open(row))
        launcher_.perform(*opened);
}

void LauncherSearchView::openShortcutSettings()
{
    // The launcher is dismissed first, then the main window is shown and turned to its shortcut
    // settings. The host and the app state are each checked, so either may be absent.
    launcher_.dismiss(LauncherDismissReason::action);
    if (launcher_.host)
        launcher_.host->showMainWindow();
    if (launcher_.appState)
        launcher_.appState->showSettings(MacSettingsSection::shortcuts);
}

bool LauncherSearchView::handleKey(QKeyEvent& event)
{
    // The arrows count as handled even when there is no row to move to, so they go no further. Any
    // other key is left to closeOrOpen(), whose answer is passed on.
    if (event.key() == Qt::Key_Up || event.key() == Qt::Key_Down) {
        moveSelection(event.key() == Qt::Key_Up ? -1 : 1);
        return true;
    }
    return closeOrOpen(event, launcher_, [this] { openSelected(); });
}

void LauncherSearchView::focusField()
{
    field_->setFocus();
}

} // namespace keldra
