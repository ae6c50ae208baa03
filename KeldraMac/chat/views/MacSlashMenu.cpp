#include "chat/views/MacSlashMenu.h"

#include "chat/MacChatSkills.h"
#include "chat/views/SlashCommandMenu.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QVBoxLayout>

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
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 4);
    layout->addWidget(menu_);
    connect(&skills_.slash(), &SlashCommands::skillsChanged, this, &MacSlashMenu::refresh);
    refresh();
}

std::optional<QString> MacSlashMenu::query(const QString& draft)
{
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
    const QString draft = draft_.get ? draft_.get() : QString();
    if (dismissedDraft_ && *dismissedDraft_ != draft)
        dismissedDraft_.reset();
    const std::optional<QString> typed = query(draft);
    const bool shows = typed && !dismissedDraft_;
    if (shows)
        menu_->setSkills(SlashCommands::matches(*typed, skills_.slash().skills()));
    else
        menu_->setHighlighted(std::nullopt);
    setVisible(shows);
}

void MacSlashMenu::choose(ChatSkillState skill)
{
    if (skill.kind == QLatin1String("status")) {
        draft_.set(QString());
        skills_.setSheet(MacChatSkills::Sheet{});
    }
    else if (skill.status == ChatSkillState::Status::ready) {
        draft_.set(QStringLiteral("/") + skill.command + QLatin1Char(' '));
    }
    else {
        skills_.setSheet(MacChatSkills::Sheet{skill.id});
    }
    refresh();
    if (onChosen_)
        onChosen_();
}

void MacSlashMenu::watchKeys(QWidget* field)
{
    if (field_)
        field_->removeEventFilter(this);
    field_ = field;
    if (field_)
        field_->installEventFilter(this);
}

bool MacSlashMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == field_ && isVisible()) {
        // Taking the override tells the shortcut system the key is ours while the menu shows.
        if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (event->type() == QEvent::ShortcutOverride) {
                if (key->key() == Qt::Key_Escape) {
                    event->accept();
                    return true;
                }
            }
            else if (handleKey(key->key(), key->modifiers())) {
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool MacSlashMenu::handleKey(int key, Qt::KeyboardModifiers modifiers)
{
    const int count = static_cast<int>(menu_->skills().size());
    const std::optional<int> current = menu_->highlighted();
    switch (key) {
    case Qt::Key_Down:
        if (count > 0)
            menu_->setHighlighted(current ? (*current + 1) % count : 0);
        return true;
    case Qt::Key_Up:
        if (count > 0)
            menu_->setHighlighted(current ? (*current + count - 1) % count : count - 1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!current || modifiers.testFlag(Qt::ShiftModifier))
            return false;
        choose(menu_->skills()[static_cast<size_t>(*current)]);
        return true;
    case Qt::Key_Escape:
        dismissedDraft_ = draft_.get ? draft_.get() : QString();
        refresh();
        return true;
    default:
        return false;
    }
}

} // namespace keldra
