#include "audio/SourceAudioWriter.h"

#include "audio/AudioChunkProcessor.h"
#include "core/Console.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace keldra {

namespace {

constexpr std::uint32_t rate = 16000;
constexpr std::uint16_t channelCount = 2;
constexpr std::uint64_t bytesPerSecond = rate * channelCount * sizeof(std::int16_t);

} // namespace

std::unique_ptr<SourceAudioWriter> SourceAudioWriter::create(const QString& path)
{
    // Unbuffered, so that write() reports what reached the file and the header's sizes never
    // claim audio that is not there.
    auto file = std::make_unique<QFile>(path);
    const bool opened = file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
    if (!opened || file->write(AudioChunkProcessor::wavHeader(channelCount, rate, 0)) != AudioChunkProcessor::wavHeaderSize) {
        printLine(lcAudio, QtWarningMsg,
            QStringLiteral("[SourceAudioWriter] Cannot create %1: %2").arg(path, file->errorString()));
        file.reset();
        if (opened)
            QFile::remove(path);
        return nullptr;
    }
    return std::unique_ptr<SourceAudioWriter>(new SourceAudioWriter(path, std::move(file)));
}

SourceAudioWriter::SourceAudioWriter(QString path, std::unique_ptr<QFile> file)
    : path_(std::move(path)), file_(std::move(file))
{
    queue_.setMaxThreadCount(1);
}

SourceAudioWriter::~SourceAudioWriter()
{
    close();
}

void SourceAudioWriter::append(QByteArrayView stereoPCM)
{
    queue_.start([this, block = stereoPCM.toByteArray()] {
        if (!file_)
            return;
        const qint64 written = file_->write(block);
        if (written > 0)
            dataBytes_ += std::uint64_t(written);
        // Each flush carries a header that counts the audio before it, as the recording's own
        // file does: a kill leaves a file that plays.
        if (dataBytes_ - flushedBytes_ >= bytesPerSecond) {
            flushedBytes_ = dataBytes_;
            AudioChunkProcessor::writeWavSizes(file_->handle(), dataBytes_);
            fileSync_.flush(file_->handle());
        }
        if (written != block.size() && !writeFailed_) {
            writeFailed_ = true;
            printLine(lcAudio, QtWarningMsg,
                QStringLiteral("[SourceAudioWriter] Writing %1 failed: %2").arg(path_, file_->errorString()));
        }
    });
}

std::optional<QString> SourceAudioWriter::close()
{
    queue_.waitForDone();
    if (!file_)
        return std::nullopt;
    if (!AudioChunkProcessor::writeWavSizes(file_->handle(), dataBytes_))
        printLine(lcAudio, QtWarningMsg,
            QStringLiteral("[SourceAudioWriter] Writing the sizes of %1 failed: %2")
                .arg(path_, QString::fromLocal8Bit(std::strerror(errno))));
    // Encoding reads it next and a recovery may need it: it reaches the disk before it is closed.
    ::fdatasync(file_->handle());
    file_->close();
    file_.reset();
    if (dataBytes_ > 0)
        return path_;
    QFile::remove(path_);
    return std::nullopt;
}

} // namespace keldra
