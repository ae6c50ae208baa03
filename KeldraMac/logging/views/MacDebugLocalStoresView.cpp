#include "logging/views/MacDebugLocalStoresView.h"

#include "app/AccountState.h"
#include "app/AppState.h"
#include "app/Navigation.h"
#include "auth/AuthState.h"
#include "launcher/LauncherController.h"
#include "core/SpacesAndTabs.h"
#include "logging/views/DebugStyle.h"
#include "logging/views/JSONTreeNode.h"
#include "settings/MacSettingsSection.h"
#include "storage/AppDatabase.h"
#include "storage/DatabaseMigrator.h"
#include "storage/DatabasePool.h"
#include "sync/ShapeRowWriter.h"
#include "sync/ShapeSyncManager.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/Symbols.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <vector>

namespace keldra {

using namespace DebugStyle;

namespace {

using json::Json;

const char* const storeIds[] = {"appState", "authState", "shapeSyncStatus", "database"};

Json text(const QString& value)
{
    return value.toStdString();
}

Json optionalText(const std::optional<QString>& value)
{
    return value ? text(*value) : Json(Json::value_t::discarded);
}

// Absent values are kept in the snapshot: the tree shows them as nil.
void put(Json& object, const char* key, Json value)
{
    object[key] = std::move(value);
}

QString launcherModeName(const LauncherController* launcher)
{
    switch (launcher ? launcher->mode() : LauncherMode::hidden) {
    case LauncherMode::search:
        return QStringLiteral("search");
    case LauncherMode::create:
        return QStringLiteral("create");
    case LauncherMode::importFile:
        return QStringLiteral("importFile");
    case LauncherMode::hidden:
        break;
    }
    return QStringLiteral("hidden");
}

Json tabSnapshot(const MacTab& tab)
{
    Json object = Json::object();
    put(object, "id", text(tab.id));
    put(object, "section", text(mac_section::toRaw(tab.section)));
    put(object, "itemId", optionalText(tab.itemId));
    put(object, "title", text(tab.title));
    return object;
}

Json columnValue(const SQLite::Column& column)
{
    if (column.isInteger())
        return column.getInt64();
    if (column.isFloat())
        return column.getDouble();
    if (column.isText())
        return column.getString();
    if (column.isBlob())
        return "<blob, " + std::to_string(column.getBytes()) + " bytes>";
    return nullptr;
}

Json rowSnapshot(SQLite::Statement& row)
{
    Json object = Json::object();
    for (int index = 0; index < row.getColumnCount(); ++index)
        object[row.getColumnName(index)] = columnValue(row.getColumn(index));
    return object;
}

bool hasUpdatedAtColumn(SQLite::Database& database, const QString& table)
{
    SQLite::Statement columns(database, ("PRAGMA table_info(" + shape_rows::quotedIdentifier(table) + ")").toStdString());
    while (columns.executeStep()) {
        if (columns.getColumn(1).getString() == "updatedAt")
            return true;
    }
    return false;
}

void searchWords(const Json& value, QStringList& words)
{
    if (value.is_object()) {
        for (const auto& [key, child] : value.items()) {
            words.append(QString::fromStdString(key));
            searchWords(child, words);
        }
    } else if (value.is_array()) {
        for (const Json& child : value)
            searchWords(child, words);
    } else if (value.is_string()) {
        words.append(QString::fromStdString(value.get<std::string>()));
    } else {
        words.append(JSONTreeNode::leafText(value));
    }
}

} // namespace

MacDebugLocalStoresView::MacDebugLocalStoresView(const MacViewEnvironment& env, QWidget* parent)
    : QWidget(parent), env_(env)
{
    setObjectName(QStringLiteral("debug-local-stores"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(8, 8, 8, 8);
    toolbar->setSpacing(8);
    search_ = searchField(QStringLiteral("debug-local-stores.search"), QStringLiteral("Search..."), this);
    search_->setFixedWidth(220);
    toolbar->addWidget(search_);
    store_ = new QComboBox(this);
    store_->setObjectName(QStringLiteral("debug-local-stores.store"));
    store_->setAccessibleName(QStringLiteral("Store"));
    for (const char* id : storeIds)
        store_->addItem(QLatin1String(id));
    store_->setFixedWidth(200);
    toolbar->addWidget(store_);
    toolbar->addStretch(1);
    auto* refresh = new QToolButton(this);
    refresh->setObjectName(QStringLiteral("debug-local-stores.refresh"));
    refresh->setAutoRaise(true);
    refresh->setIcon(Symbols::icon(QStringLiteral("arrow.clockwise"), 13, mutedText()));
    refresh->setAccessibleName(QStringLiteral("Refresh"));
    refresh->setToolTip(QStringLiteral("Refresh"));
    toolbar->addWidget(refresh);
    column->addLayout(toolbar);
    column->addWidget(PaletteWidgets::divider(&Palette::separator, this));

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    content_ = new QWidget(scroll);
    contentColumn_ = new QVBoxLayout(content_);
    contentColumn_->setContentsMargins(16, 16, 16, 16);
    contentColumn_->setSpacing(4);
    tree_ = new JSONTreeNode(std::nullopt, Json::object(), content_);
    tree_->setObjectName(QStringLiteral("debug-local-stores.tree"));
    contentColumn_->addWidget(tree_);
    noResults_ = new QLabel(content_);
    noResults_->setObjectName(QStringLiteral("debug-local-stores.no-results"));
    noResults_->setTextFormat(Qt::PlainText);
    contentColumn_->addWidget(noResults_);
    contentColumn_->addStretch(1);
    scroll->setWidget(content_);
    column->addWidget(scroll, 1);

    connect(search_, &QLineEdit::textChanged, this, &MacDebugLocalStoresView::render);
    connect(store_, &QComboBox::currentIndexChanged, this, &MacDebugLocalStoresView::render);
    connect(refresh, &QToolButton::clicked, this, &MacDebugLocalStoresView::refresh);
    // The stores that follow the program live, each only while it is the one shown: the tables
    // are read again only on refresh or a change of store, never for a change elsewhere.
    const auto follow = [this](const auto* sender, auto signal, std::initializer_list<const char*> stores) {
        connect(sender, signal, this, [this, stores = std::vector<const char*>(stores)] {
            if (std::ranges::any_of(stores, [&](const char* id) { return store_->currentText() == QLatin1String(id); }))
                render();
        });
    };
    Navigation& navigation = env_.navigation;
    for (const auto signal : {&Navigation::selectedSectionChanged, &Navigation::sidebarCollapsedChanged,
                              &Navigation::settingsSectionChanged, &Navigation::lastSettingsSectionChanged})
        follow(&navigation, signal, {"appState"});
    follow(&env_.appState, &AppState::activeTabIdChanged, {"appState"});
    follow(&env_.appState, &AppState::tabsChanged, {"appState"});
    follow(&env_.account, &AccountState::isRecordingChanged, {"appState"});
    follow(&env_.account, &AccountState::activeTranscriptIdChanged, {"appState"});
    follow(&env_.authState, &AuthState::currentUserChanged, {"authState"});
    follow(&env_.authState, &AuthState::isAuthenticatedChanged, {"authState"});
    follow(&env_.authState, &AuthState::isLoadingChanged, {"authState"});
    if (env_.launcher)
        follow(env_.launcher, &LauncherController::modeChanged, {"appState"});
    if (const std::shared_ptr<ShapeSyncManager> manager = env_.shapeSyncManager()) {
        follow(manager.get(), &ShapeSyncManager::syncTasksChanged, {"shapeSyncStatus"});
        follow(manager.get(), &ShapeSyncManager::databaseChanged, {"database"});
    }
    noResults_->setFont(Fonts::system(12));
    const auto restyleNoResults = [label = noResults_] {
        label->setStyleSheet(QStringLiteral("color: %1").arg(mutedText().name()));
    };
    restyleNoResults();
    connect(&Appearance::shared(), &Appearance::changed, noResults_, restyleNoResults);
    render();
}

json::Json MacDebugLocalStoresView::appStateSnapshot(const MacViewEnvironment& env)
{
    const AppState& state = env.appState;
    const Navigation& navigation = env.navigation;
    Json object = Json::object();
    put(object, "selectedSection", text(mac_section::toRaw(navigation.selectedSection())));
    const std::optional<MacTab> active = state.activeTab();
    put(object, "selectedItemId",
        optionalText(state.isShowingRecordingTab() ? env.account.activeTranscriptId()
                                                   : (active ? active->itemId : std::nullopt)));
    put(object, "activeTabId", optionalText(state.activeTabId()));
    put(object, "sidebarCollapsed", navigation.sidebarCollapsed());
    put(object, "isRecording", env.account.isRecording());
    put(object, "launcherMode", text(launcherModeName(env.launcher)));
    const auto settings = navigation.settingsSection();
    put(object, "settingsSection", optionalText(settings ? std::optional(MacSettingsSectionInfo::rawValue(*settings)) : std::nullopt));
    const auto last = navigation.lastSettingsSection();
    put(object, "lastSettingsSection", optionalText(last ? std::optional(MacSettingsSectionInfo::rawValue(*last)) : std::nullopt));
    Json tabs = Json::array();
    for (const MacTab& tab : state.tabs())
        tabs.push_back(tabSnapshot(tab));
    put(object, "tabs", std::move(tabs));
    return object;
}

json::Json MacDebugLocalStoresView::authStateSnapshot(const MacViewEnvironment& env)
{
    const AuthState& auth = env.authState;
    Json object = Json::object();
    put(object, "isAuthenticated", auth.isAuthenticated());
    put(object, "isLoading", auth.isLoading());
    Json user(Json::value_t::discarded);
    if (const auto& current = auth.currentUser()) {
        user = Json::object();
        put(user, "id", text(current->id));
        put(user, "firstName", optionalText(current->firstName));
        put(user, "lastName", optionalText(current->lastName));
        put(user, "email", optionalText(current->email));
    }
    put(object, "currentUser", std::move(user));
    return object;
}

json::Json MacDebugLocalStoresView::shapeSyncSnapshot(const MacViewEnvironment& env)
{
    const std::shared_ptr<ShapeSyncManager> manager = env.shapeSyncManager();
    if (!manager)
        return {{"status", "AppDependencies not initialized"}};
    Json tables = Json::array();
    for (const auto& [table, task] : manager->syncTasks())
        tables.push_back(table.toStdString());
    return {{"isSyncing", !manager->syncTasks().empty()}, {"syncedTables", std::move(tables)}};
}

json::Json MacDebugLocalStoresView::databaseSnapshot(const MacViewEnvironment& env)
{
    const std::shared_ptr<ShapeSyncManager> manager = env.shapeSyncManager();
    if (!manager || !manager->database())
        return {{"status", "Database not open"}};
    try {
        return manager->database()->dbQueue()->read([](SQLite::Database& database) { return readTables(database); });
    } catch (const std::exception& error) {
        return {{"error", error.what()}};
    }
}

json::Json MacDebugLocalStoresView::readTables(SQLite::Database& database)
{
    QStringList names;
    SQLite::Statement list(database, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                                     "AND name != ? ORDER BY name");
    list.bind(1, DatabaseMigrator::bookkeepingTable);
    while (list.executeStep())
        names.append(QString::fromStdString(list.getColumn(0).getString()));
    Json tables = Json::object();
    for (const QString& name : names) {
        // Names are quoted with inner quotes doubled: a name holding one would end the identifier.
        const QString quoted = shape_rows::quotedIdentifier(name);
        SQLite::Statement count(database, ("SELECT COUNT(*) FROM " + quoted).toStdString());
        const qint64 rows = count.executeStep() ? count.getColumn(0).getInt64() : 0;
        const QString order = hasUpdatedAtColumn(database, name) ? QStringLiteral(" ORDER BY \"updatedAt\" DESC") : QString();
        SQLite::Statement sample(database,
                                 ("SELECT * FROM " + quoted + order + QStringLiteral(" LIMIT %1").arg(sampleRows)).toStdString());
        Json rowsShown = Json::array();
        while (sample.executeStep())
            rowsShown.push_back(rowSnapshot(sample));
        tables[name.toStdString()] = {{"rowCount", rows}, {"sample", std::move(rowsShown)}};
    }
    return {{"tables", std::move(tables)}};
}

QString MacDebugLocalStoresView::searchText(const json::Json& value)
{
    QStringList words;
    searchWords(value, words);
    return words.join(u' ');
}

std::optional<json::Json> MacDebugLocalStoresView::filtered(const json::Json& snapshot, const QString& query)
{
    const QString trimmed = trimmedSpacesAndTabs(query);
    if (trimmed.isEmpty() || searchText(snapshot).toLower().contains(trimmed.toLower()))
        return snapshot;
    return std::nullopt;
}

void MacDebugLocalStoresView::refresh()
{
    render();
}

json::Json MacDebugLocalStoresView::storeData() const
{
    switch (store_->currentIndex()) {
    case 0:
        return appStateSnapshot(env_);
    case 1:
        return authStateSnapshot(env_);
    case 2:
        return shapeSyncSnapshot(env_);
    case 3:
        return databaseSnapshot(env_);
    default:
        return Json::object();
    }
}

void MacDebugLocalStoresView::render()
{
    const std::optional<Json> shown = filtered(storeData(), search_->text());
    tree_->setVisible(shown.has_value());
    noResults_->setVisible(!shown);
    if (shown)
        tree_->setValue(*shown);
    else
        noResults_->setText(QStringLiteral("No results for \"") + search_->text() + u'"');
}

} // namespace keldra
