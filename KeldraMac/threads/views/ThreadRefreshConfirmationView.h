#pragma once

#include "api/models/ThreadRefreshChoice.h"
#include "api/models/ThreadRefreshInfo.h"

#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QPushButton;

namespace keldra {

// Asked before all Threads are rebuilt: the user picks the kind of run, then continues or cancels.
// It sends nothing itself; the chosen kind goes to onContinue.
class ThreadRefreshConfirmationView : public QWidget {
    Q_OBJECT

public:
    ThreadRefreshConfirmationView(std::optional<ThreadRefreshInfo> info, bool isRunning,
                                  std::function<void()> onCancel,
                                  std::function<void(ThreadRefreshChoice)> onContinue, QWidget* parent = nullptr);

    ThreadRefreshChoice choice() const { return choice_; }
    void setChoice(ThreadRefreshChoice choice);

    static QString title(ThreadRefreshChoice choice);
    static QString description(ThreadRefreshChoice choice);
    // The running notice, or the notice that no details are known; empty when figures are known.
    static QString notice(const std::optional<ThreadRefreshInfo>& info, bool isRunning);

private:
    QAbstractButton* makeOption(ThreadRefreshChoice choice);
    void applyChoice();

    ThreadRefreshChoice choice_ = ThreadRefreshChoice::latest;
    std::vector<std::pair<ThreadRefreshChoice, QAbstractButton*>> options_;
};

} // namespace keldra
