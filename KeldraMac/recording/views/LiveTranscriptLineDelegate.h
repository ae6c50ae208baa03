#pragma once

#include <QStyledItemDelegate>

class QTextLayout;

namespace keldra {

// Paints the rows of the live transcript list: a line with its time chip, speaker tag and text (the
// live line bold with a caret), or a placeholder row for speech still being transcribed. Rows are
// as tall as their text wrapped to the width the list gives in the option's rectangle.
class LiveTranscriptLineDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where a line row puts its text column, from the row's left edge.
    static int textColumnLeft(const QString& timeText);
    // "You" for the microphone, "Others" for the computer's audio; empty without a speaker.
    static QString speakerText(const QModelIndex& index);

private:
    void paintLine(QPainter& painter, const QRect& rect, const QModelIndex& index) const;
    void paintPlaceholder(QPainter& painter, const QRect& rect, int number) const;
};

} // namespace keldra
