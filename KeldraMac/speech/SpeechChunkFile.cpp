/*
 * Writes one audio chunk to a uniquely named file in a folder private to the user and removes it
 * on destruction. The constructor first has folder() make and check that folder, then creates the
 * file; either step throws an engine failure, so a constructed object has a complete file.
 */
#include "speech/SpeechChunkFile.h"

#include "core/PrivateFiles.h"
#include "speech/TranscriptionEngine.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

#include <unistd.h>

namespace keldra {

namespace {

TranscriptionError chunkFileFailure(const char* message)
{
    return TranscriptionError::engineFailure(QString::fromLatin1(message));
}

} // namespace

SpeechChunkFile::SpeechChunkFile(const QByteArray& wavData, std::int64_t chunkIndex)
    : path_(folder()
            + QStringLiteral("/speech-chunk-%1-%2.wav")
                  .arg(chunkIndex)
                  .arg(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()))
{
    QFile file(path_);
    // NewOnly: never write into a file that someone placed there first.
    if (!PrivateFiles::open(file, QIODevice::WriteOnly | QIODevice::NewOnly))
        throw chunkFileFailure("Could not write the audio chunk to a file.");
    const bool written = file.write(wavData) == wavData.size() && file.flush();
    file.close();
    if (!written) {
        // The destructor does not run when the constructor throws, so a partly written file has to
        // be removed here.
        QFile::remove(path_);
        throw chunkFileFailure("Could not write the audio chunk to a file.");
    }
}

SpeechChunkFile::~SpeechChunkFile()
{
    QFile::remove(path_);
}

QString SpeechChunkFile::folder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        throw chunkFileFailure("There is no private folder for the audio chunk.");
    const QString path = runtime + QStringLiteral("/keldra-speech");
    PrivateFiles::makeFolder(path);
    // The folder may have existed before, so what is really at the path is examined, and its
    // permissions are set only after the link, type and owner checks pass.
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isDir() || info.ownerId() != ::getuid()
        || !QFile::setPermissions(path, PrivateFiles::folderPermissions))
        throw chunkFileFailure("There is no private folder for the audio chunk.");
    return path;
}

} // namespace keldra
