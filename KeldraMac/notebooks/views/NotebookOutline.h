#pragma once

#include "notebooks/OutlineEntry.h"

#include <QColor>
#include <QScrollArea>

#include <functional>
#include <vector>

namespace keldra {

// The notebook's headings in a scrolling column under "OUTLINE"; choosing one hands it back.
class NotebookOutline : public QScrollArea {
    Q_OBJECT
public:
    NotebookOutline(std::vector<OutlineEntry> entries, std::function<void(const OutlineEntry&)> onChoose,
                    QWidget* parent = nullptr);

    // The left indent of an entry's title, by its level.
    static int indent(int level);
    // Titles down to level 2 in the primary colour, deeper ones in the secondary.
    static QColor titleColour(int level);
};

} // namespace keldra
