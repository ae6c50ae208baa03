#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace keldra {

class DirectLaunch;

// The full-window screen of the data move at launch: it explains the move and asks for a decision
// when the move cannot go on by itself. It only reads the gate's state and calls the gate.
class StorageTransitionView : public QWidget {
    Q_OBJECT

public:
    explicit StorageTransitionView(DirectLaunch& launch, QWidget* parent = nullptr);

    // 300 by 44, rounded; the prominent one is filled white.
    static QAbstractButton* actionButton(const QString& title, bool prominent, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void addTitle(const QString& text);
    void addBody(const QString& text, int pointSize, double opacity, const QString& name);
    void addWrapped(QLabel* label);
    void addSpinner();
    void addButton(const QString& title, bool prominent, const std::function<void()>& action);
    void chooseFolder();
    void runWith(std::optional<bool> keepCurrent);

    DirectLaunch& launch_;
    QVBoxLayout* page_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* contentColumn_ = nullptr;
};

} // namespace keldra
