/*
 * Draws the steps for handing a packet to an agent as one column that is emptied and filled again
 * whenever something changes. The constructor, setInputs, choose and copy set their piece of state
 * and then call rebuild, which makes the widgets afresh from the document, the checkout folder,
 * the packet root, the stored agent and the copied title. The agent is kept in Defaults and not in
 * the object, so another instance reads the same choice the next time it is drawn. Since a redraw
 * replaces the button or menu item that was clicked, clicks reach choose and copy through the
 * event loop.
 */
#include "packets/views/PacketHandoffStart.h"

#include "core/Defaults.h"
#include "core/PlatformWords.h"
#include "core/ShellQuoted.h"
#include "packets/PacketAgentCommands.h"
#include "packets/PacketPresentation.h"
#include "packets/editing/PacketViewParts.h"
#include "ui/CompactChoiceMenuItem.h"
#include "ui/CompactChoiceMenuLabel.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/RoundedFill.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace keldra {

PacketHandoffStart::PacketHandoffStart(PacketDocument document, std::optional<QString> checkoutFolder,
                                       std::optional<PacketRootInfo> root, bool folded, QWidget* parent)
    : QWidget(parent)
    , document_(std::move(document))
    , checkoutFolder_(std::move(checkoutFolder))
    , root_(std::move(root))
    , folded_(folded)
{
    setObjectName(QStringLiteral("packet-handoff-start"));
    // rebuild casts layout() to QVBoxLayout without a check, so this has to be the widget's layout
    // before the first call.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    rebuild();
}

// Redraws even when the inputs equal the old ones. folded_ is fixed at construction, so an owner
// that wants the other form has to make a new object.
void PacketHandoffStart::setInputs(PacketDocument document, std::optional<QString> checkoutFolder,
                                   std::optional<PacketRootInfo> root)
{
    document_ = std::move(document);
    checkoutFolder_ = std::move(checkoutFolder);
    root_ = std::move(root);
    rebuild();
}

// Reads Defaults on each call and caches nothing, so rebuild sees what choose has just stored. The
// literal has to match what packet_agent::toRaw gives for codex, or that choice would read back as
// claude.
PacketAgent PacketHandoffStart::chosenAgent()
{
    return Defaults::shared().string(agentKey) == QStringLiteral("codex") ? PacketAgent::codex : PacketAgent::claude;
}

// Stores first, because rebuild takes the agent from Defaults. The redraw replaces the agent menu,
// so a handler inside that menu must defer this call.
void PacketHandoffStart::choose(PacketAgent agent)
{
    Defaults::shared().setString(agentKey, packet_agent::toRaw(agent));
    rebuild();
}

// The title doubles as the key of the mark: makeStep shows "Copied" on the step whose title equals
// copied_, so copying the second step takes the mark off the first. A title that holds the agent's
// name stops matching once another agent is chosen.
void PacketHandoffStart::copy(const QString& title, const QString& command)
{
    QGuiApplication::clipboard()->setText(command);
    copied_ = title;
    rebuild();
    // With this as the context, the timer is dropped if the widget is destroyed within the two
    // seconds.
    QTimer::singleShot(std::chrono::seconds(2), this, [this, title] {
        // An older timer must not clear a newer mark. Copy one step at 0 s and the other at 1 s:
        // the timer firing at 2 s finds the second title and leaves it, and the one at 3 s clears
        // it.
        if (copied_ != title)
            return;
        copied_.reset();
        rebuild();
    });
}

// For display only. The commands and the --add-dir note get the full path, since a shell does not
// expand a tilde inside quotes.
QString PacketHandoffStart::tildePath(const QString& path)
{
    const QString home = QDir::homePath();
    if (path == home)
        return QStringLiteral("~");
    // The slash is part of the test so that a sibling folder is not taken for the home folder.
    // With home /Users/me, /Users/me/code becomes ~/code, while /Users/mel/code stays as it is.
    if (path.startsWith(home + u'/'))
        return u'~' + path.mid(home.size());
    return path;
}

// The order of the calls is the order on screen. The children are made anew here, so whatever must
// outlast a redraw belongs in a field or in Defaults.
void PacketHandoffStart::rebuild()
{
    auto* column = static_cast<QVBoxLayout*>(layout());
    packet_views::clear(*column);
    column->addWidget(makeHeader());
    const PacketAgent agent = chosenAgent();
    const QString name = packet_agent::displayName(agent);
    auto* menuButton = new CompactChoiceMenuLabel(QStringLiteral("terminal"), name, this);
    menuButton->setObjectName(QStringLiteral("packet-agent"));
    menuButton->setAccessibleName(tr("Agent: %1").arg(name));
    // The menu belongs to the button and its items to the menu, so they go when the button does.
    auto* menu = new QMenu(menuButton);
    // Choosing an item redraws the column this menu sits in. The zero timer lets the item's own
    // handler return first, and is dropped if the widget goes before it fires.
    for (const PacketAgent choice : {PacketAgent::claude, PacketAgent::codex})
        menu->addAction(new CompactChoiceMenuItem(packet_agent::displayName(choice), choice == agent,
                                                  [this, choice] { QTimer::singleShot(0, this, [this, choice] { choose(choice); }); },
                                                  menu));
    menuButton->setMenu(menu);
    column->addWidget(menuButton, 0, Qt::AlignLeft);

    const QString& packetName = document_.packet.name;
    // Stays empty unless the agent is codex and the packet root is known and lies outside the
    // repository. The path is shell-quoted so that one with spaces can be pasted as a single
    // argument.
    std::optional<QString> note;
    if (agent == PacketAgent::codex && root_ && !root_->inRepo)
        note = tr("Codex asks to write to the packet folder the first time it does, or start it with --add-dir %1.")
                   .arg(shellQuoted(root_->root));
    // Built without the checkout folder, which is passed only to the terminal command below; an
    // agent already running has its own working directory.
    column->addWidget(makeStep(tr("Already in %1").arg(name), packet_agent::applyCommand(agent, packetName, root_), note));
    column->addWidget(makeStep(tr("From Terminal"),
                               packet_agent::startCommand(agent, packetName, checkoutFolder_, root_), std::nullopt));
    column->addWidget(makeWhereThingsGo());
}

