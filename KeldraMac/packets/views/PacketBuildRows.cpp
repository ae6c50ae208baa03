/*
 * Shows a packet's build sessions as an optional status line above a column of cards. The
 * constructor stores the sessions and starts a repeating timer; it and the timer both go through
 * redraw, which deletes the old rows and builds new ones from the stored sessions and the current
 * time. Only the time changes between redraws.
 */
#include "packets/views/PacketBuildRows.h"

#include "core/Clock.h"
#include "packets/PacketAgentCommands.h"
#include "packets/editing/PacketViewParts.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/RoundedFill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

namespace keldra {

namespace {

constexpr int buildRowsRedrawMs = 60 * 1000;

QWidget* buildDot(bool active, QWidget* parent)
{
    // Radius 4 is half of the 8 pixel side, which makes the square a circle.
    auto* dot = new RoundedFill(4, active ? &Palette::successGreen : &Palette::faintInk, parent);
    dot->setFixedSize(8, 8);
    return dot;
}

} // namespace

// The clock is kept by reference and read on every redraw, so it must outlive this widget.
PacketBuildRows::PacketBuildRows(std::vector<PacketBuildSession> sessions, const Clock& clock, QWidget* parent)
    : QWidget(parent)
    , sessions_(std::move(sessions))
    , clock_(clock)
{
    setObjectName(QStringLiteral("packet-build-rows"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(8);
    // As a child of this widget the timer ends with it, so no tick reaches a deleted view.
    auto* tick = new QTimer(this);
    tick->setInterval(buildRowsRedrawMs);
    connect(tick, &QTimer::timeout, this, &PacketBuildRows::redraw);
    tick->start();
    redraw();
}

void PacketBuildRows::redraw()
{
    packet_views::clear(*layout_);
    // Read once, so the status text and the dot's colour are judged at the same moment even if a
    // limit passes in between.
    const Timestamp now = clock_.now();
    if (const std::optional<QString> status = buildStatusLine(sessions_, now)) {
        // A bare layout without a widget of its own: the dot and label are children of this view,
        // and clear finds them by walking into the nested layout.
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        line->addWidget(buildDot(isBuildActive(sessions_, now), this));
        line->addWidget(packet_views::label(QStringLiteral("packet-build-status"), *status,
                                            Fonts::system(14, QFont::DemiBold), Palette::bodyInk, this),
                        1);
        layout_->addLayout(line);
    }
    for (const PacketBuildSession& session : sessions_)
        layout_->addWidget(makeCard(session));
}

QWidget* PacketBuildRows::makeCard(const PacketBuildSession& session)
{
    RoundedFill* card = packet_views::card(10, 12, this);
    card->setObjectName(QStringLiteral("packet-build-session"));
    // The cast is unchecked and relies on packet_views::card installing a QVBoxLayout.
    auto* column = static_cast<QVBoxLayout*>(card->layout());
    column->addWidget(packet_views::label(QStringLiteral("packet-build-branch"), session.branch.value_or(tr("No branch reported")),
                                          packet_views::monospaced(13), Palette::bodyInk, card));
    auto* links = new QHBoxLayout;
    links->setSpacing(12);
    const QFont linkFont = Fonts::system(13, QFont::Medium);
    if (session.prUrl && packet_views::isWebLink(*session.prUrl))
        links->addWidget(packet_views::linkButton(
            QStringLiteral("packet-build-pr"),
            tr("Pull request %1").arg(packet_build_session::pullRequestLabel(session).value_or(QString())),
            QUrl(*session.prUrl), linkFont, card));
    // The session link wins over the label. A session whose address is missing or fails the web
    // test falls through to its label, and with neither the row holds at most the pull request.
    if (session.sessionUrl && packet_views::isWebLink(*session.sessionUrl)) {
        links->addWidget(packet_views::linkButton(QStringLiteral("packet-build-open"),
                                                  packet_build_session::openLabel(session).value_or(tr("Open session")),
                                                  QUrl(*session.sessionUrl), linkFont, card));
    } else if (session.sessionLabel) {
        QLabel* label = packet_views::label(QStringLiteral("packet-build-label"), *session.sessionLabel,
                                            packet_views::monospaced(12), Palette::secondaryText, card);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        links->addWidget(label);
    }
    // The stretch takes the spare width, so the links stay together on the left.
    links->addStretch(1);
    column->addLayout(links);
    return card;
}

} // namespace keldra
