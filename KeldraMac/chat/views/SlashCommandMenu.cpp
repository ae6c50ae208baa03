/*
 * Keeps one row button per skill, made anew when the skill list changes, and colours the rows in a
 * separate pass. rebuild creates the widgets and ends with applyColors, which also runs alone when
 * the appearance changes, so a theme switch keeps the existing rows. The two vectors skills_ and
 * buttons_ run in parallel: the button at an index belongs to the skill at that index, and
 * applyColors relies on this. A click hands the row's own copy of its skill to onChoose_.
 */
#include "chat/views/SlashCommandMenu.h"

#include "chat/views/SkillViewParts.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/LayoutItems.h"
#include "ui/LineLimitedLabel.h"
#include "ui/Palette.h"
#include "ui/SystemColors.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace keldra {

namespace {

constexpr int slashMenuMaxWidth = 420;
constexpr qreal slashMenuRadius = 12;

} // namespace

SlashCommandMenu::SlashCommandMenu(std::vector<ChatSkillState> skills,
                                   std::function<void(const ChatSkillState&)> onChoose, QWidget* parent)
    : QWidget(parent)
    , skills_(std::move(skills))
    , onChoose_(std::move(onChoose))
    , rows_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("slash-command-menu"));
    setMaximumWidth(slashMenuMaxWidth);
    rows_->setContentsMargins(0, 4, 0, 4);
    rows_->setSpacing(0);
    // A zero offset spreads the shadow evenly on all sides. The alpha is 255 * 0.06 = 15.3,
    // rounded to 15, so it stays faint.
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(0, 0, 0, qRound(255 * 0.06)));
    setGraphicsEffect(shadow);
    connect(&Appearance::shared(), &Appearance::changed, this, &SlashCommandMenu::applyColors);
    rebuild();
}

void SlashCommandMenu::setSkills(std::vector<ChatSkillState> skills)
{
    // An equal list leaves the rows alone, so repeated updates while typing do not recreate the
    // buttons.
    if (skills == skills_)
        return;
    skills_ = std::move(skills);
    rebuild();
}

QSize SlashCommandMenu::sizeHint() const
{
    // As wide as it may be: a host that aligns it takes this width, or less when it has less room.
    return {slashMenuMaxWidth, QWidget::sizeHint().height()};
}

QAbstractButton* SlashCommandMenu::rowButton(int row) const
{
    // The negative check comes before the cast, since -1 as size_t would be a huge index. While
    // the hint is shown there are no buttons, so even row 0 gives nullptr.
    return row >= 0 && row < static_cast<int>(buttons_.size()) ? buttons_[static_cast<size_t>(row)] : nullptr;
}

void SlashCommandMenu::rebuild()
{
    discardLayoutItems(*rows_);
    // The vector holds plain pointers to the rows just discarded, so it must be emptied along with
    // them.
    buttons_.clear();
    if (skills_.empty()) {
        QLabel* hint = Labels::plainText(QStringLiteral("slash-command-empty"), Fonts::system(12), this);
        hint->setText(tr("No command matches. Type /skills to see them all."));
        hint->setContentsMargins(12, 12, 12, 12);
        rows_->addWidget(hint);
    }
    const QFont commandFont = Fonts::system(16, QFont::DemiBold);
    const QFont detailFont = Fonts::system(12);
    // The description's first line sits on the command's baseline.
    const int baselineDrop = std::max(0, QFontMetrics(commandFont).ascent() - QFontMetrics(detailFont).ascent());
    for (const ChatSkillState& skill : skills_) {
        auto* row = new skill_view_parts::PlainRowButton(this);
        row->setObjectName(QStringLiteral("slash-command-") + skill.command);
        row->setAccessibleName(QStringLiteral("/") + skill.command);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(12, 8, 12, 8);
        line->setSpacing(8);
        QLabel* command = skill_view_parts::rowLabel(QStringLiteral("slash-command-name"), commandFont, row);
        command->setText(QStringLiteral("/") + skill.command);
        line->addWidget(command, 0, Qt::AlignTop);
        auto* details = new QVBoxLayout;
        details->setContentsMargins(0, baselineDrop, 0, 0);
        details->setSpacing(2);
        auto* description = new LineLimitedLabel(2, row);
        description->setObjectName(QStringLiteral("slash-command-description"));
        description->setFont(detailFont);
        // This label is not made by rowLabel, so it needs the attribute set here; otherwise it
        // could take the clicks meant for the row.
        description->setAttribute(Qt::WA_TransparentForMouseEvents);
        description->setFullText(skill.description);
        details->addWidget(description);
        // Only a skill that is not ready gets this label, so applyColors has to cope with rows
        // that lack it.
        if (skill.status != ChatSkillState::Status::ready) {
            QLabel* status = skill_view_parts::rowLabel(QStringLiteral("slash-command-status"), Fonts::system(11), row);
            status->setText(skill.statusLabel());
            details->addWidget(status);
        }
        line->addLayout(details, 1);
        // The copy keeps the row's skill valid on its own, whatever happens to skills_ later.
        connect(row, &QAbstractButton::clicked, this, [this, skill] {
            if (onChoose_)
                onChoose_(skill);
        });
        rows_->addWidget(row);
        buttons_.push_back(row);
    }
    // The new labels have no colours of their own until this call, so it must follow the loop that
    // fills buttons_.
    applyColors();
    // The height depends on the number of rows, so the surrounding layout is told to ask for the
    // size hint again.
    updateGeometry();
}

// Finds the labels by the object names given in rebuild; a name changed in one place only would
// leave that label uncoloured.
void SlashCommandMenu::applyColors()
{
    const QColor primary = SystemColors::label().current();
    const QColor secondary = SystemColors::secondaryLabel().current();
    const QColor tertiary = SystemColors::tertiaryLabel().current();
    if (auto* hint = findChild<QLabel*>(QStringLiteral("slash-command-empty")))
        Labels::setTextColor(*hint, secondary);
    // Both lengths limit the loop, so an index is valid in both vectors.
    for (size_t index = 0; index < buttons_.size() && index < skills_.size(); ++index) {
        QAbstractButton* row = buttons_[index];
        const bool ready = skills_[index].status == ChatSkillState::Status::ready;
        if (auto* name = row->findChild<QLabel*>(QStringLiteral("slash-command-name")))
            Labels::setTextColor(*name, ready ? primary : tertiary);
        if (auto* description = row->findChild<QLabel*>(QStringLiteral("slash-command-description")))
            Labels::setTextColor(*description, ready ? secondary : tertiary);
        if (auto* status = row->findChild<QLabel*>(QStringLiteral("slash-command-status")))
            Labels::setTextColor(*status, SystemColors::orange().current());
    }
    // The panel and its border need a repaint too, since paintEvent reads their colours from the
    // palette.
    update();
}

void SlashCommandMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The inset of half a unit keeps the one-unit border wholly inside the widget, where its outer
    // half would otherwise be cut off.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), slashMenuRadius, slashMenuRadius);
    painter.fillPath(shape, Palette::panelBackground());
    painter.setPen(QPen(Palette::border(), 1));
    painter.drawPath(shape);
}

} // namespace keldra
