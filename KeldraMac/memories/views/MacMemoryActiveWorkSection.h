#pragma once

#include "work/WorkListItem.h"
#include "work/WorkTarget.h"

#include <QWidget>

#include <functional>
#include <vector>

class QMenu;
class QVBoxLayout;

namespace keldra {

// "Active work" of a memory's summary: the work that came out of the memory, as work cards in work
// list order. Archived work is drawn faded. A card hands its target to the owner to open.
class MacMemoryActiveWorkSection : public QWidget {
    Q_OBJECT

public:
    using Open = std::function<void(const WorkTarget&)>;
    // Fills a card's context menu for a target.
    using Menu = std::function<void(QMenu&, const WorkTarget&)>;

    MacMemoryActiveWorkSection(Open open, Menu menu, QWidget* parent = nullptr);

    void setItems(std::vector<WorkListItem> items);
    const std::vector<WorkListItem>& items() const { return items_; }

    static constexpr qreal archivedOpacity = 0.65;

private:
    void rebuild();

    Open open_;
    Menu menu_;
    std::vector<WorkListItem> items_;
    QVBoxLayout* cards_;
};

} // namespace keldra