QWidget* PacketHandoffStart::makeHeader()
{
    auto* header = new QWidget(this);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    const std::optional<PacketHandoff> handoff = packet_document::handoff(document_);
    // Null when there is no hand-off or when it is a built one; then just the intro is drawn. The
    // pointer looks into handoff, so it must not outlive this method.
    const auto* build = handoff ? std::get_if<PacketHandoff::Build>(&handoff->value) : nullptr;
    if (build)
        column->addWidget(packet_views::label(QStringLiteral("packet-handoff-heading"), build->heading,
                                              Fonts::named(QStringLiteral("Charter-Bold"), 16), Palette::ink,
                                              header, true));
    const QString intro = document_.packet.format == QStringLiteral("openspec/1")
        ? tr("Imported from the repository's OpenSpec change. The agent builds it from these tasks and ticks them off "
             "here; the repository's copy is left as it is.")
        : tr("The agent writes the requirements and tasks against your code, sends them back here, then builds.");
    column->addWidget(packet_views::label(QStringLiteral("packet-handoff-note"), intro, Fonts::system(13),
                                          Palette::mutedInk, header, true));
    // Left out when folded, because PacketHandoffView then passes the same progress to the build
    // sessions if there are any. With done 3 and total 8 it reads "3 of 8 tasks done".
    if (build && build->progress && !folded_) {
        QLabel* progress = packet_views::label(QStringLiteral("packet-handoff-progress"),
                                               tr("%1 of %2 tasks done").arg(build->progress->done).arg(build->progress->total),
                                               Fonts::system(12, QFont::Medium), Palette::ink, header);
        progress->setContentsMargins(0, 4, 0, 0);
        column->addWidget(progress);
    }
    return header;
}

// The two steps need different titles: the title goes into the copy button's object name and is
// compared with copied_, so equal titles would both show "Copied".
QWidget* PacketHandoffStart::makeStep(const QString& title, const QString& command, const std::optional<QString>& note)
{
    auto* step = new QWidget(this);
    auto* column = new QVBoxLayout(step);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* header = new QHBoxLayout;
    header->addWidget(packet_views::label(QStringLiteral("packet-step-title"), title, Fonts::system(12, QFont::DemiBold),
                                          Palette::ink, step));
    header->addStretch(1);
    QPushButton* copyButton = PaletteWidgets::textButton(QStringLiteral("packet-copy-") + title,
                                                       copied_ == title ? tr("Copied") : tr("Copy"), Fonts::system(11),
                                                       Palette::accent, step);
    // Queued: copying draws the steps again, this button included.
    connect(copyButton, &QPushButton::clicked, this, [this, title, command] { copy(title, command); },
            Qt::QueuedConnection);
    header->addWidget(copyButton);
    column->addLayout(header);
    RoundedFill* box = packet_views::card(8, 8, step);
    QLabel* text = packet_views::label(QStringLiteral("packet-step-command"), command, packet_views::monospaced(12),
                                       Palette::ink, box, true);
    // Lets part of the command be selected by hand, where the button copies the whole of it.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->layout()->addWidget(text);
    column->addWidget(box);
    if (note)
        column->addWidget(packet_views::label(QStringLiteral("packet-step-note"), *note, Fonts::system(11),
                                              Palette::mutedInk, step, true));
    return step;
}

QWidget* PacketHandoffStart::makeWhereThingsGo()
{
    auto* block = new QWidget(this);
    block->setObjectName(QStringLiteral("packet-where"));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // Captures the local column and block by reference, so it must not be kept past this method.
    const auto line = [&](const QString& text, QFont::Weight weight = QFont::Normal) {
        column->addWidget(packet_views::label(QStringLiteral("packet-where-line"), text,
                                              Fonts::system(11, weight), Palette::mutedInk, block, true));
    };
    line(tr("Where things go"), QFont::DemiBold);
    // The most exact answer wins: a known checkout folder, else the name of the packet's
    // repository, else a general sentence.
    if (checkoutFolder_)
        line(tr("It runs in %1.").arg(tildePath(*checkoutFolder_)));
    else if (document_.packet.repo)
        line(PlatformWords::local(tr("No folder of %1 is connected on this Mac, so run it from your checkout."))
                 .arg(document_.packet.repo->identity));
    else
        line(tr("Run it from the project's checkout."));
    // Without a known root nothing is said about where the files go.
    if (root_)
        line((root_->inRepo ? tr("The packet's files are written in %1, inside your repository.")
                            : tr("The packet's files are written in %1, outside your repository."))
                 .arg(tildePath(root_->root)));
    // A recorded pull is enough by itself, and so is any of the four states below; a planned
    // packet with no pulledAt still gets the warning.
    const PacketState state = document_.packet.state;
    if (document_.packet.pulledAt || state == PacketState::planned || state == PacketState::building ||
        state == PacketState::done || state == PacketState::archived)
        line(tr("A local copy has been pulled; it is the working copy now, and edits made here may be refused when the "
                "agent pushes."));
    return block;
}

} // namespace keldra
