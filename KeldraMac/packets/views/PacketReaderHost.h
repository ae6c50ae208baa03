#pragma once

#include "packets/PacketEditingActions.h"
#include "packets/views/PacketPullRequestsSection.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QVBoxLayout;

namespace keldra {

class Clock;
class PacketFetching;
struct PacketDocument;
class PacketReaderModel;
class PacketReaderView;

// Shows a document's packet in place of its ordinary view: the reader when the document has one,
// the ordinary view (`classic`) while loading or when it has none, and a note above it when the
// fetch failed. It loads when it comes on screen and whenever the revision changes.
class PacketReaderHost : public QWidget {
    Q_OBJECT

public:
    // Takes ownership of classic.
    PacketReaderHost(QString assetID, QString revision, QWidget* classic, std::shared_ptr<PacketFetching> fetcher,
                     std::function<void()> onEditDesign, const Clock& clock, QWidget* parent = nullptr);
    ~PacketReaderHost() override;

    const QString& assetID() const { return assetID_; }
    const QString& revision() const { return revision_; }
    // A new revision reloads; the same one does nothing.
    void setRevision(QString revision);

    PacketReaderModel& model() const { return *model_; }
    QWidget* classic() const { return classic_; }
    // None until a packet shows, and none for a host that shows packets in a view of its own.
    PacketReaderView* reader() const { return reader_; }
    QLabel* failureNote() const { return note_; }

    // Reads the packet again; it ends when the answer is applied.
    virtual QCoro::Task<void> load();

protected:
    // For a host with a model of its own, which it hands over.
    PacketReaderHost(QString assetID, QString revision, QWidget* classic, std::shared_ptr<PacketFetching> fetcher,
                     std::function<void()> onEditDesign, const Clock& clock, PacketReaderModel* model, QWidget* parent);

    // The view of the first packet shown (the reader unless replaced); later ones go to showPacket.
    virtual QWidget* makePacketView(const PacketDocument& document);
    virtual void showPacket(const PacketDocument& document);
    // After the load that showing the host or a new revision started.
    virtual void loaded() {}
    // The host left the screen.
    virtual void leftScreen() {}
    const Clock& clock() const { return clock_; }
    // None when the fetcher cannot edit pull requests.
    PacketPullRequestsSection::Edit pullRequestEdit();
    // Gives the editing actions now and again whenever the task ticks change, while context lives.
    void followEditing(QObject* context, std::function<void(std::optional<PacketEditingActions>)> apply);

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void startLoad();
    void showPhase();
    // None when the fetcher cannot write a packet.
    std::optional<PacketEditingActions> editingActions();

    QString assetID_;
    QString revision_;
    QPointer<QWidget> classic_;
    std::shared_ptr<PacketFetching> fetcher_;
    std::function<void()> onEditDesign_;
    const Clock& clock_;
    PacketReaderModel* model_;
    QVBoxLayout* layout_;
    QLabel* note_;
    QWidget* packetView_ = nullptr;
    PacketReaderView* reader_ = nullptr;
    // The revision whose load ran while on screen; another one on show loads again.
    std::optional<QString> loadedRevision_;
};

} // namespace keldra
