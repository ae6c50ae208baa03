#pragma once

#include "api/models/TranscriptSegmentDTO.h"
#include "memories/views/MacTranscriptSegmentRow.h"
#include "ui/PaintedRowsAccessible.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QAbstractScrollArea;

namespace keldra {

class MacMemoryAudioPlayer;
class VisibleRows;

// A memory's transcript filtered by a query: one painted row per matching segment, in transcript
// order, with speaker runs and headings worked out over the matching segments alone. It sits in a
// scroll area and is as tall as all its rows; rows are laid out exactly when they come on screen
// and in small batches after, and are guessed until then, so a long transcript shows at once.
// As rows scroll it records in the visible rows which segments are at least half on screen.
class MacTranscriptSegmentList : public QWidget, public PaintedRows {
    Q_OBJECT

public:
    MacTranscriptSegmentList(MacMemoryAudioPlayer& player, VisibleRows& visibleRows, QWidget* parent = nullptr);
    ~MacTranscriptSegmentList() override;

    const std::vector<TranscriptSegmentDTO>& segments() const { return segments_; }
    void setSegments(std::vector<TranscriptSegmentDTO> segments);
    // The raw search text; trimmed for matching and tinting, shown as typed when nothing matches.
    const QString& query() const { return query_; }
    void setQuery(const QString& query);

    const std::vector<MacTranscriptSegmentRow>& rows() const { return rows_; }
    // Times show hours when the last segment of the full list ends at an hour or later.
    bool showsHours() const;
    // "No lines match “…”" when a transcript has segments but none matches; else none.
    std::optional<QString> noMatchText() const;
    // The rectangle of the segment's row, laying out the rows above it; none when it is not listed.
    std::optional<QRect> rowRect(int segmentIndex);
    // Where the listed row at that position is drawn now: laid out, or guessed until it is.
    QRect rowRectAt(int position) const;
    // The listed position at that height in this widget.
    int rowAt(int y) const;
    int paintedRowCount() const override { return int(rows_.size()); }
    QString paintedRowText(int position) const override;
    QRect paintedRowRect(int position) const override { return rowRectAt(position); }
    int paintedRowAt(QPoint point) const override { return rowAt(point.y()); }
    // Records which listed rows are at least half inside the area, in this widget's coordinates.
    void updateVisibleRows(const QRect& area);

    // The text selected in one row by dragging across it; Copy puts it on the clipboard.
    QString selectedText() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildRows();
    // Fresh guesses for every row at the width; exact heights for rows laid out at it stay.
    void estimateHeights(int width) const;
    void recomputeOffsets() const;
    // Lays out the rows from first to last (positions), keeping what lies above the viewport still.
    bool measureRows(int first, int last);
    void measureNextBatch();
    // The listed row whose play button is under the point.
    const MacTranscriptSegmentRow* playButtonAt(const QPoint& point) const;
    QRect visibleArea() const;
    void followScrollArea();
    QFont noMatchFont() const;
    // The listed position of the segment, or none.
    std::optional<int> positionOf(int segmentIndex) const;
    int noMatchHeight(int width) const;

    MacMemoryAudioPlayer& player_;
    VisibleRows& visibleRows_;
    std::vector<TranscriptSegmentDTO> segments_;
    QString query_;
    std::vector<MacTranscriptSegmentRow> rows_;
    // Per listed row, at heightsWidth_: its height, whether it was laid out, and the running sum.
    mutable std::vector<int> heights_;
    mutable std::vector<bool> measured_;
    mutable std::vector<int> offsets_;
    mutable int heightsWidth_ = -1;
    // The first row the next batch lays out; back to 0 with every new guess.
    mutable int nextBatch_ = 0;
    bool batchScheduled_ = false;
    QPointer<QAbstractScrollArea> scrollArea_;
    // The row being selected in, by segment index, and the selection's ends in its text.
    std::optional<int> selectionIndex_;
    int selectionAnchor_ = 0;
    int selectionCursor_ = 0;
    bool selecting_ = false;
};

} // namespace keldra
