/*
 * Creates the item for a newly chosen file and derives from its stage, kind and staged preview
 * whether it is still local and may be uploaded.
 */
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
    // A failed, staging or already uploading item is refused whatever its kind.
    return stage.kind == Stage::Kind::preview && kind && !transcriptProblem();
}

std::optional<QString> ImportItem::transcriptProblem() const
{
    if (kind != ImportKind::transcript || !staged || staged->preview.kind != ImportPreview::Kind::text
        || !staged->preview.subtitleLines.empty())
        return std::nullopt;
    // The specific problem found in the subtitles wins over the general sentence below.
    if (staged->preview.subtitleProblem)
        return staged->preview.subtitleProblem;
    return QStringLiteral("Transcriptions need timed lines (VTT or SRT). This file has no timing, so it can be "
                          "imported as notes instead.");
}

} // namespace keldra
