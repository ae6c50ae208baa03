#pragma once

#include "api/models/ChatSkillState.h"

#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;
class QVBoxLayout;

namespace keldra {

// The list of skills a compose box offers while a command is being typed: one clickable row per
// skill ("/command" beside its description; a skill that is not ready is greyed and says why), or
// a hint when nothing matches. A skill is chosen by a click; the menu keeps no selection.
class SlashCommandMenu : public QWidget {
    Q_OBJECT

public:
    SlashCommandMenu(std::vector<ChatSkillState> skills, std::function<void(const ChatSkillState&)> onChoose,
                     QWidget* parent = nullptr);

    const std::vector<ChatSkillState>& skills() const { return skills_; }
    void setSkills(std::vector<ChatSkillState> skills);
    // The row's button; none for a row that does not exist.
    QAbstractButton* rowButton(int row) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void applyColors();

    std::vector<ChatSkillState> skills_;
    std::function<void(const ChatSkillState&)> onChoose_;
    QVBoxLayout* rows_;
    std::vector<QAbstractButton*> buttons_;
};

} // namespace keldra
