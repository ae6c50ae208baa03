#pragma once

#include "notebooks/NotebookActions.h"
#include "storage/NotebookResultRow.h"

#include <QDialog>

#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace keldra {

class Pasteboard;
class ResultGrid;
struct ResultGridModel;

// A code cell's stored results, one at a time in a grid: a chooser of the result by its ref, its
// export, "Chart this" and "Done". Export and charting are the notebook's, through its actions;
// without them neither is offered.
class ResultGridSheet : public QDialog {
    Q_OBJECT
public:
    ResultGridSheet(QString cellId, std::vector<NotebookResultRow> results, std::optional<NotebookActions> actions,
                    Pasteboard& pasteboard, QWidget* parent = nullptr);
    ~ResultGridSheet() override;

    const QString& selectedRef() const { return selectedRef_; }
    void setSelectedRef(const QString& ref);
    // The cell's results changed while the sheet is open; the chosen ref stays.
    void setResults(std::vector<NotebookResultRow> results);
    // The model of the first result with the chosen ref; none when no result has it.
    std::optional<ResultGridModel> selectedModel() const;

    ResultGrid* grid() const { return grid_; }
    QComboBox* picker() const { return picker_; }
    QLabel* refLabel() const { return refLabel_; }
    QToolButton* exportMenu() const { return export_; }
    QPushButton* chartButton() const { return chart_; }
    QPushButton* doneButton() const { return done_; }

private:
    void addHeader(QVBoxLayout& layout);
    void refresh();
    void refreshChooser();
    void refreshActions(const std::optional<ResultGridModel>& model);
    void showContent(const NotebookResultRow* result, const std::optional<ResultGridModel>& model);
    const NotebookResultRow* selectedResult() const;
    void chartThis();

    QString cellId_;
    std::vector<NotebookResultRow> results_;
    std::optional<NotebookActions> actions_;
    Pasteboard& pasteboard_;
    QString selectedRef_;
    std::optional<QString> chartSpec_;
    // The result the grid was built from; none while the empty state shows.
    std::optional<NotebookResultRow> shownResult_;

    QLabel* refLabel_ = nullptr;
    QComboBox* picker_ = nullptr;
    QToolButton* export_ = nullptr;
    QPushButton* chart_ = nullptr;
    QPushButton* done_ = nullptr;
    QVBoxLayout* content_ = nullptr;
    QWidget* shown_ = nullptr;
    ResultGrid* grid_ = nullptr;
};

} // namespace keldra
