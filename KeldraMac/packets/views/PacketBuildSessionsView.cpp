/*
 * Shows a packet's build sessions as a status line above a four-column table, with a button that
 * copies a session's label. New inputs, the minute timer and a copy all change or keep the stored
 * state and then call redraw, which discards the child widgets and builds them again. Anything
 * that must survive a redraw, such as which label was copied, therefore lives in a member and not
 * in a widget.
 */
#include "packets/views/PacketBuildSessionsView.h"

#include "core/Clock.h"
#include "packets/PacketAgentCommands.h"
#include "packets/editing/PacketViewParts.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/RoundedFill.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace keldra {

namespace {

const QString emDash = QStringLiteral("\u2014");
constexpr int folderWidth = 260;

QLabel* dash(QWidget* parent)
{
    return packet_views::label(QStringLiteral("packet-build-none"), emDash, Fonts::system(12), Palette::faintInk,
                               parent);
}

// A missing value becomes an em dash in the same font as the other cells, and it can be selected
// like them.
QLabel* monospacedCell(const char* name, const std::optional<QString>& text, QWidget* parent)
{
    QLabel* cell = packet_views::label(QString::fromLatin1(name), text.value_or(emDash), packet_views::monospaced(12),
                                       Palette::ink, parent);
    cell->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return cell;
}

} // namespace

PacketBuildSessionsView::PacketBuildSessionsView(std::vector<PacketBuildSession> sessions,
                                                 std::optional<PacketProgress> progress, const Clock& clock,
                                                 QWidget* parent)
    : QWidget(parent), sessions_(std::move(sessions)), progress_(progress), clock_(clock)
{
    setObjectName(QStringLiteral("packet-build-sessions-view"));
    // The layout must exist before the first redraw at the end of the constructor, since redraw
    // clears it and adds to it.
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(12);
    auto* tick = new QTimer(this);
    tick->setInterval(std::chrono::minutes(1));
    connect(tick, &QTimer::timeout, this, &PacketBuildSessionsView::redraw);
    tick->start();
    redraw();
}

// The id of the copied session is left alone, so its button still reads Copied after a refresh
// that brings the same session again.
void PacketBuildSessionsView::setInputs(std::vector<PacketBuildSession> sessions, std::optional<PacketProgress> progress)
{
    sessions_ = std::move(sessions);
    progress_ = progress;
    redraw();
}

// The order of the calls is the order on screen, as each part is appended to the emptied column.
void PacketBuildSessionsView::redraw()
{
    packet_views::clear(*layout_);
    addStatus();
    addTable();
}

void PacketBuildSessionsView::addStatus()
{
    const Timestamp now = clock_.now();
    const std::optional<QString> status = buildStatusLine(sessions_, now);
    // Without a status the progress is not shown either, because it is only a tail of this line.
    if (!status)
        return;
    auto* line = new QWidget(this);
    line->setObjectName(QStringLiteral("packet-build-status"));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* dot = new RoundedFill(4, isBuildActive(sessions_, now) ? &Palette::successGreen : &Palette::faintInk, line);
    dot->setFixedSize(8, 8);
    row->addWidget(dot);
    row->addWidget(packet_views::label(QStringLiteral("packet-build-status-text"), *status,
                                       Fonts::system(13, QFont::DemiBold), Palette::ink, line));
    // Gathers what the line shows in pieces, so that a screen reader can get it as one name. With
    // 3 of 5 tasks done, the status is followed by "· 3 of 5 tasks done".
    QString spoken = *status;
    if (progress_) {
        const QString tasks = tr("· %1 of %2 tasks done").arg(progress_->done).arg(progress_->total);
        row->addWidget(packet_views::label(QStringLiteral("packet-build-progress"), tasks, Fonts::system(12),
                                           Palette::mutedInk, line));
        spoken += QLatin1Char(' ') + tasks;
    }
    row->addStretch(1);
    line->setAccessibleName(spoken);
    layout_->addWidget(line);
}

