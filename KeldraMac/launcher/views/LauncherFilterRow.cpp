/*
 * Turns the search model's state into a row of chips and the user's choices back into changes of
 * the model. render takes a snapshot of what the chips would show, stops if it equals the last
 * one, and otherwise clears the layout and builds either the e-mail controls or the filters. Chip
 * and menu handlers never touch the model directly: they queue their change through later, since
 * the change leads back to render, which removes the chip that sent it. Menu choices travel as
 * positions, so each item list and the list its handler looks in must keep the same order.
 */
#include "launcher/views/LauncherFilterRow.h"

#include "api/models/AssetKindDefinition.h"
#include "launcher/views/LauncherFilterChip.h"
#include "launcher/views/LauncherModeMenu.h"
#include "search/EmailSearchController.h"
#include "search/MacBrowse.h"
#include "ui/ButtonAccessible.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/LineLimitedLabel.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>

namespace keldra {

namespace {

QString modeTitle(EmailSearchMode mode)
{
    return mode == EmailSearchMode::meaning ? QStringLiteral("Meaning search") : QStringLiteral("Gmail search");
}

// Lower-cased before the lookup, so "PDF" and "pdf" get the same label.
QString documentTypeName(const QString& type)
{
    return AssetKindDefinition::labelFor(type.toLower());
}

} // namespace

LauncherFilterRow::LauncherFilterRow(MacSearchModel& model, QWidget* parent)
    : QWidget(parent), model_(model), row_(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("launcher-filter-row"));
    setFixedHeight(38);
    row_->setContentsMargins(16, 0, 16, 0);
    row_->setSpacing(6);
    render();
}

QString LauncherFilterRow::recencyTitle(MacRecencyWindow window)
{
    switch (window) {
    case MacRecencyWindow::any:
        return QStringLiteral("Any time");
    case MacRecencyWindow::week:
        return QStringLiteral("Past week");
    case MacRecencyWindow::month:
        return QStringLiteral("Past month");
    }
    return {};
}

// With three accounts known, no selection gives "All accounts", two chosen ids give "2 accounts",
// and one gives that account's address. A single chosen id that is not among the known accounts
// falls through to "1 account".
std::optional<QString> LauncherFilterRow::accountsTitle(const std::vector<EmailAccountState>& known,
                                                        const std::set<QString>& selected)
{
    if (known.size() < 2)
        return std::nullopt;
    if (selected.empty())
        return QStringLiteral("All accounts");
    if (selected.size() > 1)
        return QStringLiteral("%1 accounts").arg(selected.size());
    for (const EmailAccountState& account : known) {
        if (selected.contains(account.accountId))
            return account.accountEmail;
    }
    return QStringLiteral("1 account");
}

void LauncherFilterRow::later(std::function<void()> change)
{
    // The row is the call's context object, so a change still waiting when the row is destroyed is
    // dropped instead of running on a dead row.
    QMetaObject::invokeMethod(this, std::move(change), Qt::QueuedConnection);
}

void LauncherFilterRow::edit(const std::function<void(MacSearchFilters&)>& change)
{
    // The filters are read when the change runs, not when the chip was built, so an edit made in
    // between is kept.
    MacSearchFilters filters = model_.filters();
    change(filters);
    model_.setFilters(filters);
}

void LauncherFilterRow::addToggle(const QString& title, bool on, std::function<void()> flip)
{
    auto* chip = new LauncherFilterChip(QStringLiteral("launcher-filter-chip"), title, on, false, this);
    chip->setAccessibleName(title);
    chip->setCheckable(true);
    // Set before toggled is connected; the other way round, building a lit chip would itself run
    // flip and turn the filter off again.
    chip->setChecked(on);
    // A button that reads as selected while on, not a check box.
    chip->setProperty("selected", on);
    ButtonAccessible::describe(*chip);
    // Toggled, not clicked: a screen reader toggles a chip, which clicks nothing.
    connect(chip, &QPushButton::toggled, this, [this, flip] { later(flip); });
    row_->addWidget(chip);
}

void LauncherFilterRow::addMenu(const QString& accessibleName, const QString& title, bool active,
                                std::vector<std::pair<QString, bool>> items, std::function<void(int)> choose)
{
    auto* chip = new LauncherFilterChip(QStringLiteral("launcher-filter-menu"), title, active, true, this);
    chip->setAccessibleName(accessibleName);
    // A child of the chip, so the menu and its actions go when the chip does.
    auto* menu = new QMenu(chip);
    for (int i = 0; i < int(items.size()); ++i) {
        QAction* action = menu->addAction(Labels::menuText(items[size_t(i)].first));
        if (items[size_t(i)].second)
            action->setIcon(Symbols::icon(QStringLiteral("checkmark"), 12, Palette::strongText()));
        // The position and the handler are copied into the queued call, which may run after this
        // menu and its actions are gone.
        connect(action, &QAction::triggered, this, [this, i, choose] { later([choose, i] { choose(i); }); });
    }
    chip->setMenu(menu);
    row_->addWidget(chip);
}

