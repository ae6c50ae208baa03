#pragma once

#include "api/models/ThreadRefreshChoice.h"
#include "api/models/ThreadRefreshInfo.h"
#include "threads/ThreadTrack.h"

#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QAbstractButton;
class QLabel;
class QPushButton;

namespace keldra {

// Asked before all Threads are rebuilt: the user picks the kind of run, sees what the last runs took
// and cost, then continues or cancels. It sends nothing itself; the chosen kind goes to onContinue.
class ThreadRefreshConfirmationView : public QWidget {
    Q_OBJECT

public:
    ThreadRefreshConfirmationView(std::optional<ThreadRefreshInfo> info, bool isRunning,
                                  std::function<void()> onCancel,
                                  std::function<void(ThreadRefreshChoice)> onContinue,
                                  ThreadTrackCalendar calendar = {}, QWidget* parent = nullptr);

    ThreadRefreshChoice choice() const { return choice_; }
    void setChoice(ThreadRefreshChoice choice);

    static QString title(ThreadRefreshChoice choice);
    static QString description(ThreadRefreshChoice choice);
    // The running notice, or the notice that no details are known; empty when figures are known.
    static QString notice(const std::optional<ThreadRefreshInfo>& info, bool isRunning);

private:
    using Role = QColor (*)();

    QLabel* addLabel(const QString& text, const QFont& font, Role color, QWidget* parent);
    QAbstractButton* makeOption(ThreadRefreshChoice choice);
    QWidget* makeFigures();
    void applyChoice();
    void recolor();

    std::optional<ThreadRefreshInfo> info_;
    bool isRunning_ = false;
    ThreadTrackCalendar calendar_;
    ThreadRefreshChoice choice_ = ThreadRefreshChoice::latest;
    std::vector<std::pair<ThreadRefreshChoice, QAbstractButton*>> options_;
    // Last refreshed, next scheduled, estimated time, estimated cost.
    std::array<QLabel*, 4> figureValues_{};
    std::vector<std::pair<QLabel*, Role>> colored_;
    QPushButton* proceed_ = nullptr;
};

} // namespace keldra
