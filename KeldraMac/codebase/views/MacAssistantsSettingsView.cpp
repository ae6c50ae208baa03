/*
 * Shows a row of five assistant chips and, under it, two cards made for the chosen one. The stored
 * setting is the only record of the choice: a chip's toggle goes to choose, which writes it, and
 * showChoice reads it back, restyles the chips and replaces the cards. showChoice also runs once
 * at construction and again whenever the appearance changes.
 */
#include "codebase/views/MacAssistantsSettingsView.h"

#include "codebase/AssistantGuide.h"
#include "codebase/views/AssistantGuideView.h"
#include "codebase/views/AssistantValueRow.h"
#include "core/Defaults.h"
#include "core/ServerEnvironment.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/MacSettingsCard.h"
#include "ui/MacSettingsPage.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace keldra {

namespace {

constexpr int chevronSize = 9;

// The order here is the order on screen. The chip for other agents is added apart from these, at
// the far end of the row.
constexpr AssistantHost mainHosts[] = {AssistantHost::claude, AssistantHost::claudeCode, AssistantHost::chatgpt,
                                       AssistantHost::codex};

QString chipHint(AssistantHost host)
{
    if (host == AssistantHost::other)
        return QObject::tr("Shows help for other agents");
    return QObject::tr("Shows how to use Keldra in %1").arg(assistant_host::title(host));
}

// Colours are written into the style sheet and the icon as fixed values, so a change of appearance
// needs this run again for each chip.
void styleChip(QPushButton& chip, AssistantHost host, bool chosen)
{
    QFont font = Fonts::system(host == AssistantHost::other ? 12 : 13, chosen ? QFont::DemiBold : QFont::Normal);
    chip.setFont(font);
    // Without this, setChecked would emit toggled and call choose. On a move from Claude to Codex,
    // unchecking the Claude chip would store Claude again over the new choice.
    const QSignalBlocker quiet(chip);
    chip.setChecked(chosen);
    const QString fill = chosen ? Palette::mutedSurface().name() : QStringLiteral("transparent");
    // A chosen chip has 0 + 8 px above its title and 0 + 12 px beside it; the others have 1 + 7
    // and 1 + 11, the same totals.
    const QString border = chosen ? QStringLiteral("none") : QStringLiteral("1px solid ") + Palette::border().name();
    // The border lies over the padding's edge rather than around it: every chip keeps its size.
    const QString padding = chosen ? QStringLiteral("8px 12px") : QStringLiteral("7px 11px");
    chip.setStyleSheet(QStringLiteral("QPushButton { background: %1; border: %2; border-radius: 8px; padding: %3;"
                                      " color: %4; }")
                           .arg(fill, border, padding, Palette::label().name()));
    if (host == AssistantHost::other) {
        const QString chevron = chosen ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right");
        // Drawn for the screen's pixel density, so that the small chevron stays sharp on a
        // high-density display.
        const qreal ratio = chip.devicePixelRatioF();
        chip.setIcon(QIcon(Symbols::pixmap(chevron, QRectF(0, 0, chevronSize, chevronSize), Symbols::Weight::semibold,
                                           Palette::label(), ratio)));
        // In its own size: the style's default icon box would make this chip the tallest.
        chip.setIconSize(QSize(chevronSize, chevronSize));
    }
}

} // namespace

MacAssistantsSettingsView::MacAssistantsSettingsView(std::optional<QString> toolPath, QWidget* parent)
    : QWidget(parent)
    , toolPath_(std::move(toolPath))
{
    setObjectName(QStringLiteral("assistants-page"));
    auto* content = new QWidget;
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(16);
    auto* chooser = new QHBoxLayout;
    chooser->setSpacing(8);
    for (const AssistantHost host : mainHosts)
        chooser->addWidget(addChip(host, content));
    // The stretch takes up the spare width and pushes the last chip to the right edge; the spacing
    // keeps a gap when no width is spare.
    chooser->addStretch(1);
    chooser->addSpacing(8);
    chooser->addWidget(addChip(AssistantHost::other, content));
    column_->addLayout(chooser);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new MacSettingsPage(tr("AI assistants"), content, this));
    showChoice();
    connect(&Appearance::shared(), &Appearance::changed, this, &MacAssistantsSettingsView::showChoice);
}

