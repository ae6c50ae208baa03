#pragma once

#include "core/WrittenURL.h"
#include "platform/LocalConnection.h"

#include <QCoroTask>
#include <QDeadlineTimer>
#include <QList>
#include <QObject>

#include <chrono>
#include <optional>

namespace keldra {

// One running program per user. A later start finds the running one over a local socket that
// only this user can reach, hands over what it was started with (addresses to open, or a plain
// reopen) and exits. Lives on the main thread.
//
// Wire form, one message per connection: a 4-byte big-endian length, then that many bytes of
// UTF-8 lines, either "reopen" alone, "shortcut search" or "shortcut create" (a desktop shortcut
// that runs "keldra --shortcut search"), followed by "activation-token <token>" when the desktop
// started it with one, or one "open <url>" line per address. The running side answers "ok" when it
// took the message and closes the connection without an answer otherwise. A running instance from
// before activation tokens refuses the token's line: the press is then handed over again without it.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // What a later start hands over: a global shortcut's press, the addresses it was given, or,
    // with neither, a reopen.
    struct Message {
        QList<WrittenURL> urls;
        // "search" or "create".
        std::optional<QString> shortcut;
        // With a shortcut under Wayland: the desktop's XDG_ACTIVATION_TOKEN for the later start,
        // which lets the running one take the focus; empty when none.
        QString activationToken;

        bool operator==(const Message&) const = default;
    };

    enum class Start {
        listening,           // this is the running instance now
        anotherInstanceRuns, // hand the message over with handOff() and exit
        failed,              // no private folder, or the socket could not be set up
    };

    static constexpr qsizetype maxMessageSize = 64 * 1024;
    static constexpr qsizetype maxURLs = 16;
    static constexpr std::chrono::milliseconds defaultClientTimeout{3000};
    static constexpr std::chrono::milliseconds defaultHandOffTimeout{5000};

    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket's path: in $XDG_RUNTIME_DIR, else in a folder of the temporary folder named with
    // the user id. None when that folder is not a directory owned by this user alone.
    static std::optional<QString> serverName();

    // Looks for a running instance first; listens only when none answers. A socket file that
    // nobody listens on (left by a crash) is replaced; a live one never is.
    Start start();
    bool isListening() const { return server_.isListening(); }

    // Client side: gives the message to the running instance; true once it answered that it took it.
    static QCoro::Task<bool> handOff(Message message, std::chrono::milliseconds timeout = defaultHandOffTimeout);
    // Whether a text can travel as an activation token: printable ASCII without spaces, as the
    // desktops make them.
    static bool isActivationToken(QByteArrayView token);

    // How long a connected client may take to send its whole message.
    void setClientTimeout(std::chrono::milliseconds timeout) { clientTimeout_ = timeout; }

signals:
    // Only addresses of the program's own scheme; others are dropped with a log line.
    void urlReceived(WrittenURL url);
    void reopenRequested();
    // "search" or "create": the global shortcut of that name was pressed; the token is empty when
    // the later start had none.
    void shortcutReceived(QString slot, QString activationToken);

private:
    // What became of a message sent: taken; closed without an answer (refused); or no answer.
    enum class Answer { taken, closed, none };
    static QCoro::Task<Answer> send(QString name, QByteArray framed, QDeadlineTimer deadline);

    void acceptConnections();
    void readMessage(LocalConnection* socket);
    void drop(LocalConnection* socket, const QString& reason);
    void deliver(Message message);

    LocalServer server_;
    std::chrono::milliseconds clientTimeout_ = defaultClientTimeout;
};

} // namespace keldra
