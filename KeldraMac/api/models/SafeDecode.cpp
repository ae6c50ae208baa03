/*
 * Reports decoding problems to the local console and to the remote log. The reporters that handle
 * input data build two texts: the console one shows the input or a preview of it, and the remote
 * one gives a byte count in its place. report() sends one text unchanged to both.
 */
#include "SafeDecode.h"

#include "core/Console.h"
#include "logging/RemoteLog.h"

#include <QStringDecoder>
#include <QThreadPool>

#include <algorithm>

namespace keldra {

void SafeDecode::logRemotely(const QString& text)
{
    // The task owns its handle and its copy of the text, so it can run after the caller has
    // returned; with no current logger the remote entry is dropped.
    if (auto remote = RemoteLog::current()) {
        QThreadPool::globalInstance()->start([remote = std::move(remote), text] {
            remote->log(RemoteLog::Level::error, text, QStringLiteral("SafeDecode"), std::nullopt);
        });
    }
}

void SafeDecode::report(const QString& text)
{
    printLine(lcApi, QtWarningMsg, text);
    logRemotely(text);
}

std::optional<QString> SafeDecode::utf8Preview(const QByteArray& data, qsizetype bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder converts only when its result becomes a QString, so hasError() means something
    // only after this assignment, and the type must not become auto.
    QString text = decoder(data.left(bytes));
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// A line without a label joins the preview after ": " on the same line.
void SafeDecode::reportWithPreview(const QString& line, const char* label, const QByteArray& data,
                                   qsizetype previewBytes)
{
    const QString lead = label ? line + QStringLiteral("\n") + QLatin1String(label) + QStringLiteral(": ")
                               : line + QStringLiteral(": ");
    printLine(lcApi, QtWarningMsg, lead + utf8Preview(data, previewBytes).value_or(QStringLiteral("<non-utf8>")));
    // The count is that of the whole data, not of the preview: 5000 bytes previewed at 200 are
    // logged as 5000.
    logRemotely(lead + QStringLiteral("(withheld, %1 bytes)").arg(data.size()));
}

void SafeDecode::reportFailure(const QString& lead, const DecodingError& error)
{
    const QString& input = error.quotedInput();
    printLine(lcApi, QtWarningMsg, lead + error.descriptionWithInput());
    // Without quoted input there is nothing to withhold. Otherwise the cut relies on
    // descriptionWithInput() ending in exactly that input; it counts UTF-16 units while the note
    // counts UTF-8 bytes, so a lone "é" is cut as 1 and reported as 2.
    if (input.isEmpty())
        logRemotely(lead + error.description());
    else
        logRemotely(lead + error.descriptionWithInput().chopped(input.size())
                    + QStringLiteral("(withheld, %1 bytes)").arg(input.toUtf8().size()));
}

void SafeDecode::reportFailureWithPreview(const QString& lead, const DecodingError& error, const char* label,
                                          const QByteArray& data, qsizetype previewBytes)
{
    const QString& input = error.quotedInput();
    if (input.isEmpty()) {
        reportWithPreview(lead + error.description(), label, data, previewBytes);
        return;
    }
    const QString line = lead + error.descriptionWithInput();
    const QString printed = label ? line + QStringLiteral("\n") + QLatin1String(label) + QStringLiteral(": ")
                                  : line + QStringLiteral(": ");
    printLine(lcApi, QtWarningMsg, printed + utf8Preview(data, previewBytes).value_or(QStringLiteral("<non-utf8>")));
    // Only the quoted input's size goes out here; the label and the preview stay on the console.
    logRemotely(line.chopped(input.size()) + QStringLiteral("(withheld, %1 bytes)").arg(input.toUtf8().size()));
}

bool SafeDecode::isListOfObjects(const json::Json& value)
{
    // An empty array passes, since all_of holds over nothing; null or a single object does not.
    return value.is_array() && std::all_of(value.begin(), value.end(), [](const json::Json& e) { return e.is_object(); });
}

} // namespace keldra
