#pragma once

#include "recording/TranscriptLines.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QVariantAnimation;

namespace keldra {

// One transcript line within its speaker group: the owner's leading view, a heading column (time
// and a chevron for the speaker, where the group begins), and the owner's content, on a rounded
// block that joins the lines of a group into one. The owner builds it anew, or hands it new values,
// when its line changes; the row keeps nothing of its own.
class TranscriptLineRow : public QWidget {
    Q_OBJECT

public:
    // leading may be null; content is the line's view, as a rule its text. The row takes both.
    TranscriptLineRow(TranscriptLineShape shape, std::optional<TranscriptSpeaker> lineKind, std::optional<QString> time,
                      bool isActive, int headingWidth, QWidget* leading, QWidget* content, QWidget* parent = nullptr);

    // Colours ease over 0.15 s into and out of the active line's.
    void setIsActive(bool isActive);
    bool isActive() const { return isActive_; }
    // The colours now shown: the line's text and the block's fill.
    QColor shownTextColor() const;
    QColor shownBackground() const;
    const TranscriptLineShape& shape() const { return shape_; }

    // The transcript as plain text with speaker prefixes, on the clipboard.
    static void copyTranscript(const std::vector<TranscriptSegmentDTO>& segments);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeHeading(int headingWidth);
    void applyColors();
    int gapAbove() const;

    TranscriptLineShape shape_;
    std::optional<TranscriptSpeaker> lineKind_;
    std::optional<QString> time_;
    bool isActive_;
    // 0 shows the inactive colours, 1 the active ones.
    qreal activeBlend_;
    QVariantAnimation* fade_;
    QWidget* content_;
    QLabel* timeLabel_ = nullptr;
    QLabel* chevron_ = nullptr;
};

} // namespace keldra
