#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace sandcell {

struct SandboxConfiguration;

// The bubblewrap command line of a notebook sandbox. Every namespace is unshared, so the guest
// has only its own loopback; the root is an empty tmpfs holding the runtime's unpacked root file
// system read-only (nothing of the host's system), its own generated accounts, a private /proc
// and a minimal /dev, and no sysfs; the root is then made read-only, so the guest writes only into
// host folders. The kernel runs as the guest's one unprivileged user. The notebook environment's venv is the guest's /usr/local, so its python3 comes first on
// the guest's PATH, with the image's own guest programs (its /usr/local/sbin) bound back over it.
class SandboxCommand {
public:
    // The host folders that make up the guest's own system.
    struct System {
        // The runtime's unpacked root file system, with the guest's programs in guestPrograms.
        QString root;
        // The notebook's venv, none for the host's own Python.
        std::optional<QString> environment;
        // The guest's /tmp and its user's home, on disk rather than in memory.
        QString scratch;
        QString home;
        // Holds the files writeConfiguration() made.
        QString configuration;
    };

    SandboxCommand() = delete;

    // The guest's end of the kernel socket: a listening socket it inherits as this descriptor.
    static constexpr int kernelSocketDescriptor = 3;
    static constexpr int seccompDescriptor = 4;
    static inline const QString guestPrograms = QStringLiteral("/usr/local/sbin");
    static constexpr int guestUid = 1000;
    static inline const QString guestHome = QStringLiteral("/home/keldra");

    // Writes the guest's passwd, group and hosts into the folder, made when missing; throws
    // std::system_error.
    static void writeConfiguration(const QString& folder);

    // bubblewrap's arguments, without the program itself. The relays out of the guest are not
    // here: the kernel socket arrives as a descriptor.
    static QStringList arguments(const SandboxConfiguration& configuration, const System& system);
};

} // namespace sandcell
