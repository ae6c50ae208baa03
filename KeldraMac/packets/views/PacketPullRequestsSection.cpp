/*
 * Lists a packet's linked pull requests as cards and, given an edit function, lets the user add,
 * confirm or remove one. Typing, a new list, the timer and an edit's start and end all lead to
 * rebuild, which makes the rows anew but only updates the form, so a half-typed link survives. An
 * edit sets busy_, goes through run to the edit function and ends in finishEdit. The list is not
 * altered by the edit itself; it changes when setPullRequests brings a new one.
 */
#include "packets/views/PacketPullRequestsSection.h"

#include "core/Clock.h"
#include "core/Detached.h"
#include "packets/PacketAgentCommands.h"
#include "packets/editing/PacketViewParts.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/LineLimitedLabel.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/RoundedFill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QUrl>


namespace keldra {

namespace {

// One minute. The badge's words depend on the current time, so they can go stale with no new data.
constexpr int sectionRedrawMs = 60 * 1000;

// The state's words on a capsule of the state's colour at 12 %.
QWidget* stateBadge(const PacketPullRequest& pullRequest, Timestamp now, QWidget* parent)
{
    const QColor colour = pullRequestStateColor(pullRequest.state);
    const QString text = packet_pull_request::statusText(pullRequest, now);
    auto* badge = new QLabel(text, parent);
    badge->setObjectName(QStringLiteral("packet-pr-state"));
    badge->setTextFormat(Qt::PlainText);
    badge->setAccessibleName(text);
    badge->setFont(Fonts::system(11, QFont::DemiBold));
    Labels::setTextColor(*badge, colour);
    // The fill returns the colour picked above for as long as the badge lives; a change of
    // appearance is met by making the rows again.
    RoundedFill* capsule = packet_views::capsule(badge, [colour] { return colour; }, 2, parent);
    capsule->setObjectName(QStringLiteral("packet-pr-state-capsule"));
    return capsule;
}

} // namespace

// The match is exact and case-sensitive; any other state gets the secondary text colour.
QColor pullRequestStateColor(const QString& state)
{
    if (state == u"open")
        return Palette::successGreen();
    if (state == u"merged")
        return Palette::purple();
    if (state == u"closed")
        return Palette::red();
    return Palette::secondaryText();
}

// The clock is kept by reference and must outlive the section. The accessory may be null;
// otherwise it goes last in the layout, which makes it a child of this widget.
PacketPullRequestsSection::PacketPullRequestsSection(std::vector<PacketPullRequest> pullRequests, Edit edit,
                                                     QWidget* accessory, const Clock& clock, QWidget* parent)
    : QWidget(parent)
    , pullRequests_(std::move(pullRequests))
    , edit_(std::move(edit))
    , clock_(clock)
{
    setObjectName(QStringLiteral("packet-pull-requests"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->addWidget(packet_views::label(QStringLiteral("packet-pr-title"), tr("Pull requests"),
                                          Fonts::system(13, QFont::DemiBold), Palette::bodyInk, this));
    header->addStretch(1);
    // Without an edit function there is no button, which is why rebuild tests addButton_ before
    // using it.
    if (edit_) {
        addButton_ = PaletteWidgets::textButton(QStringLiteral("packet-pr-add"), tr("Add"), Fonts::system(12, QFont::Medium),
                                              Palette::accent, this);
        connect(addButton_, &QPushButton::clicked, this, &PacketPullRequestsSection::toggleAdding);
        header->addWidget(addButton_);
    }
    layout->addLayout(header);

    empty_ = packet_views::label(QStringLiteral("packet-pr-empty"), tr("No pull requests linked yet."), Fonts::system(12),
                                 Palette::secondaryText, this);
    layout->addWidget(empty_);
    // The rows have a layout of their own, so rebuild can clear it without touching the header or
    // the form.
    rows_ = new QVBoxLayout;
    rows_->setSpacing(8);
    layout->addLayout(rows_);

    // Made even when the list is read-only, because rebuild uses the form and its fields without a
    // check; adding_ decides whether it shows.
    addForm_ = new QWidget(this);
    auto* form = new QHBoxLayout(addForm_);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(8);
    urlField_ = new QLineEdit(addForm_);
    urlField_->setObjectName(QStringLiteral("packet-pr-url"));
    urlField_->setAccessibleName(tr("Pull request link"));
    urlField_->setPlaceholderText(QStringLiteral("https://github.com/owner/repo/pull/42"));
    urlField_->setFont(packet_views::monospaced(12));
    form->addWidget(urlField_, 1);
    linkButton_ = new QPushButton(tr("Link"), addForm_);
    linkButton_->setObjectName(QStringLiteral("packet-pr-link"));
    linkButton_->setAccessibleName(tr("Link"));
    form->addWidget(linkButton_);
    connect(urlField_, &QLineEdit::returnPressed, this, &PacketPullRequestsSection::submit);
    connect(linkButton_, &QPushButton::clicked, this, &PacketPullRequestsSection::submit);
    // Runs at each keystroke so that the Link button follows whether there is any text.
    connect(urlField_, &QLineEdit::textChanged, this, &PacketPullRequestsSection::rebuild);
    layout->addWidget(addForm_);

    problemText_ = packet_views::label(QStringLiteral("packet-pr-problem"), QString(), Fonts::system(12), Palette::red,
                                       this, true);
    layout->addWidget(problemText_);
    if (accessory)
        layout->addWidget(accessory);

    tick_ = new QTimer(this);
    tick_->setInterval(sectionRedrawMs);
    connect(tick_, &QTimer::timeout, this, &PacketPullRequestsSection::rebuild);
    tick_->start();
    connect(&Appearance::shared(), &Appearance::changed, this, &PacketPullRequestsSection::rebuild);
    rebuild();
}

// Leaves the form, a running edit and the problem text alone, so a list that arrives during an
// edit does not end it.
void PacketPullRequestsSection::setPullRequests(std::vector<PacketPullRequest> pullRequests)
{
    pullRequests_ = std::move(pullRequests);
    rebuild();
}

void PacketPullRequestsSection::toggleAdding()
{
    adding_ = !adding_;
    // Emptied on opening and on closing. If there was text, textChanged has already caused a
    // rebuild; the call below covers a field that was empty.
    urlField_->clear();
    rebuild();
    // Comes after rebuild, which has made the form visible by then.
    if (adding_)
        urlField_->setFocus();
}

void PacketPullRequestsSection::submit()
{
    // Return while an edit runs would send the same link twice.
    if (!edit_ || busy_)
        return;
    // Trimmed as in rebuild, so spaces alone neither enable the button nor get sent by Return.
    const QString link = urlField_->text().trimmed();
    if (link.isEmpty())
        return;
    // Set before run, which redraws at once with the buttons disabled and the old problem gone.
    busy_ = link;
    problem_.reset();
    // The form closes and empties only on success; after a failure the link stays there to be
    // corrected.
    run(PacketPullRequestAction::add, link, [this] {
        adding_ = false;
        urlField_->clear();
    });
}

// Callers set busy_ and clear problem_ first; this only draws that state. The link and the
// follow-up are taken by value because the task goes on after this method has returned.
void PacketPullRequestsSection::run(PacketPullRequestAction action, QString url, std::function<void()> then)
{
    if (!edit_)
        return;
    rebuild();
    detach(
        this,
        [this, action, url = std::move(url), then = std::move(then)](Bound bound) -> QCoro::Task<void> {
            // The answer is a problem to show; no value means the edit succeeded.
            const std::optional<QString> message = co_await bound(edit_(action, url));
            finishEdit(message, then);
        },
        QStringLiteral("PacketPullRequestsSection"));
}

void PacketPullRequestsSection::finishEdit(const std::optional<QString>& message, const std::function<void()>& then)
{
    // busy_ and problem_ are settled before the follow-up runs, because clearing the field there
    // can already cause a rebuild.
    busy_.reset();
    problem_ = message;
    // Confirm and remove pass an empty function, and calling one of those would throw.
    if (!message && then)
        then();
    rebuild();
}

// Also runs while the user types and on each tick, so it must not touch the field's text or focus.
void PacketPullRequestsSection::rebuild()
{
    if (addButton_) {
        addButton_->setText(adding_ ? tr("Cancel") : tr("Add"));
        addButton_->setAccessibleName(addButton_->text());
    }
    // The hint gives way while the form is open, even if the list is still empty.
    empty_->setVisible(pullRequests_.empty() && !adding_);
    packet_views::clear(*rows_);
    for (const PacketPullRequest& pullRequest : pullRequests_)
        rows_->addWidget(makeRow(pullRequest));
    addForm_->setVisible(adding_);
    linkButton_->setEnabled(!busy_ && !urlField_->text().trimmed().isEmpty());
    problemText_->setText(problem_.value_or(QString()));
    problemText_->setAccessibleName(problemText_->text());
    problemText_->setVisible(problem_.has_value());
}

// Makes one card: the number, title and state on the first line, the provenance and actions below,
// then the reason for a suggestion.
QWidget* PacketPullRequestsSection::makeRow(const PacketPullRequest& pullRequest)
{
    RoundedFill* row = packet_views::card(8, 8, this);
    row->setObjectName(QStringLiteral("packet-pr-row-%1").arg(pullRequest.number));
    // A dashed outline in a faint accent sets a request still to be confirmed apart from the
    // linked ones.
    if (!pullRequest.confirmed) {
        row->setStroke([] {
            QColor colour = Palette::accent();
            colour.setAlphaF(0.4);
            return colour;
        });
        row->setDash(4);
    }
    // Relies on packet_views::card giving its box a vertical layout; the cast is not checked.
    auto* column = static_cast<QVBoxLayout*>(row->layout());
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    // The number is shown only as a link, so a request whose address is not a web link starts with
    // its title.
    if (packet_views::isWebLink(pullRequest.url))
        line->addWidget(packet_views::linkButton(QStringLiteral("packet-pr-link-%1").arg(pullRequest.number),
                                                 QStringLiteral("#%1").arg(pullRequest.number), QUrl(pullRequest.url),
                                                 packet_views::monospaced(13, QFont::DemiBold), row));
    // One line, cut with an ellipsis at the end.
    auto* title = new LineLimitedLabel(1, row);
    title->setObjectName(QStringLiteral("packet-pr-title-text"));
    title->setFont(Fonts::system(13));
    title->setFullText(pullRequest.title.value_or(tr("Untitled")));
    title->setAccessibleName(title->fullText());
    PaletteWidgets::followTextColour(*title, Palette::bodyInk);
    line->addWidget(title, 1);
    line->addSpacing(8);
    line->addWidget(stateBadge(pullRequest, clock_.now(), row));
    column->addLayout(line);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addWidget(packet_views::label(QStringLiteral("packet-pr-provenance"),
                                           packet_pull_request::provenance(pullRequest), Fonts::system(11),
                                           Palette::secondaryText, row));
    actions->addStretch(1);
    if (edit_) {
        // A copy, since the click handler outlives this call and pullRequest refers into a list
        // that setPullRequests replaces.
        const QString url = pullRequest.url;
        // Captures by reference, so it is used only within this block. The name is a prefix:
        // "packet-pr-remove-" with number 42 gives "packet-pr-remove-42".
        const auto addAction = [&](const QString& name, const QString& title, PacketPullRequestAction action) {
            QPushButton* button = PaletteWidgets::textButton(QStringLiteral("%1%2").arg(name).arg(pullRequest.number), title,
                                                           Fonts::system(11, QFont::Medium), Palette::accent, row);
            // One edit at a time for the whole section: while it runs, the buttons of the other
            // rows are disabled as well.
            button->setEnabled(!busy_);
            // Queued: the rows, this button among them, are rebuilt as the edit starts.
            connect(
                button, &QPushButton::clicked, this,
                [this, url, action] {
                    busy_ = url;
                    problem_.reset();
                    run(action, url, {});
                },
                Qt::QueuedConnection);
            actions->addWidget(button);
        };
        // A confirmed request offers only Remove.
        if (!pullRequest.confirmed)
            addAction(QStringLiteral("packet-pr-confirm-"), tr("Confirm"), PacketPullRequestAction::confirm);
        addAction(QStringLiteral("packet-pr-remove-"), tr("Remove"), PacketPullRequestAction::remove);
    }
    column->addLayout(actions);
    // The reason helps to decide on a suggestion, so it is not shown after confirmation even if
    // the request still carries one.
    if (!pullRequest.confirmed && pullRequest.reason)
        column->addWidget(packet_views::label(QStringLiteral("packet-pr-reason"), *pullRequest.reason, Fonts::system(12),
                                              Palette::secondaryText, row, true));
    return row;
}

} // namespace keldra
