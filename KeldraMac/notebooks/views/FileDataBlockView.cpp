#include "notebooks/views/FileDataBlockView.h"

#include "notebooks/views/BlockFoldHeader.h"
#include "notebooks/views/DataBlockView.h"
#include "notebooks/views/DataTable.h"
#include "platform/FileTypes.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/MarkdownStyle.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QLabel>
#include <QLocale>

#include <climits>
#include <QVBoxLayout>

namespace keldra {

FileDataBlockView::FileDataBlockView(QString id, DataBlock::DataFile file, std::optional<ScientificDataset> preview,
                                     std::optional<QString> source, QWidget* parent)
    : QWidget(parent), id_(std::move(id)), file_(std::move(file)), preview_(std::move(preview))
{
    setObjectName(QStringLiteral("fileDataBlock"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QWidget* content = makeContent();
    header_ = new BlockFoldHeader(QStringLiteral("doc.text"), 11, content, this);
    header_->setToolTip(Labels::plainToolTip(source ? *source : file_.name));
    header_->addLabel(QStringLiteral("fileDataBlockTitle"), tr("Data · #") + id_, Fonts::system(12, QFont::Medium),
                      Palette::secondaryLabel);
    header_->addLabel(QStringLiteral("fileDataBlockSummary"), summary(file_), Fonts::system(11), Palette::tertiaryLabel);
    if (source)
        header_->addTruncatedLabel(QStringLiteral("fileDataBlockSource"), tr("source: ") + *source, Fonts::system(11),
                                   Palette::secondaryLabel);
    layout->addWidget(header_);
    layout->addWidget(content);
}

QWidget* FileDataBlockView::makeContent()
{
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    const auto note = [content, layout](const QString& text) {
        QLabel* label = PaletteWidgets::paragraph(QStringLiteral("fileDataBlockNote"), text, Fonts::system(11),
                                                  Palette::tertiaryLabel, content);
        layout->addWidget(label);
        return label;
    };
    if (!file_.available) {
        note_ = note(tr("The attached file has not synced to this Mac yet."));
        return content;
    }
    columns_ = PaletteWidgets::paragraph(QStringLiteral("fileDataBlockColumns"), columnTypes(file_), monospacedFont(11),
                                         Palette::secondaryLabel, content);
    columns_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout->addWidget(columns_);
    if (!preview_ || preview_->rows.empty())
        return content;
    const int rows = int(std::min<std::size_t>(preview_->rows.size(), std::size_t(INT_MAX)));
    table_ = new DataTable(*preview_, rows, content);
    layout->addWidget(table_);
    note_ = note(tr("The first ") + QLocale().toString(rows) + tr(" rows of ") + file_.name
                 + tr(". Code reads every row: SQL over ") + id_ + tr(", or the ") + id_ + tr(" DataFrame in Python."));
    return content;
}

QString FileDataBlockView::summary(const DataBlock::DataFile& file)
{
    if (!file.available)
        return tr("file not synced yet");
    const QString separator = QStringLiteral(" · ");
    const QString rows = (file.rowCountExact ? QString() : tr("about "))
        + DataBlockView::rowCount(file.rowCount);
    const qint64 columns = file.columns.size();
    return file.name + separator + FileTypes::byteCountText(file.bytes) + separator + rows + separator
        + QString::number(columns) + (columns == 1 ? tr(" column") : tr(" columns"));
}

QString FileDataBlockView::columnTypes(const DataBlock::DataFile& file)
{
    QStringList pairs;
    const qsizetype paired = std::min(file.columns.size(), file.types.size());
    for (qsizetype i = 0; i < paired; ++i)
        pairs << file.columns[i] + QStringLiteral(" (") + file.types[i] + u')';
    return pairs.join(QStringLiteral(" · "));
}

} // namespace keldra
