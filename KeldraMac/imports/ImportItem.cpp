#include "imports/ImportItem.h"

#include <QFileInfo>
#include <QUuid>

namespace keldra {

ImportItem ImportItem::chosen(const QString& fileName)
{
    ImportItem item;
    item.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    item.sourceName = fileName;
    item.title = QFileInfo(fileName).completeBaseName();
    return item;
}

bool ImportItem::isLocalOnly() const
{
    using Kind = Stage::Kind;
    return stage.kind == Kind::failed || stage.kind == Kind::staging || stage.kind == Kind::preview;
}

bool ImportItem::canUpload() const
{
    if (stage.kind != Stage::Kind::preview || !kind)
        return false;
    if (*kind != ImportKind::transcript)
        return true;
    return staged && staged->preview.kind == ImportPreview::Kind::text && !staged->preview.subtitleLines.empty();
}

} // namespace keldra
