#pragma once

#include "api/models/ThreadMove.h"
#include "api/models/WorkspaceItem.h"
#include "threads/ThreadDetailViewModel.h"
#include "threads/ThreadNeighbours.h"
#include "threads/views/ThreadThumbsButtons.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;

namespace keldra {

// The row of controls at the top of the Thread screen: compose, the moves that fit the Thread's
// placement, thumbs, previous and next, favourite, sidebar and the "more" menu. It keeps no state:
// the owner passes fields and acts in the callbacks, then passes the new fields back.
class ThreadToolbar : public QWidget {
    Q_OBJECT

public:
    using Placement = ThreadDetailViewModel::Placement;

    struct Thumbs {
        std::optional<SuccessSignalDirection> direction;
        std::function<void(SuccessSignalDirection)> onTap;
    };

    struct Fields {
        bool hasResponse = false;
        // None while the screen has no model: every move is offered, disabled.
        std::optional<Placement> placement;
        bool isFavorite = false;
        ThreadNeighbours neighbours;
        bool sidebarOpen = true;
        // Present once the signal model has a state and the feature is available.
        std::optional<Thumbs> thumbs;
        std::vector<WorkspaceItem> workspaces;
        // The workspace of the Thread's list row; none when it has none or is not in the list.
        std::optional<QString> currentWorkspaceId;
    };

    struct Actions {
        std::function<void()> compose;
        std::function<void(ThreadMove)> move;
        std::function<void()> archive;
        std::function<void(const std::optional<QString>&)> openNeighbour;
        std::function<void()> toggleFavorite;
        std::function<void()> toggleSidebar;
        std::function<void()> copyLink;
        std::function<void(std::optional<QString>)> selectWorkspace;
    };

    static constexpr int height = 48;

    ThreadToolbar(Fields fields, Actions actions, QWidget* parent = nullptr);

    const Fields& fields() const { return fields_; }
    // Redraws from the new fields. Safe to call from inside one of the callbacks.
    void setFields(Fields fields);

    // The fields a model gives: its reply, placement and star. Neighbours, sidebar, thumbs and
    // workspaces come from the screen.
    static Fields fieldsOf(const ThreadDetailViewModel* model);

    // The row's least width without the thumbs, which give way rather than hold the row wide.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void addMoves();
    void addTrailingControls();
    QWidget* makeMoreMenu();
    void fitThumbs();

    Fields fields_;
    Actions actions_;
    QHBoxLayout* row_ = nullptr;
    QWidget* thumbs_ = nullptr;
};

} // namespace keldra
