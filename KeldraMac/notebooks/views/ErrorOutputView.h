#pragma once

#include "notebooks/views/RoundedPanel.h"

class QLabel;
class QToolButton;

namespace keldra {

// The panel of an error output: "name: value" in red, and the traceback under a "Traceback"
// disclosure that starts folded. The texts come already cleaned of terminal colours.
class ErrorOutputView : public RoundedPanel {
public:
    ErrorOutputView(const QString& name, const QString& value, const QString& traceback, QWidget* parent = nullptr);

    QLabel* headline() const { return headline_; }
    // None when the traceback is empty.
    QToolButton* tracebackToggle() const { return toggle_; }
    QLabel* tracebackText() const { return traceback_; }

private:
    void addTraceback(const QString& text);

    QLabel* headline_ = nullptr;
    QToolButton* toggle_ = nullptr;
    QLabel* traceback_ = nullptr;
};

} // namespace keldra
