/*
 * Keeps only a drag's file URLs, without checking that the files exist.
 */
#include "ui/DroppedFiles.h"

#include <QMimeData>

namespace keldra {

QList<QUrl> droppedLocalFiles(const QMimeData& data)
{
    QList<QUrl> files;
    for (const QUrl& url : data.urls())
        if (url.isLocalFile())
            files << url;
    return files;
}

} // namespace keldra
