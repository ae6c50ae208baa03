/*
 * Saves and loads the JSON record of a prepared runtime, and derives its file paths and image
 * names from the folder and the manifest's version. In the record the folder is a file URL and the
 * date is a count of seconds from the 2001 reference date, so encoded() and decoded() must change
 * together. read() finds the record through the layout and puts the folder it was found in above
 * the one it names.
 */
#include "sandcell/PreparedRuntime.h"

#include "ReferenceDate.h"
#include "RuntimeRecordJSON.h"
#include "sandcell/RuntimeLayout.h"
#include "sandcell/RuntimeRecordError.h"

#include <QFile>

#include <cmath>

namespace sandcell {

namespace {

double secondsSinceReferenceDate(const QDateTime& date)
{
    // Dividing as a double keeps the milliseconds: 978307210500 ms becomes 978307210.5 and then
    // 10.5. Dates before 2001 come out negative.
    return static_cast<double>(date.toMSecsSinceEpoch()) / 1000 - referenceDateOffset;
}

QDateTime dateFromReferenceSeconds(double seconds)
{
    // llround() has no usable result for NaN or infinity, so they are refused before the
    // conversion.
    if (!std::isfinite(seconds))
        throw RuntimeRecordError("The runtime record's \"preparedAt\" is not a date.");
    return QDateTime::fromMSecsSinceEpoch(std::llround((seconds + referenceDateOffset) * 1000), Qt::UTC);
}

} // namespace

QString PreparedRuntime::imageStore() const
{
    return folder + QStringLiteral("/store");
}

QString PreparedRuntime::kernel() const
{
    return folder + QStringLiteral("/vmlinux");
}

QString PreparedRuntime::initfs() const
{
    return folder + QStringLiteral("/initfs");
}

QString PreparedRuntime::baseRootfs() const
{
    return folder + QStringLiteral("/rootfs");
}

QString PreparedRuntime::imageName() const
{
    return localRegistry + QStringLiteral("/notebook/kernel-python:") + manifest.runtimeVersion;
}

QString PreparedRuntime::initImageName() const
{
    return localRegistry + QStringLiteral("/notebook/vminit:") + manifest.runtimeVersion;
}

PreparedRuntime PreparedRuntime::decoded(const QByteArray& json)
{
    using namespace RuntimeRecordJSON;
    const nlohmann::json record = parseObject(json);
    // Strict mode refuses malformed text that Qt would otherwise try to repair. A plain path such
    // as "/opt/rt" has no file scheme and fails the next check.
    const QUrl folderURL(text(record, "folder"), QUrl::StrictMode);
    if (!folderURL.isValid() || !folderURL.isLocalFile())
        throw RuntimeRecordError("The runtime record's \"folder\" is not a file address.");
    // The values fill the members by position. The three byte counts stand side by side, so
    // swapping two of them would still compile.
    return {manifestFrom(object(record, "manifest")),
            folderURL.toLocalFile(),
            dateFromReferenceSeconds(number(record, "preparedAt")),
            integer(record, "downloadedBytes"),
            integer(record, "peakBytes"),
            integer(record, "preparedBytes"),
            number(record, "seconds")};
}

QByteArray PreparedRuntime::encoded() const
{
    const nlohmann::json record{{"manifest", RuntimeRecordJSON::manifestJSON(manifest)},
                                {"folder", QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded).toStdString()},
                                {"preparedAt", secondsSinceReferenceDate(preparedAt)},
                                {"downloadedBytes", downloadedBytes},
                                {"peakBytes", peakBytes},
                                {"preparedBytes", preparedBytes},
                                {"seconds", seconds}};
    return QByteArray::fromStdString(record.dump());
}

PreparedRuntime PreparedRuntime::read(const RuntimeLayout& layout, const QString& runtimeVersion)
{
    const QString folder = layout.version(runtimeVersion);
    QFile file(folder + QLatin1Char('/') + recordName);
    if (!file.open(QIODevice::ReadOnly))
        throw RuntimeRecordError("The runtime record cannot be read: " + file.errorString().toStdString());
    PreparedRuntime runtime = decoded(file.readAll());
    // The record may name a folder it no longer lies in, for example after a move. The stored
    // value must still be a valid file URL, as decoded() checks it first.
    runtime.folder = folder;
    return runtime;
}

} // namespace sandcell
