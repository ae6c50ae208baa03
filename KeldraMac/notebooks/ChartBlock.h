#pragma once

#include "charts/ChartModel.h"
#include "charts/ChartRender.h"
#include "charts/FenceAttributes.h"
#include "notebooks/ChartReferenceIssue.h"
#include "notebooks/DataBlock.h"

#include <QString>

#include <map>
#include <optional>

namespace keldra {

struct ScientificCell;

// A chart of a document or notebook with where its data comes from and, for notebook charts,
// the state of its drawing made by Python.
struct ChartBlock {
    std::optional<QString> caption;
    QString json;
    ChartTranslation model;
    // One line on where the chart's data comes from.
    std::optional<QString> provenance;
    std::optional<ChartReferenceIssue> issue;
    std::optional<QString> badge;
    std::optional<QString> cellId;
    std::optional<ChartRender> render;
    std::optional<QString> renderNote;
    std::optional<QString> renderError;

    // A chart fence translated over the named datasets; its provenance from the data block its
    // data name finds, else "Data: written in the chart" when it translated.
    static ChartBlock fromCell(const ScientificCell& cell, const std::map<QString, ScientificDataset>& datasets,
                               const std::map<QString, DataBlock>& dataBlocks);

    // The fence attribute "caption".
    static std::optional<QString> captionOf(const FenceAttributes& attributes);
    // The render error of a notebook chart that only Python draws, until it is drawn.
    static const QString& drawnByPythonError();

    bool translated() const { return std::holds_alternative<ChartModel>(model); }
};

} // namespace keldra