// Grid row 0 holds the headers, row 1 the divider and the sessions start at row 2, so the session
// at index 0 lands in row 2 and index 3 in row 5. With no sessions the headers and divider still
// appear.
void PacketBuildSessionsView::addTable()
{
    // The grid sits on a widget of its own because packet_views::clear walks only into box
    // layouts; deleting this widget takes all the cells with it.
    auto* table = new QWidget(this);
    table->setObjectName(QStringLiteral("packet-build-sessions"));
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(8);
    const QStringList headers{tr("Folder"), tr("Branch"), tr("Pull request"), tr("Session")};
    for (int column = 0; column < headers.size(); ++column)
        grid->addWidget(packet_views::label(QStringLiteral("packet-build-header"), headers[column],
                                            Fonts::system(11, QFont::DemiBold), Palette::mutedInk, table),
                        0, column, Qt::AlignLeft);
    // Spans one row and as many columns as there are headers, so a new header widens it too.
    grid->addWidget(PaletteWidgets::divider(Palette::cardBorder, table), 1, 0, 1, int(headers.size()));
    for (std::size_t i = 0; i < sessions_.size(); ++i)
        addRow(*grid, int(i) + 2, sessions_[i]);
    // The session column, index 3, takes the spare width; the other columns stay as wide as their
    // content.
    grid->setColumnStretch(3, 1);
    layout_->addWidget(table);
}

void PacketBuildSessionsView::addRow(QGridLayout& grid, int row, const PacketBuildSession& session)
{
    // The grid is installed on the table widget, so this is the table, and the cells become its
    // children.
    QWidget* table = grid.parentWidget();
    QLabel* folder = monospacedCell("packet-build-folder", session.folder, table);
    if (session.folder) {
        // Folders share their start; the end tells sessions apart, so a long one loses its start.
        folder->setText(QFontMetrics(folder->font()).elidedText(*session.folder, Qt::ElideLeft, folderWidth));
        // The cell may show only the end of the path, so the tool tip and the accessible name
        // carry all of it.
        folder->setToolTip(*session.folder);
        folder->setAccessibleName(*session.folder);
    }
    // The same limit the text was shortened to, so the column cannot grow past it.
    folder->setMaximumWidth(folderWidth);
    grid.addWidget(folder, row, 0, Qt::AlignLeft);
    grid.addWidget(monospacedCell("packet-build-branch", session.branch, table), row, 1, Qt::AlignLeft);
    // Only web addresses become links; anything else the backend sent reads as missing.
    if (session.prUrl && packet_views::isWebLink(*session.prUrl))
        grid.addWidget(packet_views::linkButton(QStringLiteral("packet-build-pr"),
                                                packet_build_session::pullRequestLabel(session).value_or(*session.prUrl),
                                                QUrl(*session.prUrl), Fonts::system(12), table),
                       row, 2, Qt::AlignLeft);
    else
        grid.addWidget(dash(table), row, 2, Qt::AlignLeft);
    grid.addWidget(sessionCell(session, table), row, 3, Qt::AlignLeft);
}

// Picks the first that applies: a link for a web address, a dash when there is no label, else the
// label with its copy button. An address that fails the web test is treated as if it were missing.
QWidget* PacketBuildSessionsView::sessionCell(const PacketBuildSession& session, QWidget* parent)
{
    if (session.sessionUrl && packet_views::isWebLink(*session.sessionUrl))
        return packet_views::linkButton(QStringLiteral("packet-build-open"),
                                        packet_build_session::openLabel(session).value_or(QString()),
                                        QUrl(*session.sessionUrl), Fonts::system(12), parent);
    if (!session.sessionLabel)
        return dash(parent);
    auto* cell = new QWidget(parent);
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    QLabel* label = monospacedCell("packet-build-label", session.sessionLabel, cell);
    // One pixel smaller than the 12 that monospacedCell sets for the other cells.
    label->setFont(packet_views::monospaced(11));
    row->addWidget(label);
    // Only one id is remembered, so copying from a second session turns the first one's button
    // back to Copy at the next redraw.
    const QString title = copied_ == session.id ? tr("Copied") : tr("Copy");
    QPushButton* copy = PaletteWidgets::textButton(QStringLiteral("packet-build-copy"), title, Fonts::system(11),
                                                 Palette::accent, cell);
    // Queued: the row is drawn again, button included.
    connect(copy, &QPushButton::clicked, this, [this, session] { copyLabel(session); }, Qt::QueuedConnection);
    row->addWidget(copy);
    return cell;
}

// The session is the copy held by the button's handler, so the text is the one the row showed even
// if setInputs has replaced the stored sessions since.
void PacketBuildSessionsView::copyLabel(const PacketBuildSession& session)
{
    QGuiApplication::clipboard()->setText(session.sessionLabel.value_or(QString()));
    // Must be set before redraw, which reads it to choose each button's title.
    copied_ = session.id;
    redraw();
}

} // namespace keldra
