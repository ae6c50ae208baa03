/*
 * Recognises a leading slash command in a message and paints it as a capsule-shaped label. split()
 * decides whether a message has such a command and yields it without the slash; the constructor
 * puts the slash back for display. The text colour is set by restyle() at each appearance change,
 * whereas the fill is chosen at each paint.
 */
#include "chat/views/CommandChip.h"

#include "api/models/ChatSkillState.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QSet>

namespace keldra {

namespace {

// The palette's deep blue, the chip's text over a light background.
constexpr std::size_t chipDeepBlueEntry = 2;

// Built once on first use and kept; a command found on both surfaces is stored once.
const QSet<QString>& chipCommands()
{
    static const QSet<QString> commands = [] {
        QSet<QString> known;
        for (const ChatSkillSurface surface : {ChatSkillSurface::chat, ChatSkillSurface::document})
            for (const ChatSkillState& skill : ChatSkillState::builtInSkills(surface, ChatSkillPlatform::mac))
                known.insert(skill.command);
        return known;
    }();
    return commands;
}

} // namespace

CommandChip::CommandChip(QString command, bool onDark, QWidget* parent)
    : QLabel(parent)
    , command_(std::move(command))
    , onDark_(onDark)
{
    setObjectName(QStringLiteral("command-chip-") + command_);
    setAccessibleName(QStringLiteral("/") + command_);
    setTextFormat(Qt::PlainText);
    setText(QStringLiteral("/") + command_);
    setFont(Fonts::system(12, QFont::DemiBold));
    setContentsMargins(8, 2, 8, 2);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&Appearance::shared(), &Appearance::changed, this, &CommandChip::restyle);
    // The signal reports only later changes, so the first colour is set by hand.
    restyle();
}

std::optional<CommandChip::Split> CommandChip::split(const QString& message)
{
    if (!message.startsWith(u'/'))
        return std::nullopt;
    // For "/Catchup  notes" the scan stops at index 8, the command becomes "catchup", and the text
    // from index 8 on, trimmed, is "notes".
    qsizetype end = 1;
    while (end < message.size() && !message.at(end).isSpace())
        ++end;
    const QString command = message.mid(1, end - 1).toLower();
    if (!chipCommands().contains(command))
        return std::nullopt;
    return Split{command, message.mid(1 + command.size()).trimmed()};
}

void CommandChip::restyle()
{
    Labels::setTextColor(*this, onDark_ ? QColor(Qt::white)
                                        : Palette::shared()[chipDeepBlueEntry].resolve(Appearance::shared().isDark()));
    update();
}

void CommandChip::paintEvent(QPaintEvent* event)
{
    {
        // The inner block ends this painter before QLabel paints its text on the same widget with
        // a painter of its own.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = onDark_ ? QColor(Qt::white) : Palette::selectionBlue();
        fill.setAlphaF(onDark_ ? 0.18 : 0.14);
        const QRectF capsule = QRectF(rect());
        QPainterPath path;
        // A radius of half the height makes the ends semicircles: a chip 20 high gets a radius of
        // 10.
        path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        painter.fillPath(path, fill);
    }
    QLabel::paintEvent(event);
}

} // namespace keldra
