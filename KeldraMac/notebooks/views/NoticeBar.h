#pragma once

#include "notebooks/NotebookCellRow.h"
#include "notebooks/NotebookEditor.h"
#include "ui/RoundedFill.h"

#include <vector>

namespace keldra {

// The notebook's notice in one row: a warning symbol and the message, the two ways out of an edit
// conflict when the notice names a cell, and "Dismiss", on a faint orange rounded panel.
class NoticeBar : public RoundedFill {
    Q_OBJECT
public:
    NoticeBar(NotebookEditor::Notice notice, NotebookEditor& editor, std::vector<NotebookCellRow> cells,
              QWidget* parent = nullptr);

private:
    void addConflictButtons(QLayout& layout, const QString& cellId);

    NotebookEditor& editor_;
    std::vector<NotebookCellRow> cells_;
};

} // namespace keldra
