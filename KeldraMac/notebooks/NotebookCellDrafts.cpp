/*
 * Writes drafts as compact JSON such as {"c1":{"text":"x","revision":3}} and reads them back; text
 * that is not a JSON object gives no drafts.
 */
#include "notebooks/NotebookCellDrafts.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace keldra {

QString notebookCellDraftsText(const NotebookCellDrafts& drafts)
{
    QJsonObject cells;
    for (const auto& [id, draft] : drafts)
        cells.insert(id, QJsonObject{{QStringLiteral("text"), draft.text}, {QStringLiteral("revision"), draft.revision}});
    return QString::fromUtf8(QJsonDocument(cells).toJson(QJsonDocument::Compact));
}

NotebookCellDrafts notebookCellDrafts(const QString& text)
{
    NotebookCellDrafts drafts;
    const QJsonObject cells = QJsonDocument::fromJson(text.toUtf8()).object();
    for (auto cell = cells.begin(); cell != cells.end(); ++cell) {
        const QJsonObject entry = cell.value().toObject();
        const QJsonValue source = entry.value(QStringLiteral("text"));
        // Only the blank test trims: the draft keeps its text with all spaces. A missing revision
        // reads as 0.
        if (source.isString() && !source.toString().trimmed().isEmpty())
            drafts[cell.key()] = {source.toString(), entry.value(QStringLiteral("revision")).toInteger()};
    }
    return drafts;
}

} // namespace keldra
