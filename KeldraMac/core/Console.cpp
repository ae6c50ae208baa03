#include "Console.h"

#include <cstdio>
#include <mutex>

namespace keldra {

Q_LOGGING_CATEGORY(lcConsole, "keldra.console", QtInfoMsg)

void printLine(const QString& line)
{
    qCInfo(lcConsole).noquote() << line;
}

namespace {

std::mutex outputMutex;

void writeMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    const QByteArray bytes = message.toUtf8();
    std::lock_guard lock(outputMutex);
    FILE* stream = (type == QtInfoMsg || type == QtDebugMsg) ? stdout : stderr;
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
