#include "notebooks/NotebookCellRow.h"

namespace keldra {

QString kindLabel(const NotebookCellRow& cell)
{
    if (cell.kind == QLatin1String("markdown"))
        return QStringLiteral("Text");
    if (cell.kind == QLatin1String("chart"))
        return QStringLiteral("Chart");
    if (cell.kind == QLatin1String("data"))
        return QStringLiteral("Data");
    if (cell.kind == QLatin1String("math"))
        return QStringLiteral("Math");
    return QStringLiteral("Code");
}

QString editorLanguage(const NotebookCellRow& cell)
{
    if (cell.kind == QLatin1String("python") || cell.kind == QLatin1String("sql") || cell.kind == QLatin1String("markdown"))
        return cell.kind;
    if (cell.kind == QLatin1String("chart"))
        return QStringLiteral("json");
    if (cell.kind == QLatin1String("math"))
        return QStringLiteral("latex");
    if (cell.kind == QLatin1String("data")) {
        const auto format = cell.attributes.values.find(QStringLiteral("format"));
        return format != cell.attributes.values.end() && format->second == QLatin1String("json") ? QStringLiteral("json")
                                                                                                  : QString();
    }
    return cell.language.value_or(QString());
}

} // namespace keldra
