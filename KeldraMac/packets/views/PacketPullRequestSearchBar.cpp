/*
 * Runs one pull-request search at a time and shows how it stands with two buttons, a spinner and a
 * message. A click goes to start, which sets running_ and detaches the search; finish clears it
 * again, stores the message and decides whether the second button is offered. Both then call
 * showState, which works out the visible parts from running_, message_ and offersCodex_, so those
 * are set before it.
 */
#include "packets/views/PacketPullRequestSearchBar.h"

#include "core/Detached.h"
#include "packets/editing/PacketViewParts.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/ProgressSpinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldra {

PacketPullRequestSearchBar::PacketPullRequestSearchBar(Search search, QWidget* parent)
    : QWidget(parent), search_(std::move(search))
{
    setObjectName(QStringLiteral("packet-pr-search"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 2, 0, 0);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    // Made without text, as is the button below; showState gives both their wording at the end of
    // the constructor.
    find_ = PaletteWidgets::textButton(QStringLiteral("packet-pr-find"), QString(), Fonts::system(12), Palette::accent, this);
    suggest_ = PaletteWidgets::textButton(QStringLiteral("packet-pr-suggest"), QString(), Fonts::system(12),
                                        Palette::accent, this);
    connect(find_, &QPushButton::clicked, this, [this] { start(PacketPullRequestSearch::find); });
    connect(suggest_, &QPushButton::clicked, this, [this] { start(PacketPullRequestSearch::suggest); });
    spinner_ = PaletteWidgets::spinner(Palette::mutedInk, 12, this);
    row->addWidget(find_);
    row->addWidget(suggest_);
    row->addWidget(spinner_);
    row->addStretch(1);
    column->addLayout(row);
    messageLabel_ = packet_views::label(QStringLiteral("packet-pr-search-message"), QString(), Fonts::system(11),
                                        Palette::mutedInk, this, true);
    column->addWidget(messageLabel_);
    showState();
}

void PacketPullRequestSearchBar::start(PacketPullRequestSearch mode)
{
    // The buttons are disabled during a search, but start is public, so the rule is kept here too.
    if (running_)
        return;
    // Set before the task is detached, so a second start is turned away from this moment on.
    running_ = mode;
    message_.reset();
    showState();
    detach(
        this,
        [this, mode](Bound bound) -> QCoro::Task<void> {
            // Awaited through bound, which ties the wait to this bar, since finish writes to its
            // members.
            const PacketPullRequestSearchResult result = co_await bound(search_(mode));
            finish(mode, result);
        },
        QStringLiteral("pull-request search"));
}

void PacketPullRequestSearchBar::finish(PacketPullRequestSearch mode, const PacketPullRequestSearchResult& result)
{
    running_.reset();
    message_ = message(mode, result);
    // Only a find that ran to Done changes the offer: 0 added turns it on, 2 added turns it off. A
    // failed find or a suggest leaves it as it was.
    if (mode == PacketPullRequestSearch::find && std::holds_alternative<PacketPullRequestSearchOutcome::Done>(result.outcome.value))
        offersCodex_ = result.added == 0;
    showState();
}

// A failure's own text comes before the mode. Otherwise the count chooses: a find with 0 says
// nothing new was found, with 1 "Linked 1 by its branch or commit.", with 3 "Linked 3 by their
// branch or commit."
QString PacketPullRequestSearchBar::message(PacketPullRequestSearch mode, const PacketPullRequestSearchResult& result)
{
    if (const auto* failed = std::get_if<PacketPullRequestSearchOutcome::Failed>(&result.outcome.value))
        return failed->message;
    if (mode == PacketPullRequestSearch::suggest)
        return result.added == 0 ? tr("Codex found nothing that clearly matches.")
                                 : tr("Codex suggested %1. Confirm the right ones.").arg(result.added);
    if (result.added == 0)
        return tr("No new pull request found by its branches or commit.");
    return result.added == 1 ? tr("Linked 1 by its branch or commit.")
                             : tr("Linked %1 by their branch or commit.").arg(result.added);
}

void PacketPullRequestSearchBar::showState()
{
    // An empty optional equals no mode, so both flags are false when nothing runs. Only the button
    // of the running search changes its words, though both are disabled.
    const bool finding = running_ == PacketPullRequestSearch::find;
    const bool asking = running_ == PacketPullRequestSearch::suggest;
    find_->setText(finding ? tr("Finding…") : tr("Find pull requests"));
    find_->setAccessibleName(find_->text());
    suggest_->setText(asking ? tr("Asking Codex…") : tr("Look harder with Codex"));
    suggest_->setAccessibleName(suggest_->text());
    find_->setEnabled(!running_);
    suggest_->setEnabled(!running_);
    suggest_->setVisible(offersCodex_);
    spinner_->setVisible(running_.has_value());
    messageLabel_->setText(message_.value_or(QString()));
    messageLabel_->setAccessibleName(messageLabel_->text());
    // Hidden and not just blank, so the layout keeps no room for it.
    messageLabel_->setVisible(message_.has_value());
}

} // namespace keldra
