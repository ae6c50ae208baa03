#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

class QWidget;

namespace keldra {

// The modal open panel of the imports: several files, no folders, these name globs, "Import" as
// the button. The chosen files, or none when cancelled.
QList<QUrl> importOpenPanel(QWidget* parent, const QStringList& globs, const QString& message);

} // namespace keldra
