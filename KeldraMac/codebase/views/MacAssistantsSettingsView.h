#pragma once

#include "codebase/AssistantHost.h"

#include <QWidget>

#include <optional>
#include <vector>

class QPushButton;
class QVBoxLayout;

namespace keldra {

// The "AI assistants" settings pane: the user picks the outside assistant and reads how to use
// Keldra from it, for the backend in use, with a question to try. The choice is the pane's one
// setting, "keldra_assistant_host"; it sends nothing.
class MacAssistantsSettingsView : public QWidget {
    Q_OBJECT

public:
    static constexpr char hostKey[] = "keldra_assistant_host";

    // toolPath: the command-line tool that comes with the program, for the terminal setups.
    explicit MacAssistantsSettingsView(std::optional<QString> toolPath, QWidget* parent = nullptr);

    // The stored choice; any other text, or none, is Claude. Storing happens only on a choice.
    static AssistantHost stored();
    void choose(AssistantHost host);

private:
    struct Chip {
        AssistantHost host;
        QPushButton* button;
    };

    QPushButton* addChip(AssistantHost host, QWidget* parent);
    void showChoice();

    std::optional<QString> toolPath_;
    // Claude, Claude Code, ChatGPT, Codex, then Other agents.
    std::vector<Chip> chips_;
    QVBoxLayout* column_ = nullptr;
    QWidget* cards_ = nullptr;
};

} // namespace keldra
