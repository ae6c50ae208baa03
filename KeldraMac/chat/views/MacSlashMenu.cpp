/*
 * Turns the compose draft into a filter for the skill list, and a chosen skill back into a draft
 * or a sheet. refresh() reads the draft through the binding and shows or hides the whole widget by
 * what query() makes of it; choose() writes the draft or the sheet and then refreshes by itself.
 * No copy of the draft is kept, so the menu is only as current as the last refresh().
 */
#include "chat/views/MacSlashMenu.h"

#include "chat/MacChatSkills.h"
#include "chat/views/SlashCommandMenu.h"

#include <QHBoxLayout>

namespace keldra {

MacSlashMenu::MacSlashMenu(MacChatSkills& skills, Binding<QString> draft, std::function<void()> onChosen,
                           QWidget* parent)
    : QWidget(parent)
    , skills_(skills)
    , draft_(std::move(draft))
    , onChosen_(std::move(onChosen))
    , menu_(new SlashCommandMenu({}, [this](const ChatSkillState& skill) { choose(skill); }, this))
{
    setObjectName(QStringLiteral("slash-menu"));
    // On the leading edge, as wide as the menu asks while there is room: a row rather than an
    // alignment, so that the rows' heights are measured at the width the menu gets.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 4);
    layout->setSpacing(0);
    layout->addWidget(menu_);
    layout->addStretch(1);
    connect(&skills_.slash(), &SlashCommands::skillsChanged, this, &MacSlashMenu::refresh);
    refresh();
}

std::optional<QString> MacSlashMenu::query(const QString& draft)
{
    // "/Sum" gives "sum" and "/" gives an empty word, which still shows the menu; "/sum " gives
    // none.
    if (!draft.startsWith(QLatin1Char('/')))
        return std::nullopt;
    const QString word = draft.mid(1);
    for (const QChar character : word) {
        if (character.isSpace())
            return std::nullopt;
    }
    return word.toLower();
}

void MacSlashMenu::refresh()
{
    const std::optional<QString> typed = query(draft_.get ? draft_.get() : QString());
    if (typed)
        menu_->setSkills(SlashCommands::matches(*typed, skills_.slash().skills()));
    setVisible(typed.has_value());
}

void MacSlashMenu::choose(ChatSkillState skill)
{
    if (skill.kind == QLatin1String("status")) {
        draft_.set(QString());
        skills_.setSheet(MacChatSkills::Sheet{});
    }
    else if (skill.status == ChatSkillState::Status::ready) {
        // The trailing space ends the command word, so the refresh() below hides the menu.
        draft_.set(QStringLiteral("/") + skill.command + QLatin1Char(' '));
    }
    else {
        // The draft stays as typed here, so the menu stays up too.
        skills_.setSheet(MacChatSkills::Sheet{skill.id});
    }
    refresh();
    if (onChosen_)
        onChosen_();
}

} // namespace keldra
