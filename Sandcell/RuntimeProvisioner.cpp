/*
 * Supplies the checks and texts that setting up the runtime needs: free space on a volume, space
 * used by a folder, whether a manifest is supported, and the names of the phases. Disk queries
 * answer 0 when they fail instead of throwing. SetupError carries both a readable message and the
 * values behind it, and its equality compares those values.
 */
#include "sandcell/RuntimeProvisioner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <array>
#include <cmath>

#include <ftw.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace sandcell {

namespace {

// The platform's file-style byte count in the default locale: decimal units, whole kilobytes,
// one fraction digit for megabytes and two from gigabytes up, trailing zeros dropped. The
// program's own copy of these rules (FileTypes) is out of this library's reach.
QString fileStyleBytes(qint64 bytes)
{
    const QLocale locale;
    if (bytes == 0)
        return QStringLiteral("Zero KB");
    if (bytes > -1000 && bytes < 1000)
        return locale.toString(bytes) + (bytes == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
    struct Unit {
        const char* name;
        int fractionDigits;
    };
    constexpr std::array<Unit, 6> units{{{"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}, {"PB", 2}, {"EB", 2}}};
    double scaled = static_cast<double>(bytes);
    for (std::size_t i = 0; i < units.size(); ++i) {
        scaled /= 1000.0;
        const double step = std::pow(10.0, units[i].fractionDigits);
        // Rounding comes before the unit is chosen. 1,234,567,890 bytes passes 1234568 KB and
        // 1234.6 MB, both too large, and ends as 1.23 GB.
        const double rounded = std::round(scaled * step) / step;
        // 999,999 bytes reads as "1 MB", not "1,000 KB".
        if (std::fabs(rounded) < 1000.0 || i + 1 == units.size()) {
            QString number = locale.toString(rounded, 'f', units[i].fractionDigits);
            if (units[i].fractionDigits > 0) {
                const QString point = locale.decimalPoint();
                const QString zero = locale.zeroDigit();
                // "2.00" shrinks to "2." here, and the check after the loop removes the point.
                // Both symbols come from the locale, so they are chopped by their own length.
                while (number.endsWith(zero) && number.contains(point))
                    number.chop(zero.size());
                if (number.endsWith(point))
                    number.chop(point.size());
            }
            return number + QLatin1Char(' ') + QLatin1String(units[i].name);
        }
    }
    return {};
}

// nftw passes its callback no user pointer, so the running total lives outside it. Being per
// thread, it lets folders be measured on several threads at once.
thread_local qint64 allocatedSum = 0;

int addAllocatedEntry(const char*, const struct stat* info, int kind, struct FTW*)
{
    // Directories are not counted, and for FTW_NS the stat data is undefined and must not be read.
    // st_blocks counts 512-byte units whatever the file system's block size, so a sparse file adds
    // just what it occupies.
    if (kind != FTW_D && kind != FTW_DP && kind != FTW_DNR && kind != FTW_NS)
        allocatedSum += static_cast<qint64>(info->st_blocks) * 512;
    return 0;
}

} // namespace

RuntimeProvisioner::SetupError::SetupError(Kind kind, const QString& text)
    : std::runtime_error(text.toStdString()), kind_(kind)
{
}

RuntimeProvisioner::SetupError RuntimeProvisioner::SetupError::diskSpace(qint64 needed, qint64 available)
{
    SetupError error(Kind::diskSpace, QStringLiteral("Setting up Python needs %1 free; this Mac has %2.")
                                          .arg(fileStyleBytes(needed), fileStyleBytes(available)));
    error.needed_ = needed;
    error.available_ = available;
    return error;
}

RuntimeProvisioner::SetupError RuntimeProvisioner::SetupError::unsupported(QString reason)
{
    // The message is built from reason before the next line moves it away, so these two steps
    // cannot be swapped.
    SetupError error(Kind::unsupported, reason);
    error.reason_ = std::move(reason);
    return error;
}

QString RuntimeProvisioner::SetupError::description() const
{
    return QString::fromStdString(what());
}

bool RuntimeProvisioner::SetupError::operator==(const SetupError& other) const
{
    return kind_ == other.kind_ && needed_ == other.needed_ && available_ == other.available_
        && reason_ == other.reason_;
}

qint64 RuntimeProvisioner::availableBytes(const QString& path)
{
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The target folder may not exist yet, so the search climbs to the nearest existing parent:
    // with "/data/a/b" absent but "/data" present, "/data" is measured. Stopping at "/" guarantees
    // an end.
    while (!QFileInfo::exists(existing) && existing != QLatin1String("/"))
        existing = QFileInfo(existing).path();
    struct statvfs volume {};
    if (::statvfs(QFile::encodeName(existing).constData(), &volume) != 0)
        return 0;
    // f_bavail is the space open to ordinary users, without the reserved blocks, and is counted in
    // units of f_frsize.
    return static_cast<qint64>(volume.f_bavail) * static_cast<qint64>(volume.f_frsize);
}

qint64 RuntimeProvisioner::allocatedBytes(const QString& folder)
{
    allocatedSum = 0;
    // FTW_PHYS keeps the walk from following symbolic links, so their targets are not counted. 64
    // limits the directories held open at once, not the depth. A failed walk gives 0 rather than a
    // partial sum.
    if (::nftw(QFile::encodeName(folder).constData(), addAllocatedEntry, 64, FTW_PHYS) != 0)
        return 0;
    return allocatedSum;
}

// nullopt means the manifest is supported. Only a Problem becomes a reason; other exceptions pass
// through.
std::optional<QString> RuntimeProvisioner::unsupportedReason(const RuntimeManifest& manifest, bool allowHTTP)
{
    try {
        manifest.validate(allowHTTP);
    } catch (const RuntimeManifest::Problem& problem) {
        return problem.description();
    }
    return std::nullopt;
}

QString RuntimeProvisioner::toRaw(Phase phase)
{
    switch (phase) {
    case Phase::checking:
        return QStringLiteral("checking");
    case Phase::downloading:
        return QStringLiteral("downloading");
    case Phase::verifying:
        return QStringLiteral("verifying");
    case Phase::preparing:
        return QStringLiteral("preparing");
    }
    return {};
}

std::optional<RuntimeProvisioner::Phase> RuntimeProvisioner::phaseFromRaw(const QString& raw)
{
    // Compares against toRaw, so the two directions cannot disagree on spelling. A new phase must
    // be added to this list as well as to the switch, or its text will not be recognized.
    for (const Phase phase : {Phase::checking, Phase::downloading, Phase::verifying, Phase::preparing}) {
        if (toRaw(phase) == raw)
            return phase;
    }
    return std::nullopt;
}

} // namespace sandcell
