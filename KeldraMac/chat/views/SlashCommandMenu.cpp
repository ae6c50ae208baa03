#include "chat/views/SlashCommandMenu.h"

#include "chat/views/SkillViewParts.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/SystemColors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace keldra {

namespace {

constexpr int slashMenuMaxWidth = 420;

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
    connect(&Appearance::shared(), &Appearance::changed, this, &SlashCommandMenu::applyColors);
    rebuild();
}

void SlashCommandMenu::setSkills(std::vector<ChatSkillState> skills)
{
    if (skills == skills_)
        return;
    skills_ = std::move(skills);
    highlighted_.reset();
    rebuild();
}

void SlashCommandMenu::setHighlighted(std::optional<int> row)
{
    if (row && (*row < 0 || *row >= static_cast<int>(skills_.size())))
        row.reset();
    if (row == highlighted_)
        return;
    highlighted_ = row;
    applyColors();
}

QAbstractButton* SlashCommandMenu::rowButton(int row) const
{
    return row >= 0 && row < static_cast<int>(buttons_.size()) ? buttons_[static_cast<size_t>(row)] : nullptr;
}

void SlashCommandMenu::rebuild()
{
    skill_view_parts::clearRows(*rows_);
    buttons_.clear();
    if (skills_.empty()) {
        QLabel* hint = Labels::plainText(QStringLiteral("slash-command-empty"), Fonts::system(12), this);
        hint->setText(tr("No command matches. Type /skills to see them all."));
        hint->setContentsMargins(12, 8, 12, 8);
        rows_->addWidget(hint);
    }
    for (const ChatSkillState& skill : skills_) {
        auto* row = new QPushButton(this);
        row->setObjectName(QStringLiteral("slash-command-") + skill.command);
        row->setFlat(true);
        row->setCursor(Qt::PointingHandCursor);
        row->setAccessibleName(QStringLiteral("/") + skill.command);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(12, 8, 12, 8);
        line->setSpacing(8);
        QLabel* command = skill_view_parts::rowLabel(QStringLiteral("slash-command-name"), Fonts::system(16, QFont::DemiBold), row);
        command->setText(QStringLiteral("/") + skill.command);
        line->addWidget(command, 0, Qt::AlignTop);
        auto* details = new QVBoxLayout;
        details->setSpacing(2);
        QLabel* description = skill_view_parts::rowLabel(QStringLiteral("slash-command-description"), Fonts::system(12), row);
        description->setText(skill.description);
        description->setWordWrap(true);
        // At most two lines of the description.
        description->setMaximumHeight(QFontMetrics(description->font()).lineSpacing() * 2);
        details->addWidget(description);
        if (skill.status != ChatSkillState::Status::ready) {
            QLabel* status = skill_view_parts::rowLabel(QStringLiteral("slash-command-status"), Fonts::system(11), row);
            status->setText(skill.statusLabel());
            details->addWidget(status);
        }
        line->addLayout(details, 1);
        row->setMinimumHeight(line->sizeHint().height());
        connect(row, &QPushButton::clicked, this, [this, skill] {
            if (onChoose_)
                onChoose_(skill);
        });
        rows_->addWidget(row);
        buttons_.push_back(row);
    }
    applyColors();
    updateGeometry();
}

void SlashCommandMenu::applyColors()
{
    const QColor primary = SystemColors::label().current();
    const QColor secondary = SystemColors::secondaryLabel().current();
    const QColor tertiary = SystemColors::tertiaryLabel().current();
    if (auto* hint = findChild<QLabel*>(QStringLiteral("slash-command-empty")))
        Labels::setTextColor(*hint, secondary);
    for (size_t index = 0; index < buttons_.size() && index < skills_.size(); ++index) {
        QAbstractButton* row = buttons_[index];
        const bool ready = skills_[index].status == ChatSkillState::Status::ready;
        const bool highlighted = highlighted_ == static_cast<int>(index);
        // A style sheet here would override the labels' colours: the highlight is the row's fill.
        QPalette fill = row->palette();
        fill.setColor(QPalette::Window, Palette::highlightFill());
        row->setPalette(fill);
        row->setAutoFillBackground(highlighted);
        if (auto* name = row->findChild<QLabel*>(QStringLiteral("slash-command-name")))
            Labels::setTextColor(*name, ready ? primary : tertiary);
        if (auto* description = row->findChild<QLabel*>(QStringLiteral("slash-command-description")))
            Labels::setTextColor(*description, ready ? secondary : tertiary);
        if (auto* status = row->findChild<QLabel*>(QStringLiteral("slash-command-status")))
            Labels::setTextColor(*status, SystemColors::orange().current());
    }
    update();
}

void SlashCommandMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(shape, Palette::cardBackground());
    painter.setPen(QPen(Palette::cardBorder(), 1));
    painter.drawPath(shape);
}

} // namespace keldra
