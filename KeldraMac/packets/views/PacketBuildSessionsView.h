#pragma once

#include "api/models/PacketDocument.h"

#include <QWidget>

#include <optional>
#include <vector>

class QGridLayout;
class QVBoxLayout;

namespace keldra {

class Clock;

// Who is building a packet and where: a status line with the task progress, then one row per
// build session with its folder, branch, pull request and session. Drawn again every minute so
// its relative times and the agent's dot stay current.
class PacketBuildSessionsView : public QWidget {
    Q_OBJECT

public:
    PacketBuildSessionsView(std::vector<PacketBuildSession> sessions, std::optional<PacketProgress> progress,
                            const Clock& clock, QWidget* parent = nullptr);

    // New sessions or progress for the same place: the copied mark stays.
    void setInputs(std::vector<PacketBuildSession> sessions, std::optional<PacketProgress> progress);
    void redraw();
    // Puts the session's label on the clipboard and marks its row as copied.
    void copyLabel(const PacketBuildSession& session);
    const std::optional<QString>& copied() const { return copied_; }

private:
    void addStatus();
    void addTable();
    void addRow(QGridLayout& grid, int row, const PacketBuildSession& session);
    QWidget* sessionCell(const PacketBuildSession& session, QWidget* parent);

    std::vector<PacketBuildSession> sessions_;
    std::optional<PacketProgress> progress_;
    const Clock& clock_;
    std::optional<QString> copied_;
    QVBoxLayout* layout_;
};

} // namespace keldra
