#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace keldra {

// A label beside a pair of step buttons; the owner keeps the value, sets the label and says which
// way a step may go.
class ValueStepper : public QWidget {
    Q_OBJECT

public:
    explicit ValueStepper(const QString& objectName, QWidget* parent = nullptr);

    void setLabel(const QString& text);
    void setCanStep(bool down, bool up);

    QLabel* label() const { return label_; }
    QToolButton* downButton() const { return down_; }
    QToolButton* upButton() const { return up_; }

signals:
    // -1 for a step down, +1 for a step up.
    void stepped(int direction);

private:
    QLabel* label_;
    QToolButton* down_;
    QToolButton* up_;
};

} // namespace keldra
