#pragma once

#include "search/MacSearchModel.h"

#include <QWidget>

#include <optional>
#include <set>

class QHBoxLayout;

namespace keldra {

struct EmailAccountState;
enum class EmailSearchMode;

// The refinements the search's scope offers, under the scope chips: a toggle chip per flag and a
// pull-down chip per choice (document type, recency, workspace). Each choice writes the model's
// filters as a whole value with one field changed. In the emails scope it shows the e-mail
// search's own controls instead: the search modes, the accounts searched and why Gmail search is
// used. Hidden when it has nothing to offer.
class LauncherFilterRow : public QWidget {
    Q_OBJECT

public:
    // What the e-mail controls show; equal values show the same row.
    struct EmailControls {
        // The offered modes in order, each lit when the query runs in it; empty without meaning search.
        std::vector<std::pair<EmailSearchMode, bool>> modes;
        // The accounts menu's title; none with fewer than two accounts.
        std::optional<QString> accountsTitle;
        std::vector<std::pair<QString, QString>> accounts;
        std::set<QString> selected;
        bool operatorNote = false;

        bool operator==(const EmailControls&) const = default;
    };

    explicit LauncherFilterRow(MacSearchModel& model, QWidget* parent = nullptr);

    // Rebuilds the chips; the search view calls it on each change of the model.
    void render();
    // Whether render would rebuild the chips (and so might hide the row).
    bool changes() const { return shown_ != shown(); }
    static QString recencyTitle(MacRecencyWindow window);
    // The accounts menu's title for the chosen ids; none unless two or more accounts are known.
    static std::optional<QString> accountsTitle(const std::vector<EmailAccountState>& known, const std::set<QString>& selected);

private:
    // What the chips show; equal values show the same row.
    struct Shown {
        MacSearchScope scope = MacSearchScope::all;
        MacSearchFilters filters;
        // The document types offered, each with its count; empty where the scope offers none.
        std::vector<std::pair<QString, int>> documentTypes;
        std::vector<MacSearchModel::WorkspaceOption> workspaces;
        EmailControls email;

        bool operator==(const Shown&) const = default;
    };

    // Read from the model on each render: a new catalogue of the same size may count other types
    // or name other workspaces.
    Shown shown() const;
    EmailControls emailControls() const;
    void renderFilters(const Shown& shown);
    void renderEmailControls(const EmailControls& controls);
    void addToggle(const QString& title, bool on, std::function<void()> flip);
    void addMenu(const QString& accessibleName, const QString& title, bool active,
                 std::vector<std::pair<QString, bool>> items, std::function<void(int)> choose);
    // Queued: the change rebuilds this row, the chip that was clicked among it.
    void later(std::function<void()> change);
    void edit(const std::function<void(MacSearchFilters&)>& change);

    MacSearchModel& model_;
    QHBoxLayout* row_;
    std::optional<Shown> shown_;
};

} // namespace keldra
