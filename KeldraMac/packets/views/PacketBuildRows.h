#pragma once

#include "api/models/PacketDocument.h"

#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace keldra {

class Clock;

// A packet's build sessions: who is building now, and one card per session with its branch and
// links. Redrawn every minute, so "now" moves on.
class PacketBuildRows : public QWidget {
    Q_OBJECT

public:
    PacketBuildRows(std::vector<PacketBuildSession> sessions, const Clock& clock, QWidget* parent = nullptr);

    void redraw();

private:
    QWidget* makeCard(const PacketBuildSession& session);

    std::vector<PacketBuildSession> sessions_;
    const Clock& clock_;
    QVBoxLayout* layout_;
};

} // namespace keldra
