/*
 * Escapes the text, then wraps it, so an empty text gives two quotes.
 */
#include "Quoted.h"

namespace keldra {

QString quoted(const QString& text)
{
    QString escaped = text;
    // Backslashes go first, or those added before quotes would be doubled.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace keldra
