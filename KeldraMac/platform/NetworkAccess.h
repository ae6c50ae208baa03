#pragma once

#include "platform/NetworkEntries.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace keldra {

// A client of the network library (libkeldra_network, the only code that links Qt Network), which
// is opened (dlopen) with the first client made and kept open, so a start loads neither Qt Network
// nor the Kerberos, proxy and compression libraries it needs. Where it cannot be opened, one
// warning says why and every transfer fails at once, as with no network.
std::unique_ptr<NetworkClient> makeNetworkClient(const NetworkClient::Options& options = {});

// A client the application object owns, so that it goes before Qt does: made with the first call
// and kept in `holder`. Main thread only.
NetworkClient& applicationClient(QPointer<QObject>& holder, const NetworkClient::Options& options = {});

// A transfer with Qt signals, for code that follows one by connections rather than by awaiting.
// Destroying it aborts what is still arriving.
class NetworkReply : public QObject {
    Q_OBJECT

public:
    explicit NetworkReply(std::unique_ptr<Transfer> transfer, QObject* parent = nullptr);
    ~NetworkReply() override;

    Transfer& transfer() { return *transfer_; }
    const Transfer& transfer() const { return *transfer_; }
    // The head's value of that name, compared without case.
    std::optional<QByteArray> header(QByteArrayView name) const;
    // The length the server announced; none when it announced none.
    std::optional<qint64> announcedLength() const;

signals:
    void headReceived();
    void readyRead();
    void finished();
    void downloadProgress(qint64 received, qint64 total);
    void uploadProgress(qint64 sent, qint64 total);

private:
    std::unique_ptr<Transfer> transfer_;
};

// The value of that name among the headers, compared without case.
std::optional<QByteArray> headerValue(const HTTPHeaders& headers, QByteArrayView name);

} // namespace keldra
