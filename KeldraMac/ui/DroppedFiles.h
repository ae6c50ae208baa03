#pragma once

#include <QList>
#include <QUrl>

class QMimeData;

namespace keldra {

// The local files a drag carries, in its order; empty when it carries none.
QList<QUrl> droppedLocalFiles(const QMimeData& data);

} // namespace keldra
