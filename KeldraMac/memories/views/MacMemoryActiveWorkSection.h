#pragma once

#include "work/WorkListItem.h"
#include "work/WorkTarget.h"

#include <QWidget>

#include <functional>
#include <vector>

class QVBoxLayout;

namespace keldra {

class MacWorkMenuState;

// "Active work" of a memory's summary: the work that came out of the memory, as work cards in work
// list order. Archived work is drawn faded. A card hands its target to the owner to open.
class MacMemoryActiveWorkSection : public QWidget {
    Q_OBJECT

public:
    using Open = std::function<void(const WorkTarget&)>;

    MacMemoryActiveWorkSection(MacWorkMenuState& menuState, Open open, QWidget* parent = nullptr);

    void setItems(std::vector<WorkListItem> items);
    const std::vector<WorkListItem>& items() const { return items_; }

    static constexpr qreal archivedOpacity = 0.65;

private:
    void rebuild();

    MacWorkMenuState& menuState_;
    Open open_;
    std::vector<WorkListItem> items_;
    QVBoxLayout* cards_;
};

} // namespace keldra
