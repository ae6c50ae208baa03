#include "ThreadConcern.h"

#include "logging/RemoteLog.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace keldra {

namespace {
const QString concernMessage = QStringLiteral("User flagged a concern about a Thread");
const QString concernCategory = QStringLiteral("ThreadFeedback");
} // namespace

QString ThreadConcern::keyValuesJSON() const
{
    const QJsonObject values{
        {QStringLiteral("threadId"), threadId},
        {QStringLiteral("concern"), concern},
        {QStringLiteral("group"), group},
        {QStringLiteral("pipelineState"), pipelineState},
        {QStringLiteral("userStatus"), userStatus},
    };
    return QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact));
}

void ThreadConcern::record() const
{
    // Only the log service keeps it (it indexes the key values as fields of the entry); with none
    // configured nothing is recorded, so the user's words never reach standard output.
    if (const auto log = RemoteLog::current())
        log->log(RemoteLog::Level::warning, concernMessage, concernCategory, std::nullopt, keyValuesJSON());
}

} // namespace keldra
