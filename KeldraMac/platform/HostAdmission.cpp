/*
 * Limits concurrent transfers per server by counting the places in use and queueing coroutines in
 * a linked list. An entry either takes a free place at once or suspends, with one timer serving as
 * both its timeout and its wake-up. Resuming yields a slot that owns the place, and releasing the
 * slot passes the place to the first in line. Hosts are shared by pointer between entries and
 * slots, and the list links live in the entries themselves.
 */
#include "HostAdmission.h"

#include "URLError.h"

#include <QHashFunctions>
#include <QTimer>
#include <QUrl>

namespace keldra {

namespace {

// Idle servers kept before an idle one is dropped: the backend's session talks to one or two,
// pictures to as many as the mail names.
constexpr std::size_t idleHostsKept = 16;

int portOf(const QUrl& url)
{
    const QString scheme = url.scheme();
    return url.port(scheme == u"https" ? 443 : scheme == u"http" ? 80 : -1);
}

} // namespace

std::size_t HostAdmission::KeyHash::operator()(const Key& key) const noexcept
{
    return qHashMulti(0, key.scheme, key.host, key.port);
}

HostAdmission::Slot& HostAdmission::Slot::operator=(Slot&& other) noexcept
{
    // Moving a slot onto itself must not give up its place; otherwise the place held so far is
    // handed on before the new one is taken over.
    if (this != &other) {
        release();
        host_ = std::exchange(other.host_, nullptr);
        waited_ = other.waited_;
    }
    return *this;
}

void HostAdmission::Slot::release()
{
    // The pointer is cleared before the place is handed on, so a second release does nothing.
    if (Host* host = std::exchange(host_, nullptr))
        handOn(*host);
}

HostAdmission::Host& HostAdmission::hostFor(Key key)
{
    auto found = hosts_.find(key);
    if (found == hosts_.end()) {
        // Entries and slots keep the address of this element; an unordered_map does not move its
        // elements when it rehashes.
        found = hosts_.try_emplace(key, Host{this, key}).first;
    }
    return found->second;
}

void HostAdmission::append(Host& host, Entry& entry)
{
    entry.previous_ = host.last;
    entry.next_ = nullptr;
    (host.last ? host.last->next_ : host.first) = &entry;
    host.last = &entry;
}

void HostAdmission::unlink(Entry& entry)
{
    Host& host = *entry.host_;
    (entry.previous_ ? entry.previous_->next_ : host.first) = entry.next_;
    (entry.next_ ? entry.next_->previous_ : host.last) = entry.previous_;
    entry.previous_ = entry.next_ = nullptr;
}

void HostAdmission::handOn(Host& host)
{
    // The count stays as it is when a place changes hands: with a cap of 2 and both places busy,
    // it remains 2 and no newcomer can slip in.
    if (Entry* next = host.first) {
        unlink(*next);
        next->admit();
        return;
    }
    if (--host.active == 0 && host.admission->hosts_.size() > idleHostsKept) {
        const Key key = host.key; // not a reference into the element being erased
        host.admission->hosts_.erase(key);
    }
}

HostAdmission::Entry::Entry(HostAdmission& admission, const QUrl& url, std::chrono::milliseconds timeout,
                            const std::optional<QPointer<QObject>>& owner)
    : timeout_(timeout)
{
    if (owner) {
        owner_ = owner->data();
        if (!owner_)
            state_ = State::cancelled;
    }
    // A transfer without a server (an inline data address) opens no connection.
    if (admission.perHost_ > 0 && state_ == State::asking && !url.host().isEmpty())
        host_ = &admission.hostFor(Key{url.scheme(), url.host(), portOf(url)});
}

HostAdmission::Entry::~Entry()
{
    if (state_ == State::waiting)
        unlink(*this);
    else if (state_ == State::admitted && host_)
        handOn(*host_); // admitted, but its coroutine ended before it resumed
    if (timer_) {
        // The timer lives on until the event loop deletes it, so both connections whose handlers
        // use this entry are cut first.
        QObject::disconnect(ownerConnection_);
        timer_->disconnect();
        timer_->stop();
        timer_->deleteLater(); // this may run inside the timer's own signal
    }
}

bool HostAdmission::Entry::ready()
{
    if (state_ != State::asking)
        return true;
    // A newcomer takes a free place only when nobody is in line, which keeps the order of arrival.
    if (!host_ || (host_->active < host_->admission->perHost_ && !host_->first)) {
        if (host_)
            ++host_->active;
        state_ = State::admitted;
        return true;
    }
    return false;
}

void HostAdmission::Entry::wait(std::coroutine_handle<> waiting)
{
    waiting_ = waiting;
    state_ = State::waiting;
    queuedAt_ = std::chrono::steady_clock::now();
    append(*host_, *this);
    timer_ = new QTimer;
    timer_->setSingleShot(true);
    QObject::connect(timer_, &QTimer::timeout, timer_, [this] {
        // Still waiting when the timer fires means the timeout passed; admission and cancellation
        // change the state before they restart the timer.
        if (state_ == State::waiting) {
            unlink(*this);
            state_ = State::timedOut;
        }
        // The handle is emptied first because the resumed coroutine may destroy this entry.
        std::exchange(waiting_, {}).resume();
    });
    if (owner_)
        ownerConnection_ = QObject::connect(owner_, &QObject::destroyed, timer_, [this] { ownerGone(); });
    timer_->start(timeout_);
}

HostAdmission::Slot HostAdmission::Entry::take()
{
    switch (state_) {
    case State::timedOut:
        throw URLError(URLError::Code::timedOut);
    case State::cancelled:
        throw URLError(URLError::Code::cancelled);
    default:
        break;
    }
    // From here the slot answers for the place, and the destructor no longer hands it on.
    state_ = State::taken;
    const auto waited = timer_ ? std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - queuedAt_)
                               : std::chrono::milliseconds(0);
    return Slot(host_, waited);
}

void HostAdmission::Entry::admit()
{
    state_ = State::admitted;
    wakeFromLoop();
}

void HostAdmission::Entry::ownerGone()
{
    // An entry admitted but not yet resumed already holds a place, which must go to the next in
    // line.
    if (state_ == State::waiting)
        unlink(*this);
    else if (state_ == State::admitted)
        handOn(*host_);
    else
        return;
    state_ = State::cancelled;
    wakeFromLoop();
}

// Not from inside the end of another transfer or the owner's destructor, which are on the stack.
void HostAdmission::Entry::wakeFromLoop()
{
    // Restarting the single timer replaces the remaining timeout, so being admitted and then
    // cancelled still resumes the coroutine once.
    timer_->start(0);
}

} // namespace keldra
