/*
 * Walks up from a folder to the nearest ".git" entry and names the project found there. The entry
 * leads to a config text, whose lines are searched for the origin url, and that url is reduced to
 * a host and path, so that differently written remotes of one repository compare equal. A config
 * that can't be read and one without an origin both fall back to the device identity; neither ends
 * in a failure.
 */
#include "services/WorkProject.h"

#include "core/TextLines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace keldra {

namespace {

bool isSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QString trimSpaces(QString text)
{
    while (!text.isEmpty() && isSpace(text.front()))
        text.remove(0, 1);
    while (!text.isEmpty() && isSpace(text.back()))
        text.chop(1);
    return text;
}

std::optional<QString> readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Decoding runs when the result becomes a QString, so hasError() has a meaning only after that
    // line. Bytes that aren't valid UTF-8 count as unreadable rather than giving a text with
    // replacement characters.
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(file.readAll());
    if (decoder.hasError() || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return text;
}

// A whole unsigned 16-bit decimal number, with an optional leading "+".
bool isPort(const QString& text)
{
    const QString digits = text.startsWith(QLatin1Char('+')) ? text.mid(1) : text;
    // The digits are compared by code because QChar::isDigit would also accept other scripts'
    // digits. A lone "+" leaves nothing and fails.
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return false;
    // Leading zeros are allowed, as in any decimal reading; too many digits overflow and fail.
    bool read = false;
    const uint port = digits.toUInt(&read);
    return read && port <= 65535;
}

} // namespace

std::optional<WorkProject> WorkProject::find(const QString& folder, const QString& deviceId)
{
    QString current = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    while (!current.isEmpty()) {
        const QString gitEntry = current + QStringLiteral("/.git");
        const QFileInfo git(gitEntry);
        // exists() follows links and is false for a dangling one, so isSymLink() is asked too: a
        // broken ".git" link still ends the walk here, with the device identity.
        if (git.exists() || git.isSymLink()) {
            const auto config = gitConfig(gitEntry);
            const auto origin = config ? originURL(textLines(*config)) : std::nullopt;
            const QString identity = origin ? identityFromRemote(*origin) : QStringLiteral("device-") + deviceId;
            return WorkProject{current, identity, true};
        }
        // The parent of "/" is "/" again, so without this test the loop would never end. It comes
        // after the ".git" check so that the root folder is looked at as well.
        if (current == QStringLiteral("/"))
            return std::nullopt;
        current = QFileInfo(current).path();
    }
    return std::nullopt;
}

// A relative "gitdir:" path is taken from the folder that holds the ".git" file, as git does.
std::optional<QString> WorkProject::gitConfig(const QString& gitEntry)
{
    const QFileInfo entry(gitEntry);
    if (entry.isDir())
        return readText(gitEntry + QStringLiteral("/config"));
    const auto text = readText(gitEntry);
    if (!text)
        return std::nullopt;
    const qsizetype marker = text->indexOf(QStringLiteral("gitdir:"));
    if (marker < 0)
        return std::nullopt;
    const QString gitDir = QDir(entry.path()).absoluteFilePath(text->mid(marker + 7).trimmed());
    QString common = gitDir;
    // A linked worktree has its own git folder but shares the config. With gitDir
    // "/r/.git/worktrees/a" and a commondir of "../..", common becomes "/r/.git". Without that
    // file the git folder's own config is read.
    if (const auto commonDir = readText(gitDir + QStringLiteral("/commondir")))
        common = QDir::cleanPath(gitDir + u'/' + commonDir->trimmed());
    return readText(common + QStringLiteral("/config"));
}

std::optional<QString> WorkProject::originURL(const QStringList& configLines)
{
    bool inOrigin = false;
    for (const QString& raw : configLines) {
        const QString line = trimSpaces(raw);
        if (line.startsWith(QLatin1Char('['))) {
            // Any other section header closes the origin section, so a url of another remote is
            // not taken.
            inOrigin = line == QStringLiteral("[remote \"origin\"]");
            continue;
        }
        if (!inOrigin || !line.startsWith(QStringLiteral("url")))
            continue;
        const QString rest = trimSpaces(line.mid(3));
        // The "=" test passes over longer keys that merely begin with "url". The first match wins.
        if (rest.startsWith(QLatin1Char('=')))
            return trimSpaces(rest.mid(1));
    }
    return std::nullopt;
}

QString WorkProject::identityFromRemote(const QString& remote)
{
    QString text = remote.trimmed();
    for (const char* scheme : {"https://", "http://", "ssh://", "git://"}) {
        if (text.startsWith(QLatin1String(scheme)))
            text.remove(0, qsizetype(qstrlen(scheme)));
    }
    if (const qsizetype at = text.indexOf(QLatin1Char('@')); at >= 0)
        text.remove(0, at + 1);
    if (const qsizetype colon = text.indexOf(QLatin1Char(':')); colon >= 0) {
        const QString host = text.left(colon);
        const QString rest = text.mid(colon + 1);
        // The colon stays before a slash, after a path has begun, or before a bare port:
        // "host:8443" is kept, while "host:org/app" becomes "host/org/app".
        const bool keep = rest.startsWith(QLatin1Char('/')) || host.contains(QLatin1Char('/'))
            || (!rest.isEmpty() && isPort(rest));
        if (!keep)
            text = host + u'/' + rest;
    }
    // Slashes go before the suffix, since "app.git/" doesn't end with ".git" until its slash is
    // gone.
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    while (text.endsWith(QStringLiteral(".git")))
        text.chop(4);
    return text.toLower();
}

} // namespace keldra
