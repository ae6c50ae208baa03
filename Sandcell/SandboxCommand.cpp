#include "SandboxCommand.h"

#include "sandcell/SandboxConfiguration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace sandcell {

namespace {

// The guest's own accounts and names: its one user, and only the loopback names.
constexpr const char* generatedConfiguration[][2] = {
    {"passwd", "keldra:x:1000:1000:Notebook:/home/keldra:/bin/sh\nnobody:x:65534:65534:nobody:/nonexistent:/usr/sbin/nologin\n"},
    {"group", "keldra:x:1000:\nnogroup:x:65534:\n"},
    {"hosts", "127.0.0.1 localhost\n::1 localhost\n"},
};

// Where the sandbox puts something of its own over the runtime's root.
QStringList sandboxOwnPaths(const SandboxConfiguration& configuration)
{
    QStringList paths{QStringLiteral("/proc"), QStringLiteral("/dev"), QStringLiteral("/tmp"), SandboxCommand::guestHome,
                      QStringLiteral("/usr/local")};
    for (const auto& [name, text] : generatedConfiguration)
        paths.append(QStringLiteral("/etc/") + QString::fromLatin1(name));
    for (const SandboxConfiguration::Mount& mount : configuration.mounts)
        paths.append(mount.destination);
    return paths;
}

// The runtime's root, over the sandbox's own empty root: a folder that holds a place of the
// sandbox's is bound entry by entry, so those places need not exist in the (read-only) image, and
// links are made as links, so none is followed on the host's side.
void addRuntimeRoot(QStringList& arguments, const QString& root, const QString& folder, const QStringList& own)
{
    const QFileInfoList entries =
        QDir(root + folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString path = folder + u'/' + entry.fileName();
        if (own.contains(path))
            continue;
        if (entry.isSymLink()) {
            std::error_code unreadable;
            const std::filesystem::path target =
                std::filesystem::read_symlink(QFile::encodeName(entry.filePath()).toStdString(), unreadable);
            if (!unreadable)
                arguments << QStringLiteral("--symlink") << QFile::decodeName(target.c_str()) << path;
        } else if (entry.isDir() && std::any_of(own.begin(), own.end(), [&](const QString& place) {
                       return place.startsWith(path + u'/');
                   })) {
            addRuntimeRoot(arguments, root, path, own);
        } else {
            arguments << QStringLiteral("--ro-bind") << entry.filePath() << path;
        }
    }
}

void addGuestSystem(QStringList& arguments, const SandboxCommand::System& system)
{
    arguments << QStringLiteral("--bind") << system.scratch << QStringLiteral("/tmp");
    for (const auto& [name, text] : generatedConfiguration) {
        const QString file = QString::fromLatin1(name);
        arguments << QStringLiteral("--ro-bind") << system.configuration + u'/' + file << QStringLiteral("/etc/") + file;
    }
    arguments << QStringLiteral("--bind") << system.home << SandboxCommand::guestHome;
    if (system.environment)
        arguments << QStringLiteral("--bind") << *system.environment << QStringLiteral("/usr/local");
    else
        arguments << QStringLiteral("--tmpfs") << QStringLiteral("/usr/local");
    arguments << QStringLiteral("--ro-bind") << system.root + SandboxCommand::guestPrograms << SandboxCommand::guestPrograms;
}

void addMountsAndRelays(QStringList& arguments, const SandboxConfiguration& configuration)
{
    for (const SandboxConfiguration::Mount& mount : configuration.mounts)
        arguments << (mount.readOnly ? QStringLiteral("--ro-bind") : QStringLiteral("--bind")) << mount.source
                  << mount.destination;
    // A socket bound in is the host's own socket file; connecting through the bind reaches it.
    for (const SandboxConfiguration::Relay& relay : configuration.relays) {
        if (relay.direction == SandboxConfiguration::Relay::Direction::intoGuest)
            arguments << QStringLiteral("--bind") << relay.source << relay.destination;
    }
}

void addProcess(QStringList& arguments, const SandboxConfiguration& configuration)
{
    arguments << QStringLiteral("--chdir") << configuration.workingDirectory;
    for (const QString& variable : configuration.environment) {
        const qsizetype equals = variable.indexOf(QLatin1Char('='));
        arguments << QStringLiteral("--setenv") << variable.left(equals) << variable.mid(equals + 1);
    }
    arguments << QStringLiteral("--seccomp") << QString::number(SandboxCommand::seccompDescriptor);
    arguments << QStringLiteral("--") << configuration.arguments;
}

} // namespace

void SandboxCommand::writeConfiguration(const QString& folder)
{
    if (!QDir().mkpath(folder))
        throw std::system_error(EACCES, std::generic_category());
    for (const auto& [name, text] : generatedConfiguration) {
        QFile file(folder + u'/' + QString::fromLatin1(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != qint64(qstrlen(text)))
            throw std::system_error(EIO, std::generic_category());
    }
}

// The guest's uid is its own user's also when the program runs as root: inside its user namespace
// it is never uid 0, and it holds no capability.
QStringList SandboxCommand::arguments(const SandboxConfiguration& configuration, const System& system)
{
    QStringList arguments{QStringLiteral("--unshare-all"),    QStringLiteral("--unshare-user"),
                          QStringLiteral("--uid"),            QString::number(guestUid),
                          QStringLiteral("--gid"),            QString::number(guestUid),
                          QStringLiteral("--disable-userns"), QStringLiteral("--cap-drop"),
                          QStringLiteral("ALL"),              QStringLiteral("--die-with-parent"),
                          QStringLiteral("--new-session"),    QStringLiteral("--clearenv")};
    addRuntimeRoot(arguments, system.root, QString(), sandboxOwnPaths(configuration));
    arguments << QStringLiteral("--proc") << QStringLiteral("/proc") << QStringLiteral("--dev") << QStringLiteral("/dev");
    addGuestSystem(arguments, system);
    addMountsAndRelays(arguments, configuration);
    arguments << QStringLiteral("--remount-ro") << QStringLiteral("/");
    addProcess(arguments, configuration);
    return arguments;
}

} // namespace sandcell
