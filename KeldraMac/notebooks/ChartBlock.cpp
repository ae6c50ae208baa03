/*
 * Builds a chart block from a fence: the body is kept as it is, translated over the datasets, and
 * given a line on where its data comes from. The translation has to come before that line, which
 * depends on whether it succeeded.
 */
#include "notebooks/ChartBlock.h"

#include "charts/ScientificCell.h"
#include "charts/VLSpec.h"
#include "core/PlatformWords.h"

namespace keldra {

namespace {

std::optional<QString> chartProvenance(const ScientificCell& cell, const ChartTranslation& model,
                                       const std::map<QString, DataBlock>& dataBlocks)
{
    const std::optional<VLSpec> chartDefinition = VLSpec::decode(cell.body);
    if (chartDefinition && chartDefinition->data.name) {
        const QString& name = *chartDefinition->data.name;
        // A block that is found settles the answer. Its computing cell takes precedence over its
        // source, as in "Data: #sales, computed by #clean", and with neither there is no line at
        // all.
        if (const auto block = dataBlocks.find(name); block != dataBlocks.end()) {
            if (block->second.computedBy)
                return QStringLiteral("Data: #") + name + QStringLiteral(", computed by #") + *block->second.computedBy;
            if (block->second.source)
                return QStringLiteral("Data: #") + name + QStringLiteral(" \u00b7 ") + *block->second.source;
            return std::nullopt;
        }
    }
    // Reached when the body does not decode, names no data, or names data that no block defines.
    if (std::holds_alternative<ChartModel>(model))
        return QStringLiteral("Data: written in the chart");
    return std::nullopt;
}

} // namespace

std::optional<QString> ChartBlock::captionOf(const FenceAttributes& attributes)
{
    const auto caption = attributes.values.find(QStringLiteral("caption"));
    // A caption that is present but empty is returned as an empty string, not as absent.
    return caption == attributes.values.end() ? std::nullopt : std::optional<QString>(caption->second);
}

ChartBlock ChartBlock::fromCell(const ScientificCell& cell, const std::map<QString, ScientificDataset>& datasets,
                                const std::map<QString, DataBlock>& dataBlocks)
{
    ChartBlock block;
    block.caption = captionOf(cell.attributes);
    block.json = cell.body;
    block.model = ChartModel::make(cell.body, datasets);
    block.provenance = chartProvenance(cell, block.model, dataBlocks);
    return block;
}

const QString& ChartBlock::drawnByPythonError()
{
    // The wording is adapted once, on the first call, and the same string is returned from then
    // on.
    static const QString text = PlatformWords::local(QStringLiteral("This chart is drawn by Python on this Mac: run the notebook to draw it."));
    return text;
}

} // namespace keldra