LauncherFilterRow::EmailControls LauncherFilterRow::emailControls() const
{
    const EmailSearchController& emails = model_.emails();
    EmailControls controls;
    // Without capabilities, or without semantic among them, the mode list stays empty and no mode
    // chips are made.
    if (emails.capabilities() && emails.capabilities()->semantic) {
        const EmailSearchMode current = emails.mode(emails.query().trimmed());
        for (const EmailSearchMode mode : emails.modes())
            controls.modes.emplace_back(mode, mode == current);
    }
    controls.accountsTitle = accountsTitle(emails.knownAccounts(), emails.selectedAccountIds());
    // With no title the accounts and the selection stay empty too, so a change in them cannot make
    // two snapshots differ when no menu would show it.
    if (controls.accountsTitle) {
        for (const EmailAccountState& account : emails.knownAccounts())
            controls.accounts.emplace_back(account.accountId, account.accountEmail);
        controls.selected = emails.selectedAccountIds();
    }
    controls.operatorNote = emails.queryUsesGmailOperators();
    return controls;
}

LauncherFilterRow::Shown LauncherFilterRow::shown() const
{
    // Filled by position: scope, filters, document types, workspaces, e-mail controls. The order
    // has to follow the members of Shown. The two empty ones are filled below only where the scope
    // shows them, so that changes elsewhere cause no rebuild.
    Shown shown{model_.scope(), model_.filters(), {}, model_.workspaceOptions(), {}};
    if (shown.scope == MacSearchScope::emails)
        shown.email = emailControls();
    if (mac_search_scope::filterKinds(shown.scope).contains(MacBrowseFilterKind::documentType))
        shown.documentTypes = mac_browse::documentTypeCounts(model_.catalog().items);
    return shown;
}

void LauncherFilterRow::render()
{
    // Most keystrokes change none of what the chips show.
    Shown now = shown();
    // On the first call shown_ holds nothing and equals no snapshot, so the row is always built
    // once.
    if (shown_ == now)
        return;
    shown_ = std::move(now);
    launcher_parts::clear(*row_);
    if (shown_->scope == MacSearchScope::emails)
        renderEmailControls(shown_->email);
    else
        renderFilters(*shown_);
    row_->addStretch();
    // The stretch counts as one item, so a count of 1 means that no chip or note was added and the
    // row hides.
    setVisible(row_->count() > 1);
}

void LauncherFilterRow::renderEmailControls(const EmailControls& controls)
{
    EmailSearchController& emails = model_.emails();
    for (const auto& [mode, lit] : controls.modes) {
        // Even the lit chip makes its mode a choice of the user's, which then outlasts the query.
        addToggle(modeTitle(mode), lit, [&emails, mode = mode] { emails.setModeOverride(mode); });
    }
    if (controls.accountsTitle) {
        // Position 0 is "All accounts" and position i stands for accounts[i - 1]; it is ticked
        // while the selection is empty.
        std::vector<std::pair<QString, bool>> items{{QStringLiteral("All accounts"), controls.selected.empty()}};
        for (const auto& [id, address] : controls.accounts)
            items.emplace_back(address, controls.selected.contains(id));
        addMenu(QStringLiteral("Accounts: ") + *controls.accountsTitle, *controls.accountsTitle, !controls.selected.empty(),
                items, [&emails, accounts = controls.accounts](int i) {
                    std::set<QString> chosen;
                    if (i > 0) {
                        // Starts from the selection as it is now and flips one account in it:
                        // erase returns 0 when the id was absent, and then it is inserted. With A
                        // and B chosen, picking B leaves A; picking A after that leaves the empty
                        // set, which means all accounts. Position 0 gets there directly by leaving
                        // the set empty.
                        chosen = emails.selectedAccountIds();
                        const QString& id = accounts[size_t(i - 1)].first;
                        if (!chosen.erase(id))
                            chosen.insert(id);
                    }
                    emails.setSelectedAccountIds(std::move(chosen));
                });
    }
    if (controls.operatorNote) {
        // One line in the room the chips leave, ended with an ellipsis when that is too little.
        auto* note = new LineLimitedLabel(1, this);
        note->setObjectName(QStringLiteral("launcher-email-operator-note"));
        note->setFont(Fonts::system(11));
        note->setFullText(QStringLiteral("Using Gmail search because your query has Gmail operators."));
        Labels::setTextColor(*note, Palette::faintInk());
        // The stretch factor of 1 gives the note the spare width, ahead of the plain stretch that
        // render adds after it with factor 0.
        row_->addWidget(note, 1);
    }
}

