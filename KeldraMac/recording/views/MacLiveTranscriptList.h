#pragma once

#include "ui/PaintedRowsAccessible.h"

#include <QAbstractScrollArea>

#include <vector>

class QPropertyAnimation;
class QVariantAnimation;

namespace keldra {

class LiveTranscriptLineDelegate;
class LiveTranscriptModel;
class RecordingViewModel;

// The live transcript of the running recording: its lines as rows painted by a delegate, two
// placeholder rows while it records, and "Listening for speech..." while it records without lines.
// Only the rows in view are painted, and a row added at the end is measured alone: the heights of
// the rows above it stay as they were. Each new line scrolls the list to the end. The screen drops
// the list while its tab is hidden and builds it again from the session's lines.
class MacLiveTranscriptList : public QAbstractScrollArea, public PaintedRows {
    Q_OBJECT

public:
    explicit MacLiveTranscriptList(RecordingViewModel& viewModel, QWidget* parent = nullptr);

    LiveTranscriptModel& model() const { return *model_; }
    bool showsEmptyState() const;
    // The rows' tops and heights in content coordinates; the first row's top is 0.
    QRect rowRect(int row) const;
    // The scroll position the list is heading for.
    int scrollTarget() const;
    // The row at a point of the viewport; -1 outside every row.
    int rowAt(const QPoint& point) const;
    // A screen reader reads the lines, each as its time, speaker and text, not the placeholders.
    int paintedRowCount() const override;
    QString paintedRowText(int position) const override;
    QRect paintedRowRect(int position) const override;
    int paintedRowAt(QPoint point) const override;
    // Puts the line's text on the clipboard; placeholder rows have none.
    void copyLine(int row) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void measureFrom(int first);
    // The scrollbar coming or going resizes the viewport too, not only the list.
    void viewportResized();
    int rowHeight(int row) const;
    int rowWidth() const;
    void updateScrollRange();
    void scrollToEnd(bool animated);
    void rowsInserted(int first, int last);
    void rowsRemoved(int first, int last);
    void linesChanged();
    void paintRows(QPainter& painter);
    void paintEmptyState(QPainter& painter);
    void followEmptyState();

    RecordingViewModel& viewModel_;
    LiveTranscriptModel* model_;
    LiveTranscriptLineDelegate* delegate_;
    // heights_[i] is row i's height; tops_[i] the sum of the heights above row i (one entry more).
    std::vector<int> heights_;
    std::vector<int> tops_{0};
    int lineCount_ = 0;
    // The row width the heights were measured at.
    int measuredWidth_ = 0;
    QPropertyAnimation* scroll_;
    QVariantAnimation* dots_;
    qreal dotsPhase_ = 0;
};

} // namespace keldra
