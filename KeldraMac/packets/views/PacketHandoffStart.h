#pragma once

#include "api/models/PacketDocument.h"
#include "api/models/PacketRootInfo.h"

#include <QWidget>

#include <optional>

class QPushButton;

namespace keldra {

class CompactChoiceMenuLabel;

// How to start a packet's build: the hand-off's heading and note (with its task progress unless
// folded away), the agent to use (kept under "packetHandoffAgent"), the command
// for an agent already running and the one for a terminal, each with Copy, and where the agent
// runs and where the packet's files are written on this computer.
class PacketHandoffStart : public QWidget {
    Q_OBJECT

public:
    static inline const QString agentKey = QStringLiteral("packetHandoffAgent");

    PacketHandoffStart(PacketDocument document, std::optional<QString> checkoutFolder,
                       std::optional<PacketRootInfo> root, bool folded, QWidget* parent = nullptr);

    // A newer packet for the same place: a copied mark stays until its time is up.
    void setInputs(PacketDocument document, std::optional<QString> checkoutFolder, std::optional<PacketRootInfo> root);
    bool folded() const { return folded_; }

    // Anything stored but "codex" is Claude Code.
    static PacketAgent chosenAgent();
    void choose(PacketAgent agent);
    void copy(const QString& title, const QString& command);
    const std::optional<QString>& copied() const { return copied_; }

    // "~" for the home folder at the path's start.
    static QString tildePath(const QString& path);

private:
    void rebuild();
    QWidget* makeHeader();
    QWidget* makeStep(const QString& title, const QString& command, const std::optional<QString>& note);
    QWidget* makeWhereThingsGo();

    PacketDocument document_;
    std::optional<QString> checkoutFolder_;
    std::optional<PacketRootInfo> root_;
    bool folded_;
    std::optional<QString> copied_;
};

} // namespace keldra
