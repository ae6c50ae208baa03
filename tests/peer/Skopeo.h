#pragma once

// skopeo with a configuration of its own: an accept-anything policy, no registries file, no stored
// credentials, and trust in one certificate authority, so nothing of this machine's containers
// setup changes what it does.

#include <sandcell/ContainerizationPreparer.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace sandcell::peer {

class Skopeo {
public:
    // certificateAuthority: a PEM file, trusted for every registry skopeo talks to.
    explicit Skopeo(const QString& certificateAuthority)
    {
        QDir().mkpath(home_.filePath("certs"));
        QFile::copy(certificateAuthority, home_.filePath("certs/ca.crt"));
        writeFile("policy.json", R"({"default":[{"type":"insecureAcceptAnything"}]})");
        writeFile("registries.conf", "");
        QDir().mkpath(home_.filePath("registries.d"));
    }

    // Runs skopeo with those global options first; returns its standard output, failing the test
    // with its messages when it does not exit 0.
    QByteArray run(const QStringList& arguments) const
    {
        QProcess process;
        QProcessEnvironment environment;
        environment.insert("PATH", QProcessEnvironment::systemEnvironment().value("PATH"));
        environment.insert("HOME", home_.path());
        environment.insert("TMPDIR", home_.path());
        environment.insert("XDG_RUNTIME_DIR", home_.path());
        environment.insert("XDG_CONFIG_HOME", home_.filePath("config"));
        environment.insert("CONTAINERS_REGISTRIES_CONF", home_.filePath("registries.conf"));
        environment.insert("REGISTRY_AUTH_FILE", home_.filePath("auth.json"));
        process.setProcessEnvironment(environment);
        process.start("skopeo", QStringList{"--policy", home_.filePath("policy.json"), "--registries.d",
                                            home_.filePath("registries.d"), "--override-os", "linux",
                                            "--override-arch", ContainerizationPreparer::hostArchitecture()}
                                    + arguments);
        const bool finished = process.waitForFinished(60000);
        const QByteArray output = process.readAllStandardOutput();
        EXPECT_TRUE(finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
            << "skopeo " << arguments.join(' ').toStdString() << ": " << process.errorString().toStdString() << "\n"
            << process.readAllStandardError().toStdString();
        return output;
    }

    // The folder of *.crt files for --src-cert-dir and --dest-cert-dir.
    QString certificates() const { return home_.filePath("certs"); }

private:
    void writeFile(const char* name, const QByteArray& bytes)
    {
        QFile file(home_.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir home_;
};

} // namespace sandcell::peer
