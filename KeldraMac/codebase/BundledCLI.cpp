/*
 * Finds the command-line tool installed with the program, reads the build's recorded facts about
 * it, and keeps the user's link to it current. relinkCommandLineTool gathers the link's state and
 * leaves the decision to shouldRelinkCommandLineTool, which touches no files.
 */
#include "codebase/BundledCLI.h"

#include "core/BundleInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace keldra {

std::optional<BundledCLI> BundledCLI::locate(const QString& programFolder)
{
    // A program in /opt/k/bin gives /opt/k/libexec/keldra/keldra. cleanPath works on the text
    // alone and does not resolve symbolic links.
    const QString path = QDir::cleanPath(programFolder + QStringLiteral("/../libexec/keldra/keldra"));
    const QFileInfo file(path);
    if (!file.isFile() || !file.isExecutable())
        return std::nullopt;
    return BundledCLI{path, infoValue(QStringLiteral("KeldraCLIVersion")), infoValue(QStringLiteral("KeldraCLIProtocol")),
                      infoValue(QStringLiteral("KeldraSourceRevision"))};
}

std::optional<BundledCLI> BundledCLI::locateInstalled()
{
    return locate(QCoreApplication::applicationDirPath());
}

std::optional<QString> BundledCLI::infoValue(const QString& key)
{
    const std::optional<QString> value = BundleInfo::shared().string(key);
    if (!value)
        return std::nullopt;
    qsizetype begin = 0;
    qsizetype end = value->size();
    const auto blank = [&value](qsizetype at) { return value->at(at) == u' ' || value->at(at) == u'\t'; };
    while (begin < end && blank(begin))
        ++begin;
    while (end > begin && blank(end - 1))
        --end;
    const QString trimmed = value->mid(begin, end - begin);
    if (trimmed.isEmpty() || trimmed.startsWith(QStringLiteral("$(")))
        return std::nullopt;
    return trimmed;
}

bool BundledCLI::isDevelopmentBuild()
{
    return infoValue(QStringLiteral("KeldraDevelopmentBuild")) == QStringLiteral("1");
}

bool BundledCLI::shouldRelinkCommandLineTool(const std::optional<QString>& linkTarget, const QString& toolPath,
                                             bool developmentBuild)
{
    // The ending identifies a link to some copy's tool: /old/libexec/keldra/keldra is repointed,
    // while a link to /usr/bin/keldra stays. A target equal to toolPath needs no change.
    return linkTarget && *linkTarget != toolPath && linkTarget->endsWith(QStringLiteral("/libexec/keldra/keldra"))
        && !developmentBuild;
}

void BundledCLI::relinkCommandLineTool(const QString& home, const std::optional<BundledCLI>& tool)
{
    if (!tool)
        return;
    const QString link = QDir(home).filePath(QStringLiteral(".local/bin/keldra"));
    const QFileInfo info(link);
    // A regular file at this path gives no target, so a tool that was copied there is not
    // replaced.
    const std::optional<QString> target = info.isSymLink() ? std::optional(info.symLinkTarget()) : std::nullopt;
    if (!shouldRelinkCommandLineTool(target, tool->executable, isDevelopmentBuild()))
        return;
    // QFile::link does not overwrite an existing entry, so the old link has to go first.
    QFile::remove(link);
    QFile::link(tool->executable, link);
}

} // namespace keldra
