#include "SandboxCommand.h"

#include "sandcell/SandboxConfiguration.h"

#include <QFileInfo>

namespace sandcell {

namespace {

// The top-level host entries a program needs besides /usr and /etc: Debian links them into /usr,
// older layouts have folders.
constexpr const char* sandboxRootEntries[] = {"bin", "sbin", "lib", "lib32", "lib64", "libx32"};

void addHostSystem(QStringList& arguments)
{
    arguments << QStringLiteral("--ro-bind") << QStringLiteral("/usr") << QStringLiteral("/usr");
    arguments << QStringLiteral("--ro-bind") << QStringLiteral("/etc") << QStringLiteral("/etc");
    for (const char* name : sandboxRootEntries) {
        const QString path = QStringLiteral("/") + QString::fromLatin1(name);
        const QFileInfo entry(path);
        if (entry.isSymLink())
            arguments << QStringLiteral("--symlink") << entry.symLinkTarget() << path;
        else if (entry.isDir())
            arguments << QStringLiteral("--ro-bind") << path << path;
    }
    arguments << QStringLiteral("--proc") << QStringLiteral("/proc") << QStringLiteral("--dev") << QStringLiteral("/dev");
}

void addGuestSystem(QStringList& arguments, const SandboxCommand::System& system)
{
    arguments << QStringLiteral("--bind") << system.scratch << QStringLiteral("/tmp");
    arguments << QStringLiteral("--dir") << QStringLiteral("/root");
    if (system.environment)
        arguments << QStringLiteral("--bind") << *system.environment << QStringLiteral("/usr/local");
    else
        arguments << QStringLiteral("--tmpfs") << QStringLiteral("/usr/local");
    arguments << QStringLiteral("--ro-bind") << system.guest << SandboxCommand::guestPrograms;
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

QStringList SandboxCommand::arguments(const SandboxConfiguration& configuration, const System& system)
{
    QStringList arguments{QStringLiteral("--unshare-all"),    QStringLiteral("--unshare-user"),
                          QStringLiteral("--disable-userns"), QStringLiteral("--cap-drop"),
                          QStringLiteral("ALL"),              QStringLiteral("--die-with-parent"),
                          QStringLiteral("--new-session"),    QStringLiteral("--clearenv")};
    addHostSystem(arguments);
    addGuestSystem(arguments, system);
    addMountsAndRelays(arguments, configuration);
    addProcess(arguments, configuration);
    return arguments;
}

} // namespace sandcell
