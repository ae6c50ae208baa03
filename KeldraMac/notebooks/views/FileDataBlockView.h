#pragma once

#include "charts/ScientificData.h"
#include "notebooks/DataBlock.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace keldra {

class BlockFoldHeader;
class DataTable;

// A data block that shows a notebook file: a header with the file's name, size, rows and columns,
// unfolding its columns and the preview rows that came with it. It starts folded.
class FileDataBlockView : public QWidget {
    Q_OBJECT

public:
    FileDataBlockView(const QString& id, const DataBlock::DataFile& file,
                      const std::optional<ScientificDataset>& preview, const std::optional<QString>& source,
                      QWidget* parent = nullptr);

    BlockFoldHeader* header() const { return header_; }
    // None while the file has not synced.
    QLabel* columnList() const { return columns_; }
    // None without preview rows.
    DataTable* table() const { return table_; }
    QLabel* note() const { return note_; }

    // "file not synced yet", or name · size · rows · columns.
    static QString summary(const DataBlock::DataFile& file);
    // Each column with its type in parentheses, as far as both lists go, joined by " · ".
    static QString columnTypes(const DataBlock::DataFile& file);

private:
    QWidget* makeContent(const QString& id, const DataBlock::DataFile& file,
                         const std::optional<ScientificDataset>& preview);

    BlockFoldHeader* header_ = nullptr;
    QLabel* columns_ = nullptr;
    DataTable* table_ = nullptr;
    QLabel* note_ = nullptr;
};

} // namespace keldra
