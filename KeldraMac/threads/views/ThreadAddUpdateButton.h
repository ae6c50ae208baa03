#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace keldra {

class ProgressSpinner;

// Starts a user update on the Thread: "Add update", disabled with a spinner while one is being
// started, and the failure text below it.
class ThreadAddUpdateButton : public QWidget {
    Q_OBJECT

public:
    explicit ThreadAddUpdateButton(std::function<void()> action, QWidget* parent = nullptr);

    bool isWorking() const { return isWorking_; }
    void setWorking(bool isWorking);
    std::optional<QString> error() const;
    void setError(const std::optional<QString>& error);

private:
    std::function<void()> action_;
    bool isWorking_ = false;
    QPushButton* button_ = nullptr;
    QLabel* plus_ = nullptr;
    ProgressSpinner* spinner_ = nullptr;
    QLabel* error_ = nullptr;
};

} // namespace keldra