// Adds a chip for each kind the scope offers, in the fixed order of these checks and not in the
// order of the set. A menu chip is lit when its filter differs from the "all" or "any" choice.
void LauncherFilterRow::renderFilters(const Shown& shown)
{
    const MacSearchFilters& filters = shown.filters;
    const std::set<MacBrowseFilterKind>& kinds = mac_search_scope::filterKinds(shown.scope);
    using Kind = MacBrowseFilterKind;
    if (kinds.contains(Kind::documentType)) {
        const std::vector<std::pair<QString, int>>& counts = shown.documentTypes;
        std::vector<std::pair<QString, bool>> items{{QStringLiteral("All types"), !filters.documentType}};
        for (const auto& [type, count] : counts)
            items.emplace_back(QStringLiteral("%1 (%2)").arg(documentTypeName(type), QString::number(count)), filters.documentType == type);
        // The handler captures its own copy of counts, so a position still means the type that
        // stood there when the menu was built, even if the catalogue has changed since. Position 0
        // clears the filter and position 3 picks counts[2].
        addMenu(QStringLiteral("Document type"), filters.documentType ? documentTypeName(*filters.documentType) : QStringLiteral("Type"),
                filters.documentType.has_value(), items, [this, counts](int i) {
                    edit([&](MacSearchFilters& f) {
                        f.documentType = i == 0 ? std::nullopt : std::optional<QString>(counts[size_t(i - 1)].first);
                    });
                });
    }
    if (kinds.contains(Kind::favorites))
        addToggle(QStringLiteral("Favorites"), filters.favoritesOnly,
                  [this] { edit([](MacSearchFilters& f) { f.favoritesOnly = !f.favoritesOnly; }); });
    if (kinds.contains(Kind::hasOutput))
        addToggle(QStringLiteral("Has output"), filters.hasOutput,
                  [this] { edit([](MacSearchFilters& f) { f.hasOutput = !f.hasOutput; }); });
    if (kinds.contains(Kind::fromAction))
        addToggle(QStringLiteral("From an Action"), filters.fromAction,
                  [this] { edit([](MacSearchFilters& f) { f.fromAction = !f.fromAction; }); });
    if (kinds.contains(Kind::recency)) {
        // Gives both the menu's order and the meaning of its positions: 0 is any time, 1 the past
        // week, 2 the past month. There is no extra "all" item here, so the handler uses the
        // position without subtracting 1. Being static, the array can be read in the handler
        // without a capture.
        static const std::array<MacRecencyWindow, 3> windows{MacRecencyWindow::any, MacRecencyWindow::week, MacRecencyWindow::month};
        std::vector<std::pair<QString, bool>> items;
        for (MacRecencyWindow window : windows)
            items.emplace_back(recencyTitle(window), filters.recency == window);
        addMenu(QStringLiteral("Recency"), recencyTitle(filters.recency), filters.recency != MacRecencyWindow::any, items,
                [this](int i) { edit([i](MacSearchFilters& f) { f.recency = windows[size_t(i)]; }); });
    }
    const std::vector<MacSearchModel::WorkspaceOption>& workspaces = shown.workspaces;
    if (kinds.contains(Kind::workspace) && !workspaces.empty()) {
        std::vector<std::pair<QString, bool>> items{{QStringLiteral("All workspaces"), !filters.workspaceId}};
        // Stays the title when no workspace is chosen, and also when the chosen id is not among
        // the options; in that second case the chip is still lit, as the filter is set.
        QString title = QStringLiteral("Workspace");
        for (const MacSearchModel::WorkspaceOption& option : workspaces) {
            items.emplace_back(QStringLiteral("%1 (%2)").arg(option.name, QString::number(option.count)), filters.workspaceId == option.id);
            if (filters.workspaceId == option.id)
                title = option.name;
        }
        // The options are copied into the handler for the same reason as the document types:
        // position i has to keep meaning workspaces[i - 1] of the list shown.
        addMenu(QStringLiteral("Workspace"), title, filters.workspaceId.has_value(), items, [this, workspaces](int i) {
            edit([&](MacSearchFilters& f) {
                f.workspaceId = i == 0 ? std::nullopt : std::optional<QString>(workspaces[size_t(i - 1)].id);
            });
        });
    }
}

} // namespace keldra
