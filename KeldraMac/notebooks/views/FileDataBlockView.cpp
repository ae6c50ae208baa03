#include "notebooks/views/FileDataBlockView.h"

#include "core/PlatformWords.h"
#include "notebooks/views/BlockFoldHeader.h"
#include "notebooks/views/DataBlockView.h"
#include "notebooks/views/DataTable.h"
#include "platform/FileTypes.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/MarkdownStyle.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/RevealClip.h"

#include <QLabel>
#include <QLocale>

#include <climits>
#include <QVBoxLayout>

namespace keldra {

FileDataBlockView::FileDataBlockView(const QString& id, const DataBlock::DataFile& file,
                                     const std::optional<ScientificDataset>& preview,
                                     const std::optional<QString>& source, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("fileDataBlock"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QWidget* content = makeContent(id, file, preview);
    header_ = new BlockFoldHeader(QStringLiteral("doc.text"), 11, content, this);
    header_->setToolTip(Labels::plainToolTip(source ? *source : file.name));
    header_->addLabel(QStringLiteral("fileDataBlockTitle"), tr("Data · #") + id, Fonts::system(12, QFont::Medium),
                      Palette::secondaryLabel);
    header_->addLabel(QStringLiteral("fileDataBlockSummary"), summary(file), Fonts::system(11), Palette::tertiaryLabel);
    if (source)
        header_->addTruncatedLabel(QStringLiteral("fileDataBlockSource"), tr("source: ") + *source, Fonts::system(11),
                                   Palette::secondaryLabel);
    layout->addWidget(header_);
    layout->addWidget(header_->contentHolder());
}

QWidget* FileDataBlockView::makeContent(const QString& id, const DataBlock::DataFile& file,
                                        const std::optional<ScientificDataset>& preview)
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
    if (!file.available) {
        note_ = note(PlatformWords::local(tr("The attached file has not synced to this Mac yet.")));
        return content;
    }
    columns_ = PaletteWidgets::paragraph(QStringLiteral("fileDataBlockColumns"), columnTypes(file), monospacedFont(11),
                                         Palette::secondaryLabel, content);
    columns_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout->addWidget(columns_);
    if (!preview || preview->rows.empty())
        return content;
    const int rows = int(std::min<std::size_t>(preview->rows.size(), std::size_t(INT_MAX)));
    table_ = new DataTable(*preview, rows, content);
    layout->addWidget(table_);
    note_ = note(tr("The first ") + QLocale().toString(rows) + tr(" rows of ") + file.name
                 + tr(". Code reads every row: SQL over ") + id + tr(", or the ") + id + tr(" DataFrame in Python."));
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
