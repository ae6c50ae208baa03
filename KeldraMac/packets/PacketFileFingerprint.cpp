/*
 * Takes a snapshot of a packet folder with one stat call per watched file, for comparing with an
 * earlier one.
 */
#include "packets/PacketFileFingerprint.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace keldra {

PacketFileFingerprint PacketFileFingerprint::of(const QString& folder)
{
    PacketFileFingerprint fingerprint;
    const QDir dir(folder);
    for (const char* name : watchedFiles) {
        struct stat attributes {};
        // Left out rather than stored as zeros, so a missing file and an empty one compare as
        // different.
        if (::stat(QFile::encodeName(dir.filePath(QLatin1String(name))).constData(), &attributes) != 0)
            continue;
        // To the nanosecond: two saves within one second still differ.
        const double modified = double(attributes.st_mtim.tv_sec) + double(attributes.st_mtim.tv_nsec) / 1e9;
        fingerprint.parts[QLatin1String(name)] = {double(attributes.st_size), modified};
    }
    return fingerprint;
}

} // namespace keldra
