#pragma once

#include "api/models/TranscriptSegmentDTO.h"
#include "recording/TranscriptLines.h"

#include <QColor>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>

class QPainter;
class QTextLayout;

namespace keldra {

class MacMemoryAudioPlayer;
class TextSearch;

// One segment of a memory's transcript as the segment list paints it: a play button, the heading
// column (start time and speaker mark where its speaker run begins) and the text with the query's
// occurrences tinted, on the transcript line's block. A painter, not a widget: the list owns one per
// matching segment and paints only those on screen, so a long transcript costs only what shows.
class MacTranscriptSegmentRow {
public:
    static constexpr int headingWidth = 72;
    static constexpr int textPointSize = 13;

    // search is the list's built query, shared by all its rows.
    MacTranscriptSegmentRow(int index, TranscriptLineShape shape, const TranscriptSegmentDTO& segment, bool showHours,
                            std::shared_ptr<const TextSearch> search, MacMemoryAudioPlayer& player);
    ~MacTranscriptSegmentRow();
    MacTranscriptSegmentRow(MacTranscriptSegmentRow&&) noexcept;
    MacTranscriptSegmentRow& operator=(MacTranscriptSegmentRow&&) noexcept;

    // The segment's position in the full list.
    int index() const { return index_; }
    const TranscriptLineShape& shape() const { return shape_; }
    const TranscriptSegmentDTO& segment() const { return *segment_; }
    bool showHours() const { return showHours_; }
    QString query() const;

    // The start truncated to whole seconds, "mm:ss" or "hh:mm:ss", negative times as 0; none
    // without a start, or with one that is not a finite number within the 64-bit integer range.
    static std::optional<QString> timeLabel(const std::optional<double>& start, bool showHours);
    std::optional<QString> timeLabel() const { return timeLabel(segment_->startSeconds, showHours_); }

    // What assistive technology reads for the row: its time, speaker and text.
    QString accessibleText() const;

    bool isActive() const;
    // Shown and enabled only while the audio is ready and the segment has a start.
    bool playButtonEnabled() const;
    // "stop.circle" while this segment plays, else "play.circle"; and its help text.
    QString playSymbol() const;
    QString playHelp() const;
    QColor playColor() const;
    // Pauses when this segment plays, else plays from its start.
    void pressPlay() const;

    // The row's height at that width, laying out its text once per width.
    int height(int width) const;
    // A guess at the height without laying out the text, for rows not yet on screen.
    int estimatedHeight(int width) const;
    // Within the row's rectangle.
    static QRect playButtonRect(const QRect& row, const TranscriptLineShape& shape);
    QRect playButtonRect(const QRect& row) const { return playButtonRect(row, shape_); }
    // The text's characters from..to (UTF-16 positions) are drawn selected when given.
    struct Selection {
        int from = 0;
        int to = 0;
    };
    void paint(QPainter& painter, const QRect& row, std::optional<Selection> selection = std::nullopt) const;
    // The text position nearest the point, the row laid out in that rectangle.
    int characterAt(const QRect& row, const QPoint& point) const;
    bool isOverText(const QRect& row, const QPoint& point) const;

private:
    int gapAbove() const;
    int topInset() const;
    int bottomInset() const;
    int textWidth(int width) const;
    QPoint textOrigin(const QRect& row) const;
    const QTextLayout& layout(int width) const;
    void paintHeading(QPainter& painter, const QRect& row) const;
    void paintPlayButton(QPainter& painter, const QRect& row) const;

    int index_;
    TranscriptLineShape shape_;
    const TranscriptSegmentDTO* segment_;
    bool showHours_;
    std::shared_ptr<const TextSearch> search_;
    MacMemoryAudioPlayer* player_;
    mutable std::unique_ptr<QTextLayout> layout_;
    mutable int layoutWidth_ = -1;
};

} // namespace keldra
