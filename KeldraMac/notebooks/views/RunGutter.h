#pragma once

#include "notebooks/CodeCellBlock.h"
#include "notebooks/NotebookActions.h"
#include "ui/PaletteWidgets.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

class QLabel;

namespace keldra {

class Clock;
class PlainButton;
class ResultGridSheet;

// The narrow column beside a code cell: its execution count in brackets, its run state or how long
// it ran, and the row count of its published results, which opens them in a grid. While the cell
// runs with a known start, the elapsed time is drawn again every tenth of a second.
class RunGutter : public QWidget {
public:
    static constexpr int columnWidth = 48;
    static constexpr std::chrono::milliseconds tick{100};

    struct Status {
        // Empty where nothing shows.
        QString text;
        PaletteWidgets::Role colour;
    };

    RunGutter(CodeCellBlock cell, std::optional<NotebookActions> actions, const Clock& clock, QWidget* parent = nullptr);
    ~RunGutter() override;

    const CodeCellBlock& cell() const { return cell_; }
    // Follows a newer block; an open grid keeps showing, with the new results.
    void setCell(CodeCellBlock cell);

    QLabel* executionLabel() const { return execution_; }
    QLabel* statusLabel() const { return status_; }
    // None without a row count.
    PlainButton* rowsButton() const { return rows_; }
    bool showsGrid() const { return sheet_ != nullptr; }
    ResultGridSheet* gridSheet() const { return sheet_; }
    // Whether the elapsed time is being redrawn.
    bool ticking() const { return timer_.isActive(); }

    static QString executionText(const CodeCellBlock::RunState& state);
    static Status status(const CodeCellBlock& cell, Timestamp now);
    // Milliseconds under a second, tenths of seconds under a minute, then minutes and seconds.
    static QString durationText(double seconds);
    static QString rowsText(qint64 rows);

private:
    void refresh();
    void refreshStatus();
    void refreshRows();
    void showGrid();

    CodeCellBlock cell_;
    std::optional<NotebookActions> actions_;
    const Clock& clock_;
    QLabel* execution_ = nullptr;
    QLabel* status_ = nullptr;
    PlainButton* rows_ = nullptr;
    QLabel* rowsText_ = nullptr;
    QPointer<ResultGridSheet> sheet_;
    QTimer timer_;
};

} // namespace keldra
