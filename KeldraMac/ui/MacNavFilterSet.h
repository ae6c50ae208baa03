#pragma once

#include "api/models/WorkspaceItem.h"
#include "ui/Binding.h"
#include "ui/FilterPill.h"

#include <QWidget>

#include <optional>
#include <vector>

class QAbstractButton;
class QLineEdit;
class QScrollArea;

namespace keldra {

class MacWorkspaceDropdown;

// The filter header above a list: an optional row of filter controls (the screen's own leading
// view, a workspace dropdown and filter pills in a strip that scrolls sideways, a favourites-only
// switch at the far end) and a rounded search field with a clear button. It filters nothing
// itself: every control writes one of the screen's bindings.
class MacNavFilterSet : public QWidget {
    Q_OBJECT

public:
    struct Inputs {
        Binding<QString> searchText;
        QString searchPlaceholder;
        std::vector<WorkspaceItem> workspaces;
        Binding<std::optional<QString>> selectedWorkspaceId;
        bool showWorkspaceFilter = false;
        Binding<bool> showFavoritesOnly;
        bool showFavoritesFilter = false;
        std::vector<FilterPill> pills;
        Binding<std::optional<QString>> activePillId;
        // The screen's own view at the start of the filter row; none for the empty view.
        QWidget* leading = nullptr;
    };

    explicit MacNavFilterSet(Inputs inputs, QWidget* parent = nullptr);

    // Re-reads every binding after the owner changed one.
    void refresh();

    bool hasFilterRow() const;
    QLineEdit* searchField() const { return searchField_; }
    QAbstractButton* clearButton() const { return clearButton_; }
    QAbstractButton* favoritesSwitch() const { return favoritesSwitch_; }
    QAbstractButton* pillButton(const QString& id) const;
    bool isPillActive(const QString& id) const;
    // The switch's knob offset from the track's centre now: -9 off, +9 on once settled.
    qreal knobOffset() const;

private:
    // A chosen pill's fill eases in, and the one before's out, ease-in-out over 0.15 s.
    void choosePill(const QString& id);
    QWidget* buildFilterRow();
    QWidget* buildSearchBar();

    Inputs inputs_;
    QWidget* filterRow_ = nullptr;
    QScrollArea* pillStrip_ = nullptr;
    MacWorkspaceDropdown* dropdown_ = nullptr;
    std::vector<QAbstractButton*> pillButtons_;
    QAbstractButton* favoritesSwitch_ = nullptr;
    QLineEdit* searchField_ = nullptr;
    QAbstractButton* clearButton_ = nullptr;
    // How long a change of the active pill takes to show: only a click's eases.
    int pillMilliseconds_ = 0;
};

} // namespace keldra
