#pragma once

#include "chat/DisplaySection.h"

#include <QWidget>

namespace keldra {

// One row of an answer: labelled text or lists as Markdown, the tool calls as a folding card, an
// agent's plan with its budget, or the notebook being built (without an open action here). The label shows only when asked, so
// that a plain answer reads as text.
class MacDisplayRow : public QWidget {
    Q_OBJECT

public:
    MacDisplayRow(DisplayRow row, bool showLabel, QWidget* parent = nullptr);

    const DisplayRow& row() const { return row_; }
    bool showsLabel() const { return showLabel_; }
    // The row as plain text, for copying an answer.
    static QString plainText(const DisplayRow& row);

private:
    DisplayRow row_;
    bool showLabel_;
};

} // namespace keldra
