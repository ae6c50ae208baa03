/*
 * Turns key sequences into the platform's native notation; the hint puts that text in brackets
 * after a label.
 */
#include "ui/ShortcutText.h"

namespace keldra::ShortcutText {

QString of(const QKeySequence& keys)
{
    return keys.toString(QKeySequence::NativeText);
}

QString of(QKeyCombination keys)
{
    return of(QKeySequence(keys));
}

QString hint(const QString& label, QKeyCombination keys)
{
    return label + QStringLiteral(" (") + of(keys) + QLatin1Char(')');
}

} // namespace keldra::ShortcutText
