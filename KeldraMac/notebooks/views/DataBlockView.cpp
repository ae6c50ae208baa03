#include "notebooks/views/DataBlockView.h"

#include "notebooks/views/BlockFoldHeader.h"
#include "notebooks/views/DataTable.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/RevealClip.h"

#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace keldra {

DataBlockView::DataBlockView(const DataBlock& data, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dataBlock"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QWidget* content = makeContent(data);
    const QString provenance = provenanceLine(data);
    header_ = new BlockFoldHeader(QStringLiteral("tablecells"), 11, content, this);
    header_->setToolTip(Labels::plainToolTip(provenance));
    header_->addLabel(QStringLiteral("dataBlockTitle"), tr("Data · #") + data.id, Fonts::system(12, QFont::Medium),
                      Palette::secondaryLabel);
    if (data.dataset)
        header_->addLabel(QStringLiteral("dataBlockRows"), rowCount(qint64(data.dataset->rows.size())),
                          Fonts::system(11), Palette::tertiaryLabel);
    header_->addTruncatedLabel(QStringLiteral("dataBlockProvenance"), provenance, Fonts::system(11),
                               Palette::secondaryLabel);
    layout->addWidget(header_);
    layout->addWidget(header_->contentHolder());
}

QWidget* DataBlockView::makeContent(const DataBlock& data)
{
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    if (!data.dataset)
        return content;
    table_ = new DataTable(*data.dataset, shownRows, content);
    layout->addWidget(table_);
    const qint64 total = qint64(data.dataset->rows.size());
    if (total > shownRows) {
        note_ = PaletteWidgets::text(QStringLiteral("dataBlockNote"), Fonts::system(11), Palette::tertiaryLabel, content);
        note_->setText(tr("Showing the first ") + QString::number(shownRows) + tr(" of ") + QLocale().toString(total)
                       + tr(" rows"));
        layout->addWidget(note_);
    }
    return content;
}

QString DataBlockView::provenanceLine(const DataBlock& data)
{
    if (data.computedBy)
        return tr("computed by #") + *data.computedBy;
    if (!data.source || data.source->isEmpty())
        return tr("no source given");
    const QString& source = *data.source;
    if (source.startsWith(QStringLiteral("repo:")))
        return tr("repo: ") + source.mid(5).replace(u'@', QStringLiteral(" @ "));
    return tr("source: ") + source;
}

QString DataBlockView::rowCount(qint64 count)
{
    return QLocale().toString(count) + (count == 1 ? tr(" row") : tr(" rows"));
}

} // namespace keldra
