#pragma once

#include "notebooks/NotebookOutputItem.h"

#include <QWidget>

class QLabel;

namespace keldra {

// One output of a code cell, drawn by its kind: stream and plain text in a box, Markdown, a table
// with its row count, a chart, a drawing made by Python, an image, an error, or the types of an
// output that is not drawn. Under an output that was cut short for syncing, a note says so.
class NotebookOutputView : public QWidget {
public:
    static constexpr int tableRowLimit = 200;

    explicit NotebookOutputView(const NotebookOutputItem& output, QWidget* parent = nullptr);

    qint64 outputId() const { return outputId_; }
    // The view drawn for the kind.
    QWidget* content() const { return content_; }
    // None unless the output was cut short.
    QLabel* previewNote() const { return note_; }

    // The words under a table and in place of an output that is not drawn.
    static QString tableCaption(qsizetype rows);
    static QString unsupportedText(const QStringList& mimeTypes);

private:
    QWidget* contentFor(const NotebookOutputItem::Kind& kind);
    QWidget* textBox(const QString& text, bool isError);
    QWidget* tableView(const ScientificDataset& dataset);
    QWidget* chartView(const NotebookOutputItem::Kind::Chart& chart);
    QWidget* imageView(const QByteArray& bytes);
    QLabel* message(const QString& objectName, const QString& text);

    qint64 outputId_;
    QWidget* content_ = nullptr;
    QLabel* note_ = nullptr;
};

} // namespace keldra
