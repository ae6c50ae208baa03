#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace keldra {

// Where an installed program lives: each version unpacked in "versions/<build>/" under one root,
// and the link "current" naming the one that runs. The program is "bin/keldra" inside a version.
class UpdateInstallation {
public:
    explicit UpdateInstallation(QString root);

    // The installation the program at this path runs from: ".../versions/<build>/bin/keldra" with a
    // "current" link beside "versions". None for a program run from anywhere else (a build folder,
    // a distribution's package), which does not update itself.
    static std::optional<UpdateInstallation> ofProgram(const QString& programPath);

    const QString& root() const { return root_; }
    QString versionFolder(const QString& build) const;
    QString programPath(const QString& build) const;
    // The program of whichever version "current" names when it is started.
    QString currentProgramPath() const;
    // The build that "current" names, when it names one of the versions.
    std::optional<QString> currentBuild() const;

    // Points "current" at the build with one atomic rename of a new link over it, so that a crash
    // leaves either version whole. Throws UpdateError (installFailed) when the version is not
    // unpacked or the link cannot be replaced; "current" is unchanged then.
    void makeCurrent(const QString& build) const;

    // Starts the build's program by its absolute path, detached; false when it could not start.
    bool relaunch(const QString& build, const QStringList& arguments) const;

private:
    QString root_;
};

} // namespace keldra
