#include "codebase/ServiceOutputReader.h"

#include "codebase/ServiceChunkStream.h"

#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace keldra {

ServiceOutputReader::ServiceOutputReader(int pipe, std::shared_ptr<ServiceChunkStream> stream)
    : pipe_(pipe)
    , stream_(std::move(stream))
    , notifier_(new QSocketNotifier(qintptr(pipe), QSocketNotifier::Read, this))
{
    ::fcntl(pipe_, F_SETFL, ::fcntl(pipe_, F_GETFL) | O_NONBLOCK);
    connect(notifier_, &QSocketNotifier::activated, this, &ServiceOutputReader::drain);
}

ServiceOutputReader::~ServiceOutputReader()
{
    delete notifier_;
    ::close(pipe_);
}

// The consumer runs inside a feed and may end the channel, and with it this reader, from an event
// loop of its own: nothing here is touched after a feed once the reader is gone.
void ServiceOutputReader::drain()
{
    const QPointer<ServiceOutputReader> alive(this);
    while (alive && !ended_ && readOnce()) {
    }
}

// False once the pipe holds nothing more for now.
bool ServiceOutputReader::readOnce()
{
    ssize_t got;
    do {
        got = ::read(pipe_, buffer_.data(), buffer_.size());
    } while (got < 0 && errno == EINTR);
    if (got < 0 && errno == EAGAIN)
        return false;
    if (got <= 0) {
        end();
        return false;
    }
    // A short read took all there was: the next byte comes with the next notice.
    const bool more = std::size_t(got) == buffer_.size();
    const std::shared_ptr<ServiceChunkStream> stream = stream_;
    stream->feed(QByteArray(buffer_.data(), got));
    return more;
}

void ServiceOutputReader::end()
{
    ended_ = true;
    notifier_->setEnabled(false);
    stream_->finish();
}

} // namespace keldra
