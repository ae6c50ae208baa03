#pragma once

#include <QLoggingCategory>
#include <QString>

namespace keldra {

// One category per area, named "keldra.<area>". Debug lines (one per row, request or stream) are
// off unless the logging rules turn them on, e.g. QT_LOGGING_RULES="keldra.sync.debug=true";
// info and warnings are on.
Q_DECLARE_LOGGING_CATEGORY(lcCore)
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
Q_DECLARE_LOGGING_CATEGORY(lcApi)
Q_DECLARE_LOGGING_CATEGORY(lcStorage)
Q_DECLARE_LOGGING_CATEGORY(lcSync)
Q_DECLARE_LOGGING_CATEGORY(lcAuth)
Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcMemories)
Q_DECLARE_LOGGING_CATEGORY(lcAudio)

// Prints one diagnostic line ("[Tag] ...") on standard output at the level (QtDebugMsg, QtInfoMsg
// or QtWarningMsg) if the area's category lets that level through. Thread-safe.
void printLine(QMessageLogger::CategoryFunction category, QtMsgType level, const QString& line);

// Routes Qt's messages: the "keldra.*" categories at every level and other info/debug lines to
// standard output, other warnings and worse to standard error. Installed once by every
// executable's main.
void installConsoleMessageHandler();

} // namespace keldra
