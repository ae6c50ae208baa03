#pragma once

#include "api/models/PacketDocument.h"
#include "api/models/PacketPullRequestAction.h"
#include "packets/PacketEditingActions.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <variant>

namespace keldra {

class PacketFetching;
class PacketFileEditing;
class PacketPullRequestEditing;

// The load phase of one packet reader.
class PacketReaderModel : public QObject {
    Q_OBJECT

public:
    struct Packet {
        PacketDocument document;
        bool operator==(const Packet&) const = default;
    };
    // The last load failed while no packet was shown; the sentence for the user.
    struct Failed {
        QString message;
        bool operator==(const Failed&) const = default;
    };
    struct Loading {
        bool operator==(const Loading&) const = default;
    };
    // The document has no packet.
    struct Memo {
        bool operator==(const Memo&) const = default;
    };
    using Phase = std::variant<Packet, Failed, Loading, Memo>;

    explicit PacketReaderModel(QObject* parent = nullptr);

    const Phase& phase() const { return phase_; }
    // An equal phase changes nothing and tells nobody.
    void setPhase(Phase phase);
    const PacketDocument* document() const;

    // Asks the fetcher and applies the answer, unless a later supersede() came first.
    QCoro::Task<void> load(std::shared_ptr<PacketFetching> fetcher, QString assetID);
    // The same, answering whether a packet was read and is now shown.
    QCoro::Task<bool> readPacket(std::shared_ptr<PacketFetching> fetcher, QString assetID);
    // Loads started before this drop their answers: the document they asked about has changed.
    void supersede() { ++generation_; }
    // None on success, when the updated packet is shown; else the sentence for the section.
    QCoro::Task<std::optional<QString>> editPullRequest(std::shared_ptr<PacketPullRequestEditing> editing,
                                                        QString assetID, PacketPullRequestAction action, QString url);

    // Saved shows the packet the answer carries. A conflict reads the packet again and shows it,
    // with the file's current hash; when that read fails the packet shown stays.
    QCoro::Task<PacketFileSave> saveFile(std::shared_ptr<PacketFileEditing> editing, std::shared_ptr<PacketFetching> fetcher,
                                         QString assetID, QString path, QString content, QString baseHash);
    // Shows the new state at once as an override until the backend answers; none on success, else
    // the sentence for the tasks view.
    QCoro::Task<std::optional<QString>> setTask(std::shared_ptr<PacketFileEditing> editing, QString assetID,
                                                QString taskID, bool done);
    const std::map<QString, bool>& taskOverrides() const { return taskOverrides_; }

    // A cancelled load changes nothing; a failure keeps a packet on screen.
    void applyLoad(const std::optional<PacketDocument>& document, const std::exception_ptr& failure);

signals:
    void phaseChanged();
    void taskOverridesChanged();

private:
    // A load started before a change answers with the packet as it was: it is dropped.
    void showChanged(PacketDocument document);
    void setOverride(const QString& taskID, std::optional<bool> done);

    Phase phase_ = Loading{};
    std::map<QString, bool> taskOverrides_;
    quint64 generation_ = 0;
};

// The sentence a failed pull-request edit shows.
QString pullRequestEditMessage(const std::exception_ptr& error);
// A refused file save other than a conflict; none for a conflict.
std::optional<PacketFileSave> fileSaveFailure(const std::exception_ptr& error);

} // namespace keldra
