#pragma once

#include "search/MacSearchModel.h"

#include <QWidget>

#include <optional>
#include <tuple>

class QHBoxLayout;

namespace keldra {

// The refinements the search's scope offers, under the scope chips: a toggle chip per flag and a
// pull-down chip per choice (document type, recency, workspace). Each choice writes the model's
// filters as a whole value with one field changed. Hidden in scopes that offer none.
class LauncherFilterRow : public QWidget {
    Q_OBJECT

public:
    explicit LauncherFilterRow(MacSearchModel& model, QWidget* parent = nullptr);

    // Rebuilds the chips; the search view calls it on each change of the model.
    void render();
    static QString recencyTitle(MacRecencyWindow window);

private:
    void addToggle(const QString& title, bool on, std::function<void(MacSearchFilters&)> flip);
    void addMenu(const QString& accessibleName, const QString& title, bool active,
                 std::vector<std::pair<QString, bool>> items, std::function<void(int, MacSearchFilters&)> choose);
    void change(const std::function<void(MacSearchFilters&)>& edit);

    MacSearchModel& model_;
    QHBoxLayout* row_;
    std::optional<std::tuple<MacSearchScope, MacSearchFilters, size_t>> shown_;
};

} // namespace keldra
