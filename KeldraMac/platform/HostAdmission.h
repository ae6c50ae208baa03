#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <coroutine>
#include <cstddef>
#include <optional>
#include <unordered_map>
#include <utility>

class QTimer;
class QUrl;

namespace keldra {

// At most a fixed number of transfers in flight per server (scheme, host and port): Qt's manager
// opens up to six connections per host and cannot be told fewer. Transfers past the cap wait in
// the order they came and start, from the event loop, as one ends. A waiting transfer is within
// its timeout already (the time spent waiting is idle time): when the timeout passes it leaves the
// line as timed out, and when its owner goes it leaves as cancelled, in both cases never sent.
// Taking a place with one free costs a hash lookup and no allocation. One thread only.
class HostAdmission {
    struct Host;

public:
    // No cap at all when perHost is 0.
    explicit HostAdmission(int perHost) : perHost_(perHost) {}
    HostAdmission(const HostAdmission&) = delete;
    HostAdmission& operator=(const HostAdmission&) = delete;

    // A held place among a server's transfers; releasing or destroying it lets the next one in.
    class Slot {
    public:
        Slot() = default;
        Slot(Slot&& other) noexcept : host_(std::exchange(other.host_, nullptr)), waited_(other.waited_) {}
        Slot& operator=(Slot&& other) noexcept;
        ~Slot() { release(); }
        void release();
        // How long the transfer waited for its place.
        std::chrono::milliseconds waited() const { return waited_; }

    private:
        friend class HostAdmission;
        Slot(Host* host, std::chrono::milliseconds waited) : host_(host), waited_(waited) {}
        Host* host_ = nullptr;
        std::chrono::milliseconds waited_{0};
    };

    // A transfer's turn: `co_await entry.taken()` gives its Slot, or throws URLError timedOut or
    // cancelled when it left the line (cancelled at once for an owner already gone). Keep it in a
    // named local and await it at once: it is linked into the line while it waits.
    class Entry {
    public:
        Entry(HostAdmission& admission, const QUrl& url, std::chrono::milliseconds timeout,
              const std::optional<QPointer<QObject>>& owner);
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;
        ~Entry();

        struct Taking {
            Entry* entry;
            bool await_ready() const { return entry->ready(); }
            void await_suspend(std::coroutine_handle<> waiting) const { entry->wait(waiting); }
            Slot await_resume() const { return entry->take(); }
        };
        Taking taken() { return Taking{this}; }

    private:
        friend class HostAdmission;
        bool ready();
        void wait(std::coroutine_handle<> waiting);
        Slot take();
        enum class State { asking, waiting, admitted, taken, timedOut, cancelled };
        void admit();
        void ownerGone();
        void wakeFromLoop();

        std::chrono::milliseconds timeout_;
        // Read at once: nothing can destroy the owner before the entry either takes its place or
        // waits, watching it.
        QObject* owner_ = nullptr;
        State state_ = State::asking;
        Host* host_ = nullptr; // none when nothing is capped
        Entry* previous_ = nullptr;
        Entry* next_ = nullptr;
        std::coroutine_handle<> waiting_;
        std::chrono::steady_clock::time_point queuedAt_;
        // Only while waiting: the timeout, and the wake-up once admitted or cancelled.
        QTimer* timer_ = nullptr;
        QMetaObject::Connection ownerConnection_;
    };

    int perHost() const { return perHost_; }

private:
    struct Key {
        QString scheme;
        QString host;
        int port;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const noexcept;
    };
    struct Host {
        HostAdmission* admission;
        Key key;
        int active = 0;
        Entry* first = nullptr;
        Entry* last = nullptr;
    };

    Host& hostFor(Key key);
    static void append(Host& host, Entry& entry);
    static void unlink(Entry& entry);
    // The place of an ended transfer goes to the first in line, or is freed.
    static void handOn(Host& host);

    int perHost_;
    // Idle servers stay (no allocation per transfer) until there are many of them.
    std::unordered_map<Key, Host, KeyHash> hosts_;
};

} // namespace keldra
