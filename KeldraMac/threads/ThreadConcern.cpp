#include "ThreadConcern.h"

#include "core/Console.h"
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
    const QString keyValues = keyValuesJSON();
    printLine(lcApp, QtWarningMsg,
              QLatin1Char('[') + concernCategory + QStringLiteral("] ") + concernMessage + QLatin1Char(' ') + keyValues);
    // The service indexes the key values as fields of the entry, apart from its message.
    if (const auto log = RemoteLog::current())
        log->log(RemoteLog::Level::warning, concernMessage, concernCategory, std::nullopt, keyValues);
}

} // namespace keldra
