#pragma once

#include "notebooks/CodeCellBlock.h"
#include "notebooks/NotebookActions.h"

#include <QList>
#include <QWidget>

#include <optional>
#include <vector>

class QAction;
class QLabel;
class QObject;
class QVBoxLayout;

namespace keldra {

class NotebookOutputView;
class NotebookRunButton;
class PlainButton;
class ValidityBadge;

// A code cell as a block of the notebook: a header (the code toggle with the cell's title, the
// validity badge, the run button), the coloured source and the outputs. It holds no model: folding
// and running go through the notebook's actions, and the new state comes with the next block.
class CodeCellView : public QWidget {
    Q_OBJECT

public:
    enum class CollapseChange { toggleCode, toggleOutputs, showBoth };

    CodeCellView(CodeCellBlock cell, std::optional<NotebookActions> actions, QWidget* parent = nullptr);
    ~CodeCellView() override;

    const CodeCellBlock& cell() const { return cell_; }
    // Draws the cell again from a newer block.
    void setCell(CodeCellBlock cell);

    PlainButton* codeToggle() const { return codeToggle_; }
    QLabel* titleLabel() const { return title_; }
    // None while the code shows.
    QLabel* hiddenLinesLabel() const { return hiddenLines_; }
    // None without a badge.
    ValidityBadge* badge() const { return badge_; }
    // None outside a notebook and while the cell cannot be run.
    NotebookRunButton* runButton() const { return runButton_; }
    // None while the code is folded.
    QWidget* source() const { return source_; }
    // None unless the outputs are folded.
    PlainButton* hiddenOutputsButton() const { return hiddenOutputs_; }
    const std::vector<NotebookOutputView*>& outputViews() const { return outputViews_; }

    // "#name · language", or the language alone.
    static QString title(const CodeCellBlock& cell);
    static QString hiddenLinesText(const QString& body);
    static QString hiddenOutputsText(std::size_t outputs);
    // Whether a run can start from the cell's state: never run, or finished.
    static bool runnable(const CodeCellBlock& cell);
    // None where no badge shows.
    static std::optional<QString> badgeText(OutputValidity validity);
    // The stored form of which parts are folded: none, "input", "output" or "both".
    static std::optional<QString> collapseValue(bool codeFolded, bool outputsFolded);
    // Sends the folding the change leads to; nothing without actions.
    static void changeCollapse(const CodeCellBlock& cell, const std::optional<NotebookActions>& actions,
                               CollapseChange change);
    // The cell's folding items for a context menu, owned by the parent: show or collapse the code,
    // show or collapse the output, and "Show both" while anything is folded.
    static QList<QAction*> collapseMenuItems(const CodeCellBlock& cell, const std::optional<NotebookActions>& actions,
                                             QObject* parent);

private:
    void build();
    QWidget* header(QWidget* parent);
    PlainButton* makeCodeToggle(QWidget* parent);
    NotebookRunButton* makeRunButton(QWidget* parent);
    QWidget* makeSource(QWidget* parent);
    void addOutputs(QVBoxLayout& layout, QWidget* parent);

    CodeCellBlock cell_;
    std::optional<NotebookActions> actions_;
    QWidget* body_ = nullptr;
    PlainButton* codeToggle_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* hiddenLines_ = nullptr;
    ValidityBadge* badge_ = nullptr;
    NotebookRunButton* runButton_ = nullptr;
    QWidget* source_ = nullptr;
    PlainButton* hiddenOutputs_ = nullptr;
    std::vector<NotebookOutputView*> outputViews_;
};

} // namespace keldra
