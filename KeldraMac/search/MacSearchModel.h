#pragma once

#include "core/Clock.h"
#include "people/Person.h"
#include "search/MacSearchSection.h"

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace keldra {

class APIClient;
class EmailRecents;
class EmailSearchController;

// The launcher's search mode: the query, scope and filters the user chose, the local sections
// worked out from the catalogue on every change, and memories and documents from a debounced
// backend search. Late backend results whose generation has moved on are dropped. Main thread only.
class MacSearchModel : public QObject {
    Q_OBJECT

public:
    struct WorkspaceOption {
        QString id;
        QString name;
        int count = 0;

        bool operator==(const WorkspaceOption&) const = default;
    };

    explicit MacSearchModel(MacSearchScope scope = MacSearchScope::all, QString query = {}, QObject* parent = nullptr);
    ~MacSearchModel() override;

    MacSearchScope scope() const { return scope_; }
    void setScope(MacSearchScope scope);
    const QString& query() const { return query_; }
    void setQuery(const QString& query);
    const MacSearchFilters& filters() const { return filters_; }
    void setFilters(const MacSearchFilters& filters);
    // Recomputes nothing: the owner calls refreshLocalSections() after it.
    void setCatalog(MacBrowseCatalog catalog);
    // Shared with whoever keeps it between showings, so a showing copies no items.
    void setCatalog(std::shared_ptr<const MacBrowseCatalog> catalog);
    const MacBrowseCatalog& catalog() const { return *catalog_; }
    // The contact list; a different one refreshes the sections.
    void setPeople(std::vector<Person> people);
    const std::vector<Person>& people() const { return people_; }
    void setServer(std::shared_ptr<APIClient> server) { server_ = std::move(server); }
    // The e-mail search whose state makes the emails section: made with the model, never replaced.
    EmailSearchController& emails() { return *emails_; }
    const EmailSearchController& emails() const { return *emails_; }
    // Must outlive the model.
    void setEmailRecents(const EmailRecents* recents) { emailRecents_ = recents; }
    void setDebounce(std::chrono::milliseconds debounce) { debounce_ = debounce; }
    void setClock(const Clock& clock) { clock_ = &clock; }
    void setLogger(std::function<void(const MacSearchEvent&)> logger) { logger_ = std::move(logger); }

    bool isSearching() const { return isSearching_; }
    int selection() const { return selection_; }
    void setSelection(int selection);
    bool isQueryEmpty() const;
    bool showsNewChatCommand() const;
    std::vector<MacSearchSection> sections() const;
    std::vector<MacSearchRow> rows() const;
    std::vector<MacSearchRow> selectableRows() const;
    std::optional<MacSearchRow> selectedRow() const;
    std::vector<MacSearchScope> availableScopes() const;
    std::vector<WorkspaceOption> workspaceOptions() const;
    const std::vector<MacSearchSection>& localSections() const { return localSections_; }

    void refreshLocalSections();
    // Makes every running backend search stale; the launcher calls it when its view goes away.
    void cancelSearches();
    // Wraps around at both ends.
    void moveSelection(int step);
    void cycleScope(int step);
    // Scope number k (from 1) of the available scopes; false outside them.
    bool selectScope(int number);
    std::optional<LauncherAction> open(const MacSearchRow& row);
    std::optional<LauncherAction> perform(const MacSearchAction& action);

Q_SIGNALS:
    // The sections, or the query, scope, filters or e-mail search the controls show, changed.
    void changed();

private:
    void queryDidChange();
    void startServerSearch();
    // Hands the query to the e-mail search in the scopes that show e-mail, else cancels it.
    void updateEmailSearch();
    std::optional<MacSearchSection> emailSection() const;
    void emailSearchChanged();
    // One change notice for what a query or scope change moves, however many parts it touches.
    void notifyChanged();
    QCoro::Task<void> runServerSearch(QString query, quint64 generation);
    void clampSelection();
    std::optional<MacSearchSection> peopleSection(const QString& query) const;
    bool queryNamesKnownPerson(const QString& query) const;
    void log(MacSearchEvent event) const;

    MacSearchScope scope_;
    QString query_;
    MacSearchFilters filters_;
    std::shared_ptr<const MacBrowseCatalog> catalog_ = std::make_shared<const MacBrowseCatalog>();
    std::vector<Person> people_;
    std::shared_ptr<APIClient> server_;
    std::unique_ptr<EmailSearchController> emails_;
    const EmailRecents* emailRecents_ = nullptr;
    std::chrono::milliseconds debounce_{250};
    const Clock* clock_ = &Clock::system();
    std::function<void(const MacSearchEvent&)> logger_;
    bool isSearching_ = false;
    bool holdsNotices_ = false;
    int selection_ = 0;
    std::vector<MacBrowseItem> serverMemories_;
    std::vector<MacBrowseItem> serverDesigns_;
    std::vector<MacSearchSection> localSections_;
    quint64 generation_ = 0;
    // Cancels the running backend search's wait and calls when reset.
    std::unique_ptr<QObject> searchTask_;
};

} // namespace keldra
