#pragma once

#include "api/models/ChatSkillState.h"
#include "ui/Binding.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace keldra {

class MacChatSkills;
class SlashCommandMenu;

// The skills menu above a compose field. It shows while the draft is "/" and a command word with
// no white space yet, listing the skills that match the word; choosing one fills in the command,
// or opens the skills status sheet for the overview skill and for a skill that is not ready.
//
// Host contract: place it above the compose field, as wide as the compose area, pass the field's
// draft as a binding and call refresh() whenever the draft changes (it follows the skill list by
// itself). onChosen runs after every choice, e.g. to give the field its focus back. The keys stay
// the field's: a skill is chosen by a click or by typing its command in full.
class MacSlashMenu : public QWidget {
    Q_OBJECT

public:
    MacSlashMenu(MacChatSkills& skills, Binding<QString> draft, std::function<void()> onChosen,
                 QWidget* parent = nullptr);

    void refresh();
    void choose(ChatSkillState skill);

    // The command word being typed, lower-cased; none when the draft is no command being typed.
    static std::optional<QString> query(const QString& draft);
    SlashCommandMenu* menu() const { return menu_; }

private:
    MacChatSkills& skills_;
    Binding<QString> draft_;
    std::function<void()> onChosen_;
    SlashCommandMenu* menu_;
};

} // namespace keldra
