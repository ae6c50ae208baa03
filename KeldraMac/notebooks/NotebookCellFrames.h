#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace keldra {

// Where each shown cell row lies in the cell column (origin at the column's top-left, y down), so that
// a point in the column can be turned into the cell under it.
class NotebookCellFrames {
public:
    void setFrame(const QString& cellId, const QRectF& frame);
    void remove(const QString& cellId);
    // The first stored cell whose frame holds the point; a frame holds its left and top edges but not
    // its right and bottom ones, so rows that touch never both claim a point.
    std::optional<QString> cellAt(const QPointF& point) const;

    const std::vector<std::pair<QString, QRectF>>& frames() const { return frames_; }

private:
    std::vector<std::pair<QString, QRectF>> frames_;
};

} // namespace keldra
