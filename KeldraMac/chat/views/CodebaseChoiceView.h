#pragma once

#include "codebase/CodebaseChoice.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace keldra {

// Asks which codebase Codex should read for this chat: one row per codebase (its name, and its
// repository when known) and Cancel, which Escape also triggers.
class CodebaseChoiceView : public QWidget {
    Q_OBJECT

public:
    CodebaseChoiceView(std::vector<CodebaseChoice> choices, std::function<void(const CodebaseChoice&)> onChoose,
                       std::function<void()> onCancel, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void(const CodebaseChoice&)> onChoose_;
    std::function<void()> onCancel_;
};

} // namespace keldra
