#pragma once

#include <QLoggingCategory>
#include <QString>

namespace keldra {

Q_DECLARE_LOGGING_CATEGORY(lcConsole)

// Prints one diagnostic line ("[Tag] ...") on standard output. Thread-safe.
void printLine(const QString& line);

// Routes Qt's messages: the console category and other info/debug lines to standard output,
// warnings and worse to standard error. Installed once by every executable's main.
void installConsoleMessageHandler();

} // namespace keldra
