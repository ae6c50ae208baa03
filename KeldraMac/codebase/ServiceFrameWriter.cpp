#include "codebase/ServiceFrameWriter.h"

#include "codebase/ServiceChannel.h"

#include <QMetaObject>
#include <QThread>

#include <system_error>

namespace keldra {

ServiceFrameWriter::ServiceFrameWriter(std::shared_ptr<ServiceChannel> channel)
    : channel_(std::move(channel))
{
}

ServiceFrameWriter::Handle ServiceFrameWriter::start(std::shared_ptr<ServiceChannel> channel)
{
    auto* thread = new QThread;
    thread->setObjectName(QStringLiteral("codebase-service-writer"));
    Handle writer(new ServiceFrameWriter(std::move(channel)));
    writer->moveToThread(thread);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    return writer;
}

void ServiceFrameWriter::Disposer::operator()(ServiceFrameWriter* writer) const
{
    QMetaObject::invokeMethod(
        writer,
        [writer] {
            QThread* thread = writer->thread();
            delete writer;
            thread->quit();
        },
        Qt::QueuedConnection);
}

void ServiceFrameWriter::write(QByteArray line)
{
    std::unique_lock guard(lock_);
    if (broken_)
        return;
    if (queued_ == 0) {
        qsizetype wrote = 0;
        try {
            wrote = channel_->writeWithoutWaiting(line);
        } catch (const std::system_error&) {
            broken_ = true;
            guard.unlock();
            fail();
            return;
        }
        if (wrote == line.size())
            return;
        line.remove(0, wrote);
    }
    ++queued_;
    QMetaObject::invokeMethod(this, [this, line = std::move(line)] { writeOnThread(line); }, Qt::QueuedConnection);
}

void ServiceFrameWriter::writeOnThread(const QByteArray& rest)
{
    bool failed = false;
    try {
        if (!isBroken())
            channel_->write(rest);
    } catch (const std::system_error&) {
        failed = true;
    }
    {
        const std::lock_guard guard(lock_);
        --queued_;
        if (failed)
            broken_ = true;
    }
    if (failed)
        fail();
}

bool ServiceFrameWriter::isBroken()
{
    const std::lock_guard guard(lock_);
    return broken_;
}

// The connection listens queued, so this may go out from either thread.
void ServiceFrameWriter::fail()
{
    emit failed();
}

void ServiceFrameWriter::closeInput()
{
    const auto close = [channel = channel_] {
        try {
            channel->closeInput();
        } catch (const std::system_error&) {
        }
    };
    const std::lock_guard guard(lock_);
    if (queued_ == 0) {
        close();
        return;
    }
    // Counted as a frame, so that nothing written after it overtakes it.
    ++queued_;
    QMetaObject::invokeMethod(
        this,
        [this, close] {
            close();
            const std::lock_guard done(lock_);
            --queued_;
        },
        Qt::QueuedConnection);
}

} // namespace keldra
