#pragma once

#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;

namespace keldra {

class ProgressSpinner;

// A row of plan buttons at the trailing edge: a flexible space, then the buttons 8 points apart,
// centred vertically.
class PlanActions : public QWidget {
    Q_OBJECT

public:
    explicit PlanActions(QWidget* parent = nullptr);

    void addWidget(QWidget* widget);
    // Places the widget at this position among the buttons.
    void insertWidget(int index, QWidget* widget);

private:
    QHBoxLayout* layout_;
};

// The prominent filled button of plan screens. While busy it shows a small spinner before its
// title in place of its symbol and takes no clicks.
class PlanPrimaryButton : public QPushButton {
    Q_OBJECT

public:
    // With usesDefaultShortcut, Ctrl+Return anywhere in the window presses it.
    PlanPrimaryButton(const QString& title, std::optional<QString> systemImage, bool isBusy, bool isEnabled,
                      bool usesDefaultShortcut, std::function<void()> action, QWidget* parent = nullptr);

    bool isBusy() const { return busy_; }
    void setBusy(bool busy);
    // Whether it may be pressed when not busy.
    bool allowsPress() const { return allowed_; }
    void setAllowsPress(bool allowed);
    void setTitle(const QString& title);
    // Ctrl+Return's press: the focus comes here first, as with a click, so that a text being
    // edited elsewhere is handed over before the action runs.
    void pressByKeys();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void restyle();
    void applyState();
    void placeSpinner();

    std::optional<QString> systemImage_;
    bool busy_ = false;
    bool allowed_ = true;
    ProgressSpinner* spinner_;
};

// The bordered secondary button of plan screens.
class PlanSecondaryButton : public QPushButton {
    Q_OBJECT

public:
    PlanSecondaryButton(const QString& title, std::function<void()> action, QWidget* parent = nullptr);

private:
    void restyle();
};

} // namespace keldra
