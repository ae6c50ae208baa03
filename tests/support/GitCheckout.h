/*
 * Builds a small real repository in a temporary folder that is deleted with the object. The
 * constructor makes the first commit through write and git, which tests can call again to add
 * history.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace keldra::test {

// A Git checkout in a folder of its own with one commit on "main", made by git with no user or
// system configuration read.
class GitCheckout {
public:
    GitCheckout()
    {
        git({"init", "-q", "-b", "main"});
        write(QStringLiteral("README.md"), "hello\n");
        git({"add", "README.md"});
        // The identity is given on the command line, since no configuration supplies one and git
        // refuses to commit without it.
        git({"-c", "user.name=Test", "-c", "user.email=test@example.com", "commit", "-q", "-m", "first"});
    }

    QString path() const { return folder.path(); }

    void write(const QString& name, const QByteArray& text)
    {
        // The file is closed on return, so its text is on disk before a following git call.
        QFile file(QDir(folder.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    void git(const QStringList& arguments)
    {
        QProcess process;
        // Starts empty, so the test process's own variables, GIT_DIR among them, do not reach git.
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        environment.insert(QStringLiteral("HOME"), folder.path());
        environment.insert(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(folder.path());
        process.start(QStringLiteral("git"), arguments);
        // Fails when git cannot start or runs longer than 30 seconds.
        ASSERT_TRUE(process.waitForFinished(30000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }

private:
    QTemporaryDir folder;
};

} // namespace keldra::test
