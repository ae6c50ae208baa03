#pragma once

#include "notebooks/NotebookRunGate.h"

#include <QWidget>

#include <functional>

namespace keldra {

// Why a notebook's cells cannot run: the gate's title with its symbol, its explanation and, where
// one fits, the repair button, which calls `fix`.
class NotebookRunGateExplanation : public QWidget {
    Q_OBJECT

public:
    static constexpr int width = 300;

    NotebookRunGateExplanation(NotebookRunGate gate, std::function<void()> fix, QWidget* parent = nullptr);

    const NotebookRunGate& gate() const { return gate_; }

private:
    NotebookRunGate gate_;
};

} // namespace keldra
