#pragma once

#include "api/models/ChatSkillState.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace keldra {

// The list of skills a compose box offers while a command is being typed: one clickable row per
// skill ("/command" over its description; a skill that is not ready is greyed and says why), or a
// hint when nothing matches. One row may be highlighted for keyboard choice by its host.
class SlashCommandMenu : public QWidget {
    Q_OBJECT

public:
    SlashCommandMenu(std::vector<ChatSkillState> skills, std::function<void(const ChatSkillState&)> onChoose,
                     QWidget* parent = nullptr);

    const std::vector<ChatSkillState>& skills() const { return skills_; }
    void setSkills(std::vector<ChatSkillState> skills);
    std::optional<int> highlighted() const { return highlighted_; }
    // Out-of-range rows are no highlight.
    void setHighlighted(std::optional<int> row);
    // The row's button; none for a row that does not exist.
    QAbstractButton* rowButton(int row) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void applyColors();

    std::vector<ChatSkillState> skills_;
    std::function<void(const ChatSkillState&)> onChoose_;
    std::optional<int> highlighted_;
    QVBoxLayout* rows_;
    std::vector<QAbstractButton*> buttons_;
};

} // namespace keldra
