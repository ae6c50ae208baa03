#pragma once

#include "notebooks/DataBlock.h"

#include <QWidget>

class QLabel;

namespace keldra {

class BlockFoldHeader;
class DataTable;

// An inline dataset: a header with its name, row count and where it came from, unfolding the
// first 200 rows as a table. It starts folded.
class DataBlockView : public QWidget {
    Q_OBJECT

public:
    static constexpr int shownRows = 200;

    explicit DataBlockView(const DataBlock& data, QWidget* parent = nullptr);

    BlockFoldHeader* header() const { return header_; }
    // None without a dataset.
    DataTable* table() const { return table_; }
    // None unless rows were left out.
    QLabel* note() const { return note_; }

    // "computed by #…", else the source ("repo: path @ revision" for a repository), else
    // "no source given".
    static QString provenanceLine(const DataBlock& data);
    // The count with the locale's grouping and " row" or " rows".
    static QString rowCount(qint64 count);

private:
    QWidget* makeContent(const DataBlock& data);

    BlockFoldHeader* header_ = nullptr;
    DataTable* table_ = nullptr;
    QLabel* note_ = nullptr;
};

} // namespace keldra
