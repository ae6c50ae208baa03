#include "SandboxCommand.h"

#include "sandcell/SandboxConfiguration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <system_error>

namespace sandcell {

namespace {

// The top-level host entries a program needs besides /usr: Debian links them into /usr, older
// layouts have folders.
constexpr const char* sandboxRootEntries[] = {"bin", "sbin", "lib", "lib32", "lib64", "libx32"};

// What Python, pip, ipykernel and the chart tools read of the host's /etc; never its accounts,
// keys or the rest. The ssl folder only for its certificates: beside them are private keys.
// Python's own configuration is in the folders named after it ("python3", "python3.11").
constexpr const char* hostConfiguration[] = {"ld.so.cache", "ssl/certs", "ssl/openssl.cnf", "alternatives", "localtime",
                                             "timezone",    "fonts",     "mime.types",      "nsswitch.conf"};

// The guest's own accounts and names: its one user, and only the loopback names.
constexpr const char* generatedConfiguration[][2] = {
    {"passwd", "keldra:x:1000:1000:Notebook:/home/keldra:/bin/sh\nnobody:x:65534:65534:nobody:/nonexistent:/usr/sbin/nologin\n"},
    {"group", "keldra:x:1000:\nnogroup:x:65534:\n"},
    {"hosts", "127.0.0.1 localhost\n::1 localhost\n"},
};

void addHostSystem(QStringList& arguments)
{
    arguments << QStringLiteral("--ro-bind") << QStringLiteral("/usr") << QStringLiteral("/usr");
    QStringList names = QDir(QStringLiteral("/etc")).entryList({QStringLiteral("python3*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const char* name : hostConfiguration)
        names.append(QString::fromLatin1(name));
    for (const QString& name : names) {
        const QString path = QStringLiteral("/etc/") + name;
        if (QFileInfo::exists(path))
            arguments << QStringLiteral("--ro-bind") << path << path;
    }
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
    for (const auto& [name, text] : generatedConfiguration) {
        const QString file = QString::fromLatin1(name);
        arguments << QStringLiteral("--ro-bind") << system.configuration + u'/' + file << QStringLiteral("/etc/") + file;
    }
    arguments << QStringLiteral("--bind") << system.home << SandboxCommand::guestHome;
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
    addHostSystem(arguments);
    addGuestSystem(arguments, system);
    addMountsAndRelays(arguments, configuration);
    arguments << QStringLiteral("--remount-ro") << QStringLiteral("/");
    addProcess(arguments, configuration);
    return arguments;
}

} // namespace sandcell
