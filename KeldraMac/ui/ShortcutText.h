#pragma once

#include <QKeySequence>
#include <QString>

namespace keldra::ShortcutText {

// A shortcut as this desktop writes it ("Ctrl+Shift+Z", "Ctrl+,").
QString of(const QKeySequence& keys);
QString of(QKeyCombination keys);

// A control's hint with its shortcut: "Compose (Ctrl+N)".
QString hint(const QString& label, QKeyCombination keys);

} // namespace keldra::ShortcutText
