/*
 * Sends diagnostic lines through Qt's logging and writes them to the console. printLine filters by
 * category and level and hands the line to Qt, which calls writeMessage once
 * installConsoleMessageHandler has run; there it is redacted and written under one lock.
 */
#include "Console.h"

#include "core/LogRedactor.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace keldra {

Q_LOGGING_CATEGORY(lcCore, "keldra.core", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPlatform, "keldra.platform", QtInfoMsg)
Q_LOGGING_CATEGORY(lcApi, "keldra.api", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStorage, "keldra.storage", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSync, "keldra.sync", QtInfoMsg)
Q_LOGGING_CATEGORY(lcAuth, "keldra.auth", QtInfoMsg)
Q_LOGGING_CATEGORY(lcApp, "keldra.app", QtInfoMsg)
Q_LOGGING_CATEGORY(lcMemories, "keldra.memories", QtInfoMsg)
Q_LOGGING_CATEGORY(lcAudio, "keldra.audio", QtInfoMsg)

void printLine(QMessageLogger::CategoryFunction category, QtMsgType level, const QString& line)
{
    if (!category().isEnabled(level))
        return;
    const QMessageLogger logger;
    switch (level) {
    case QtDebugMsg:
        // noquote keeps QDebug from putting the string in quotes and escaping its contents.
        logger.debug(category).noquote() << line;
        break;
    case QtWarningMsg:
        logger.warning(category).noquote() << line;
        break;
    // Levels other than debug and warning are printed as info.
    default:
        logger.info(category).noquote() << line;
        break;
    }
}

namespace {

std::mutex outputMutex;

// The program's own lines are standard output lines whatever their level; the level only decides
// whether they are printed.
bool isProgramLine(const QMessageLogContext& context)
{
    // The category pointer may be null, so it is tested before the comparison.
    return context.category && std::strncmp(context.category, "keldra.", 7) == 0;
}

void writeMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const QByteArray bytes = log_redactor::redact(message).toUtf8();
    // Held until after the flush, so that lines from several threads do not mix.
    std::lock_guard lock(outputMutex);
    FILE* stream = (isProgramLine(context) || type == QtInfoMsg || type == QtDebugMsg) ? stdout : stderr;
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

} // namespace

void installConsoleMessageHandler()
{
    qInstallMessageHandler(writeMessage);
}

} // namespace keldra
