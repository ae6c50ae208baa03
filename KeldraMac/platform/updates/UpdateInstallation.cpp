/*
 * Finds an installation from its program's path, builds the paths inside it, and switches or
 * starts its versions. The object holds only the root; the link is read from disk on each request,
 * so a switch shows at once. makeCurrent and relaunch are independent: the first changes what
 * "current" names without starting anything, the second starts a build without changing the link.
 */
#include "platform/updates/UpdateInstallation.h"

#include "platform/updates/UpdateError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>

#include <unistd.h>

namespace keldra {

namespace {

constexpr char versionsFolder[] = "versions";
constexpr char currentLink[] = "current";

} // namespace

UpdateInstallation::UpdateInstallation(QString root) : root_(std::move(root)) {}

std::optional<UpdateInstallation> UpdateInstallation::ofProgram(const QString& programPath)
{
    // Walks up by name: "/opt/k/versions/200/bin/keldra" gives the root "/opt/k". Links are not
    // resolved, so "/opt/k/current/bin/keldra" gives none, as the folder above "current" is not
    // "versions".
    const QFileInfo program(programPath);
    QDir version = program.dir(); // bin
    if (version.dirName() != u"bin" || !version.cdUp())
        return std::nullopt;
    QDir versions = version;
    if (!versions.cdUp() || versions.dirName() != QLatin1String(versionsFolder))
        return std::nullopt;
    QDir root = versions;
    if (!root.cdUp() || !QFileInfo(root.filePath(QLatin1String(currentLink))).isSymLink())
        return std::nullopt;
    return UpdateInstallation(root.absolutePath());
}

QString UpdateInstallation::versionFolder(const QString& build) const
{
    return root_ + u'/' + QLatin1String(versionsFolder) + u'/' + build;
}

QString UpdateInstallation::programPath(const QString& build) const
{
    return versionFolder(build) + QStringLiteral("/bin/keldra");
}

QString UpdateInstallation::currentProgramPath() const
{
    return root_ + u'/' + QLatin1String(currentLink) + QStringLiteral("/bin/keldra");
}

std::optional<QString> UpdateInstallation::currentBuild() const
{
    const QFileInfo link(root_ + u'/' + QLatin1String(currentLink));
    if (!link.isSymLink())
        return std::nullopt;
    // symLinkTarget is absolute even for a relative link. For "versions/200" the parent is
    // "versions" and the result "200"; a link whose target is gone fails isDir.
    const QFileInfo target(link.symLinkTarget());
    if (target.dir().dirName() != QLatin1String(versionsFolder) || !target.isDir())
        return std::nullopt;
    return target.fileName();
}

void UpdateInstallation::makeCurrent(const QString& build) const
{
    // The build must be a single folder name, as it becomes part of the link's target. Testing for
    // the program before touching any link keeps "current" from naming a version that cannot
    // start.
    if (build.isEmpty() || build.contains(u'/') || build == u"." || build == u".."
        || !QFileInfo(programPath(build)).isExecutable())
        throw UpdateError(UpdateError::installFailed, QStringLiteral("The update is not unpacked."));
    const QByteArray link = QFile::encodeName(root_ + u'/' + QLatin1String(currentLink));
    // The new link is made under a spare name beside the old one. symlink() does not replace an
    // existing name, so a leftover from an interrupted run is unlinked first; that call fails
    // harmlessly when there is none.
    const QByteArray fresh = link + ".new";
    // Relative, so the installation can move as a whole.
    const QByteArray target = QFile::encodeName(QLatin1String(versionsFolder) + u'/' + build);
    ::unlink(fresh.constData());
    if (::symlink(target.constData(), fresh.constData()) != 0)
        throw UpdateError(UpdateError::installFailed, QStringLiteral("The update could not be put in place."));
    // rename() replaces the old link itself and does not follow it into the version folder.
    // QFile::rename would refuse an existing target.
    if (std::rename(fresh.constData(), link.constData()) != 0) {
        ::unlink(fresh.constData());
        throw UpdateError(UpdateError::installFailed, QStringLiteral("The update could not be put in place."));
    }
}

bool UpdateInstallation::relaunch(const QString& build, const QStringList& arguments) const
{
    // The path bypasses "current", and the version's own folder becomes the working directory.
    return QProcess::startDetached(programPath(build), arguments, versionFolder(build));
}

} // namespace keldra