// Reads the setting on each call and keeps no copy, so showChoice follows whatever was stored
// last.
AssistantHost MacAssistantsSettingsView::stored()
{
    const std::optional<QString> raw = Defaults::shared().string(QLatin1String(hostKey));
    return assistant_host::fromRaw(raw.value_or(QString())).value_or(AssistantHost::claude);
}

// The order matters: showChoice takes the choice from the setting, not from an argument, and would
// draw the old one if it ran first.
void MacAssistantsSettingsView::choose(AssistantHost host)
{
    Defaults::shared().setString(QLatin1String(hostKey), assistant_host::toRaw(host));
    showChoice();
}

QPushButton* MacAssistantsSettingsView::addChip(AssistantHost host, QWidget* parent)
{
    auto* chip = new QPushButton(assistant_host::title(host), parent);
    chip->setObjectName(QStringLiteral("assistant-host-") + assistant_host::toRaw(host));
    chip->setAccessibleName(assistant_host::title(host));
    chip->setAccessibleDescription(chipHint(host));
    chip->setCheckable(true);
    chip->setAutoDefault(false);
    chip->setCursor(Qt::PointingHandCursor);
    // The chevron follows the title.
    if (host == AssistantHost::other)
        chip->setLayoutDirection(Qt::RightToLeft);
    // Every toggle, by a click or an assistive tool, chooses the chip's assistant: one on the chosen
    // chip stores the same choice again and checks it back.
    connect(chip, &QPushButton::toggled, this, [this, host] { choose(host); });
    // The list only refers to the buttons; their parent widget owns them. showChoice goes through
    // it to restyle every chip.
    chips_.push_back({host, chip});
    return chip;
}

// The guide is made again for the backend in use each time, never kept.
void MacAssistantsSettingsView::showChoice()
{
    const AssistantHost chosen = stored();
    for (const Chip& chip : chips_)
        styleChip(*chip.button, chip.host, chip.host == chosen);
    // The old cards are deleted once control returns to the event loop. cards_ points at the new
    // ones from the next statement on, so nothing here touches the old ones again.
    if (cards_)
        cards_->deleteLater();
    cards_ = new QWidget(column_->parentWidget());
    auto* cards = new QVBoxLayout(cards_);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(16);
    const QString title = assistant_host::title(chosen);
    const AssistantGuide guide = AssistantGuide::make(chosen, server_environment::currentBaseURL().toString());
    auto* use = new MacSettingsCard(tr("USE KELDRA IN ") + title.toUpper(), cards_);
    use->setObjectName(QStringLiteral("assistant-guide-card"));
    use->content().addWidget(new AssistantGuideView(guide, toolPath_, use));
    cards->addWidget(use);
    auto* tryIt = new MacSettingsCard(tr("TRY IT"), cards_);
    tryIt->setObjectName(QStringLiteral("assistant-try-card"));
    tryIt->content().setSpacing(8);
    tryIt->content().addWidget(PaletteWidgets::paragraph(QStringLiteral("assistant-try-line"),
                                                         tr("Start a new chat in %1 and try:").arg(title),
                                                         Fonts::system(12), &Palette::label, tryIt));
    const QString prompt = tr("What did we decide about pricing in my recent meetings?");
    // The row gets the question twice: in curly quotes first, then bare.
    tryIt->content().addWidget(new AssistantValueRow(u'\u201C' + prompt + u'\u201D', prompt, tr("test prompt"), false, tryIt));
    cards->addWidget(tryIt);
    column_->addWidget(cards_);
}

} // namespace keldra
