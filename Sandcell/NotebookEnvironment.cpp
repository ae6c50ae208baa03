/*
 * Builds, reuses and removes the Python environment of a notebook. prepare() asks for the
 * environment's record and, when none reads, has buildEnvironment() make the venv and the record
 * in a staging folder and rename it into place. The staging path is fixed per notebook, so two
 * prepare() calls for one notebook must not overlap.
 */
#include "NotebookEnvironment.h"

#include <QFile>
#include <QProcess>

#include <filesystem>
#include <string>

namespace sandcell {

namespace {

namespace fs = std::filesystem;

// A folder path without its trailing "/": with one, a link planted at the name would be followed.
fs::path environmentPath(const QString& folder)
{
    QString path = folder;
    // "/a/env//" becomes "/a/env", while the root "/" keeps its only character.
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return fs::path(QFile::encodeName(path).toStdString());
}

constexpr int venvTimeoutMilliseconds = 120000;

NotebookEnvironment::BuildError venvFailure(const std::string& how)
{
    return NotebookEnvironment::BuildError("Python's environment could not be made: "
                                           + NotebookEnvironment::interpreter.toStdString() + " -m venv " + how + ".");
}

// Isolated from the user's Python settings; the system's packages stay visible, pip among them.
void makeVenv(const fs::path& folder)
{
    QProcess venv;
    venv.setStandardOutputFile(QProcess::nullDevice());
    venv.setStandardErrorFile(QProcess::nullDevice());
    venv.start(NotebookEnvironment::interpreter,
               {QStringLiteral("-I"), QStringLiteral("-m"), QStringLiteral("venv"),
                QStringLiteral("--system-site-packages"), QStringLiteral("--without-pip"),
                QFile::decodeName(folder.c_str())});
    if (!venv.waitForStarted())
        throw venvFailure("could not be started");
    if (!venv.waitForFinished(venvTimeoutMilliseconds)) {
        venv.kill();
        // Waits again after the kill so that the process has ended before the QProcess is
        // destroyed.
        venv.waitForFinished();
        throw venvFailure("did not finish");
    }
    // A crash is checked apart from the code, because the exit code only has meaning after a
    // normal exit.
    if (venv.exitStatus() != QProcess::NormalExit || venv.exitCode() != 0)
        throw venvFailure("ended with code " + std::to_string(venv.exitCode()));
}

void writeEnvironmentRecord(const fs::path& file, const NotebookFolders::Environment& record)
{
    QFile out(QFile::decodeName(file.c_str()));
    const QByteArray bytes = record.encoded();
    // flush() brings out errors of buffered data, such as a full disk, here; at the closing of the
    // file they would go unnoticed.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size() || !out.flush())
        throw fs::filesystem_error("The environment record cannot be written", file,
                                   std::make_error_code(std::errc::io_error));
}

void buildEnvironment(const fs::path& env, const fs::path& staging, const NotebookFolders::Environment& record)
{
    std::error_code ignored;
    // Clears an environment without a readable record and the remains of an interrupted build.
    // Errors are ignored here; an env folder that still has content makes the rename below fail.
    fs::remove_all(env, ignored);
    fs::remove_all(staging, ignored);
    fs::create_directories(staging);
    makeVenv(staging / NotebookEnvironment::venvName.toStdString());
    writeEnvironmentRecord(staging / "environment.json", record);
    // The rename comes last, after the venv and its record are complete. A failure before it
    // leaves only the staging folder, which the next build clears.
    fs::rename(staging, env);
}

} // namespace

EnvironmentMounts NotebookEnvironment::prepare(const NotebookFolders& folders, const QString& notebookId,
                                               const PreparedRuntime& runtime,
                                               const NotebookFolders::Environment& record)
{
    const fs::path env = environmentPath(folders.environment(notebookId));
    if (!folders.readEnvironment(notebookId))
        buildEnvironment(env, environmentPath(folders.folder(notebookId) + QStringLiteral("env.staging")), record);
    return EnvironmentMounts{runtime.baseRootfs(), QFile::decodeName((env / venvName.toStdString()).c_str())};
}

void NotebookEnvironment::remove(const NotebookFolders& folders, const QString& notebookId)
{
    // remove_all() does not fail on a missing folder, and it removes a link itself, not its
    // target.
    fs::remove_all(environmentPath(folders.environment(notebookId)));
}

} // namespace sandcell
