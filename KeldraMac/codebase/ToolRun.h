#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcessEnvironment>
#include <QStringList>

#include <chrono>
#include <optional>

class QProcess;

namespace keldra {

// One run of the command-line tool: its standard output gathered as it comes, the run ended at
// its limit or once the output passes the cap (SIGTERM, then SIGKILL after the grace). Standard
// input and error are the null device; none of the program's other files reach the child.
class ToolRun : public QObject {
    Q_OBJECT

public:
    ToolRun(const QString& tool, const QStringList& arguments, const QProcessEnvironment& environment,
            std::chrono::seconds limit, qsizetype outputLimit, std::chrono::milliseconds terminateGrace);
    // A tool still running is killed.
    ~ToolRun() override;

    bool ended() const { return ended_; }
    // The output, or none for a run that could not start, was ended early or wrote too much.
    const std::optional<QByteArray>& result() const { return result_; }
    // The tool never ran: no result for that reason, not for a limit.
    bool failedToStart() const { return failedToStart_; }
    // Gives the run up: no result; a tool still running is ended (SIGTERM, then SIGKILL after the grace).
    void endEarly();

signals:
    void done();

private:
    void take();
    void finish();
    void end(std::optional<QByteArray> value);

    QProcess* process_;
    qsizetype outputLimit_;
    std::chrono::milliseconds terminateGrace_;
    QByteArray output_;
    std::optional<QByteArray> result_;
    bool gaveUp_ = false;
    bool failedToStart_ = false;
    bool ended_ = false;
};

} // namespace keldra
