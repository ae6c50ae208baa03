#pragma once

#include "notebooks/BlockDocument.h"
#include "notebooks/NotebookActions.h"
#include "notebooks/NotebookDependencies.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace keldra {

class BlockStack;
class NotebookBuildBanner;
class NotebookChrome;
class NotebookDocumentModel;
class NotebookStack;
class Pasteboard;
class SandcellAttachment;
class SandcellService;

// One notebook asset in the document pane: its build banner above the editable cell stack, or,
// until the notebook has an editor, the blocks of its Markdown text. It tells the window's chrome
// what the notebook can do and joins the notebook to its Python.
class NotebookDocumentView : public QWidget {
    Q_OBJECT

public:
    // Without dependencies nothing loads and the Markdown text shows read-only. The shared service
    // unless another is given.
    NotebookDocumentView(QString assetId, QString title, QString markdown, NotebookChrome& chrome,
                         std::function<void(QString)> onAsk, std::optional<NotebookDependencies> deps,
                         Pasteboard* pasteboard = nullptr, SandcellService* service = nullptr,
                         QWidget* parent = nullptr);
    ~NotebookDocumentView() override;

    NotebookDocumentModel& model() const { return *model_; }
    NotebookBuildBanner* banner() const { return banner_; }
    // Whichever of the two shows.
    NotebookStack* notebookStack() const { return notebookStack_; }
    BlockStack* blockStack() const { return blockStack_; }

    void setTitle(const QString& title);
    // The notebook's Markdown text as the document screen has it.
    void setMarkdown(const QString& markdown);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void snapshotChanged();
    void documentChanged();
    void showContent();
    void publishSnapshot();
    BlockDocument shownBlocks() const;
    std::optional<NotebookActions> makeActions() const;
    // What the views are given; remembered to tell when they need new ones.
    std::optional<NotebookActions> actions();
    void remember(const std::optional<NotebookActions>& shown);
    void refreshActions();

    NotebookChrome& chrome_;
    std::function<void(QString)> onAsk_;
    Pasteboard* pasteboard_;
    QString markdown_;
    NotebookDocumentModel* model_;
    QVBoxLayout* column_;
    NotebookBuildBanner* banner_;
    BlockStack* blockStack_ = nullptr;
    NotebookStack* notebookStack_ = nullptr;
    SandcellAttachment* attachment_;
    std::optional<NotebookRunGate> shownGate_;
    bool shownDraws_ = false;
};

} // namespace keldra
