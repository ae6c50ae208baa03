#pragma once

#include "codebase/CodexLogLine.h"
#include "core/Timestamp.h"

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace keldra {

class ChatViewModel;
class Clock;
class CodebaseDesignCapability;
class ProgressSpinner;

// While Codex works on a chat's answer: a spinner, what Codex is doing, the time since the answer
// started and, folded open at first, the last lines Codex wrote for the chat's sessions. The panel
// shows and hides itself with the chat's streaming state and active tool, taking no space while
// hidden, and redraws once a second while it shows.
class MacCodexProgress : public QWidget {
    Q_OBJECT

public:
    static constexpr int shownLineLimit = 8;

    MacCodexProgress(ChatViewModel& chat, std::vector<QString> sessionIDs, QWidget* parent = nullptr);

    // "askCodex" and "codingAgentHandoff", exact; built once.
    static bool isCodexTool(const QString& toolName);
    // Whole seconds from the start to now as "m:ss", never below 0:00; minutes do not fold into hours.
    static QString elapsedText(Timestamp startedAt, Timestamp now);

    // The host of the environment the lines are read from; none shows no lines.
    void setCodebase(CodebaseDesignCapability* codebase);
    const std::vector<QString>& sessionIDs() const { return sessionIDs_; }
    void setSessionIDs(std::vector<QString> sessionIDs);
    // The clock the redraws read "now" from; the system's unless a test sets another. It must outlive
    // the panel.
    void setClock(const Clock& clock);

    // Whether the chat's answer is one Codex works on now.
    bool isShowing() const { return showing_; }
    bool isExpanded() const { return expanded_; }
    // The once-a-second redraw runs.
    bool isTicking() const { return ticker_.isActive(); }
    // The lines the panel holds after the latest redraw: the last eight of what the host gave.
    const std::vector<CodexLogLine>& lines() const { return lines_; }

    // One redraw at the clock's now, as the schedule does each second.
    void redraw();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CodebaseDesignCapability* codebase() const;
    void follow();
    void toggle();
    void showLines(std::vector<CodexLogLine> lines);
    void layOutFold();

    ChatViewModel& chat_;
    std::vector<QString> sessionIDs_;
    CodebaseDesignCapability* codebase_ = nullptr;
    QPointer<QObject> codebaseHost_;
    bool codebaseIsObject_ = false;
    const Clock* clock_;
    bool showing_ = false;
    bool expanded_ = true;
    std::vector<CodexLogLine> lines_;
    QTimer ticker_;
    ProgressSpinner* spinner_;
    QLabel* label_;
    QLabel* elapsed_;
    QPushButton* fold_;
    QWidget* lineList_;
    QVBoxLayout* lineLayout_;
};

} // namespace keldra
