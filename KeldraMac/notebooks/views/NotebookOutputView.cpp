/*
 * Turns one notebook output into a widget by testing which kind it holds and building the matching
 * child view. The constructor does all of this once and keeps only the output's id and the child
 * widgets, so a changed output needs a new view. Kinds that can fail to draw, such as a chart that
 * was not translated or an image that cannot be read, fall back to a replacement view or message,
 * so the content is still a widget.
 */
#include "notebooks/views/NotebookOutputView.h"

#include "charts/views/RenderedChartView.h"
#include "charts/views/ScientificChartView.h"
#include "notebooks/views/ChartUnavailableView.h"
#include "notebooks/views/DataTable.h"
#include "notebooks/views/ErrorOutputView.h"
#include "notebooks/views/MarkdownOutputText.h"
#include "notebooks/views/MonospacedText.h"
#include "notebooks/views/OutputImageView.h"
#include "notebooks/views/RoundedPanel.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace keldra {

namespace {

using OutputKind = NotebookOutputItem::Kind;

} // namespace

NotebookOutputView::NotebookOutputView(const NotebookOutputItem& output, QWidget* parent)
    : QWidget(parent), outputId_(output.id)
{
    setObjectName(QStringLiteral("notebookOutput"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    content_ = contentFor(output.kind);
    layout->addWidget(content_);
    // The note is independent of the kind: it goes below whatever was drawn, and previewNote()
    // stays null without it.
    if (output.truncated) {
        note_ = PaletteWidgets::paragraph(QStringLiteral("outputPreviewNote"),
                                          tr("A preview: the full output was too large to sync."), Fonts::system(11),
                                          Palette::tertiaryLabel, this);
        layout->addWidget(note_);
    }
}

// Each test yields null unless the kind holds that alternative, so the first match decides. The
// builders parent their widgets to this view, which therefore owns them before the layout places
// them.
QWidget* NotebookOutputView::contentFor(const OutputKind& kind)
{
    // Only a stream named exactly "stderr" gets the error look; any other name is drawn like plain
    // text.
    if (const auto* stream = kind.as<OutputKind::Stream>())
        return textBox(stream->text, stream->name == QLatin1String("stderr"));
    if (const auto* text = kind.as<OutputKind::Text>())
        return textBox(text->text, false);
    if (const auto* markdown = kind.as<OutputKind::Markdown>())
        return new MarkdownOutputText(markdown->text, this);
    if (const auto* table = kind.as<OutputKind::Table>())
        return tableView(table->dataset);
    if (const auto* chart = kind.as<OutputKind::Chart>())
        return chartView(*chart);
    if (const auto* rendered = kind.as<OutputKind::Rendered>())
        return new RenderedChartView(rendered->render, std::nullopt, std::nullopt, std::nullopt, {}, this);
    if (const auto* image = kind.as<OutputKind::Image>())
        return imageView(image->bytes);
    if (const auto* error = kind.as<OutputKind::Error>())
        return new ErrorOutputView(error->name, error->value, error->traceback, this);
    // Reached when no test above matched, and dereferenced below without a null check. A kind
    // added to NotebookOutputItem therefore needs its own branch before this point.
    const auto* unsupported = kind.as<OutputKind::Unsupported>();
    return message(QStringLiteral("unsupportedOutput"), unsupportedText(unsupported->mimeTypes));
}

QWidget* NotebookOutputView::textBox(const QString& text, bool isError)
{
    // Errors get a faint red tint at 0.07 opacity, while ordinary text sits on the solid source
    // background. The object names differ in the same way, which lets the two be told apart from
    // outside.
    auto* box = isError ? new RoundedPanel(Palette::red, 0.07, this) : new RoundedPanel(Palette::sourceBackground, 1.0, this);
    box->setObjectName(isError ? QStringLiteral("stderrOutput") : QStringLiteral("textOutput"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(12, 12, 12, 12);
    auto* shown = new MonospacedText(text, QString(), 12, MonospacedText::Lines::wrapped, box);
    shown->setObjectName(QStringLiteral("outputText"));
    layout->addWidget(shown);
    return box;
}

QWidget* NotebookOutputView::tableView(const ScientificDataset& dataset)
{
    auto* column = new QWidget(this);
    column->setObjectName(QStringLiteral("tableOutput"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(new DataTable(dataset, tableRowLimit, column));
    layout->addWidget(PaletteWidgets::paragraph(QStringLiteral("tableCaption"), tableCaption(qsizetype(dataset.rows.size())),
                                                Fonts::system(11), Palette::tertiaryLabel, column));
    return column;
}

QWidget* NotebookOutputView::chartView(const OutputKind::Chart& chart)
{
    // The variant holds either a drawable model or the error from translating it. std::get throws
    // on the wrong alternative, so the error may be read only after this test has failed.
    if (const auto* model = std::get_if<ChartModel>(&chart.model))
        return new ScientificChartView(*model, std::nullopt, std::nullopt, this);
    return new ChartUnavailableView(chart.json, std::get<ChartTranslationError>(chart.model).message, this);
}

QWidget* NotebookOutputView::imageView(const QByteArray& bytes)
{
    // A null result means no view could be made from the bytes, and the message takes its place.
    if (OutputImageView* view = OutputImageView::make(bytes, this))
        return view;
    return message(QStringLiteral("unreadableImage"), tr("This image could not be read."));
}

QLabel* NotebookOutputView::message(const QString& objectName, const QString& text)
{
    return PaletteWidgets::paragraph(objectName, text, Fonts::system(12), Palette::secondaryLabel, this);
}

QString NotebookOutputView::tableCaption(qsizetype rows)
{
    // The number follows the user's locale: 1200 gives "1,200 rows shown" in US English. Only 1
    // takes the singular, so an empty table reads "0 rows shown".
    return QLocale().toString(qint64(rows)) + (rows == 1 ? tr(" row shown") : tr(" rows shown"));
}

QString NotebookOutputView::unsupportedText(const QStringList& mimeTypes)
{
    // Without this case the sentence would have a gap where the types belong. With "text/latex"
    // and "application/pdf" it reads "Output of type text/latex, application/pdf is not shown
    // here."
    if (mimeTypes.isEmpty())
        return tr("An empty output.");
    return tr("Output of type ") + mimeTypes.join(QStringLiteral(", ")) + tr(" is not shown here.");
}

} // namespace keldra
