#pragma once

#include "notebooks/NotebookRunGate.h"

#include <QPointer>
#include <QToolButton>

#include <functional>

namespace keldra {

class NotebookRunGateExplanation;

// The control that runs a notebook's cells. While the gate is open a press runs them; while it is
// closed the button shows faded and a press opens a small popover that says why and offers the
// repair. It is never disabled.
class NotebookRunButton : public QToolButton {
    Q_OBJECT

public:
    static constexpr double closedOpacity = 0.55;

    NotebookRunButton(NotebookRunGate gate, QString help, std::function<void()> run, std::function<void()> fix,
                      const QString& label, QWidget* parent = nullptr);

    const NotebookRunGate& gate() const { return gate_; }
    void setGate(NotebookRunGate gate);
    // Whether the explanation popover is shown.
    bool explaining() const;
    NotebookRunGateExplanation* explanation() const;

private:
    void pressed();
    void showExplanation();
    void restyle();

    NotebookRunGate gate_;
    QString help_;
    std::function<void()> run_;
    std::function<void()> fix_;
    QPointer<QWidget> popover_;
};

} // namespace keldra
