/*
 * Builds a DataBlock from one parsed data fence: the attributes give its id, source and computing
 * block, the body its dataset.
 */
#include "notebooks/DataBlock.h"

#include "charts/ScientificCell.h"

#include <nlohmann/json.hpp>

namespace keldra {

namespace {

std::optional<QString> fenceValue(const FenceAttributes& attributes, const char* key)
{
    const auto found = attributes.values.find(QString::fromLatin1(key));
    return found == attributes.values.end() ? std::nullopt : std::optional<QString>(found->second);
}

std::optional<ScientificDataset> fenceDataset(const ScientificCell& cell)
{
    // A fence without a format gives an empty optional, which is unequal to "json" and so goes to
    // CSV.
    if (fenceValue(cell.attributes, "format") != QStringLiteral("json"))
        return ScientificDataset::fromCsv(cell.body);
    const QByteArray bytes = cell.body.toUtf8();
    // With exceptions switched off, malformed JSON comes back as a discarded value instead of
    // throwing.
    const json::Json records = json::Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (records.is_discarded())
        return std::nullopt;
    return ScientificDataset::fromRecords(records);
}

} // namespace

DataBlock DataBlock::fromCell(const ScientificCell& cell)
{
    DataBlock block;
    block.id = cell.attributes.id.value_or(QStringLiteral("data") + QString::number(cell.index));
    block.source = fenceValue(cell.attributes, "source");
    // Without the flag "of" is ignored; with it, "#load" and "load" both give "load".
    if (cell.attributes.flags.contains(QStringLiteral("generated"))) {
        std::optional<QString> of = fenceValue(cell.attributes, "of");
        if (of && of->startsWith(u'#'))
            of->remove(0, 1);
        block.computedBy = std::move(of);
    }
    block.dataset = fenceDataset(cell);
    return block;
}

} // namespace keldra
