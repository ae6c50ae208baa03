#pragma once

#include "codebase/AssistantGuide.h"

#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace keldra {

// One assistant's guide laid out: its summary, the notice of a server the steps don't cover, the
// numbered steps, the commands and the connector address to copy, the terminal setup of a
// command-line assistant, the note, the fallback behind a disclosure and the morning task.
class AssistantGuideView : public QWidget {
    Q_OBJECT

public:
    // toolPath: the command-line tool that comes with the program, for the terminal setup.
    AssistantGuideView(AssistantGuide guide, std::optional<QString> toolPath, QWidget* parent = nullptr);

    const AssistantGuide& guide() const { return guide_; }

private:
    void addSteps(QVBoxLayout& column);
    void addCommands(QVBoxLayout& column, const QStringList& commands);
    void addFallback(QVBoxLayout& column, const AssistantGuide::Fallback& fallback);
    void addMorningTask(QVBoxLayout& column, const AssistantGuide::MorningTask& task);

    AssistantGuide guide_;
};

} // namespace keldra
