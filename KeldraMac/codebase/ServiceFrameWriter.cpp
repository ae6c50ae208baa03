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
    QMetaObject::invokeMethod(
        this,
        [this, line = std::move(line)] {
            if (broken_)
                return;
            try {
                channel_->write(line);
            } catch (const std::system_error&) {
                broken_ = true;
                emit failed();
            }
        },
        Qt::QueuedConnection);
}

void ServiceFrameWriter::closeInput()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            try {
                channel_->closeInput();
            } catch (const std::system_error&) {
            }
        },
        Qt::QueuedConnection);
}

} // namespace keldra
