#include "notebooks/views/NotebookDocumentView.h"

#include "notebooks/NotebookChrome.h"
#include "notebooks/NotebookDocumentModel.h"
#include "notebooks/NotebookEditor.h"
#include "notebooks/SandcellService.h"
#include "notebooks/views/BlockStack.h"
#include "notebooks/views/NotebookBuildBanner.h"
#include "notebooks/views/NotebookFilePanels.h"
#include "notebooks/views/NotebookStack.h"
#include "notebooks/views/SandcellAttachment.h"

#include <QHideEvent>
#include <QVBoxLayout>

namespace keldra {

NotebookDocumentView::NotebookDocumentView(QString assetId, QString title, QString markdown, NotebookChrome& chrome,
                                           std::function<void(QString)> onAsk,
                                           std::optional<NotebookDependencies> deps, Pasteboard* pasteboard,
                                           SandcellService* service, QWidget* parent)
    : QWidget(parent)
    , chrome_(chrome)
    , onAsk_(std::move(onAsk))
    , pasteboard_(pasteboard)
    , markdown_(std::move(markdown))
{
    setObjectName(QStringLiteral("notebook-pane"));
    model_ = new NotebookDocumentModel(assetId, deps, service, this);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    banner_ = new NotebookBuildBanner(assetId, deps, service, this);
    column_->addWidget(banner_);
    showContent();
    attachment_ = new SandcellAttachment(*this, assetId, std::move(title), false, false, deps,
                                         service);
    connect(model_, &NotebookDocumentModel::snapshotChanged, this, &NotebookDocumentView::snapshotChanged);
    connect(model_, &NotebookDocumentModel::documentChanged, this, &NotebookDocumentView::documentChanged);
    SandcellService& sandcell = service ? *service : SandcellService::shared();
    connect(&sandcell, &SandcellService::notebooksChanged, this, &NotebookDocumentView::refreshActions);
    connect(&sandcell, &SandcellService::setupChanged, this, &NotebookDocumentView::refreshActions);
}

NotebookDocumentView::~NotebookDocumentView() = default;

void NotebookDocumentView::setTitle(const QString& title)
{
    attachment_->setTitle(title);
}

void NotebookDocumentView::setMarkdown(const QString& markdown)
{
    if (markdown == markdown_)
        return;
    markdown_ = markdown;
    chrome_.setMarkdown(markdown_);
    if (blockStack_)
        documentChanged();
}

void NotebookDocumentView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    model_->appeared();
    chrome_.setEditor(model_->editor());
    chrome_.setMarkdown(markdown_);
    publishSnapshot();
    showContent();
    model_->startObserving();
}

void NotebookDocumentView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        model_->disappeared();
}

void NotebookDocumentView::snapshotChanged()
{
    publishSnapshot();
    attachment_->setHasRunnableCells(model_->hasRunnableCells());
    attachment_->setHasActiveRuns(model_->hasActiveRuns());
}

void NotebookDocumentView::publishSnapshot()
{
    const QString assetId = model_->assetId();
    chrome_.setNotebookId(assetId);
    chrome_.setHasRunnableCells(model_->hasRunnableCells());
    chrome_.setHasActiveRuns(model_->hasActiveRuns());
    chrome_.setExport([assetId, title = NotebookDocumentModel::exportTitle(model_->snapshot())] {
        NotebookFiles::exportNotebook(assetId, title);
    });
}

void NotebookDocumentView::documentChanged()
{
    if (notebookStack_)
        notebookStack_->setNotebook(model_->document(), model_->liveCells());
    else if (blockStack_)
        blockStack_->setDocument(shownBlocks(), markdown_);
}

void NotebookDocumentView::showContent()
{
    NotebookEditor* editor = model_->editor();
    if (editor && !notebookStack_) {
        delete blockStack_;
        blockStack_ = nullptr;
        notebookStack_ = new NotebookStack(model_->document(), model_->liveCells(), *editor, onAsk_, actions(),
                                           pasteboard_, this);
        column_->addWidget(notebookStack_, 1);
    } else if (!editor && !blockStack_) {
        blockStack_ = new BlockStack(shownBlocks(), markdown_, onAsk_, actions(), pasteboard_, this);
        column_->addWidget(blockStack_, 1);
    }
}

// Before the first snapshot's blocks, the Markdown text stands in for them.
BlockDocument NotebookDocumentView::shownBlocks() const
{
    if (model_->document().blocks.empty())
        return BlockDocument::fromMarkdown(markdown_);
    return model_->document();
}

std::optional<NotebookActions> NotebookDocumentView::makeActions() const
{
    return model_->actions([assetId = model_->assetId()](const NotebookResultRow& result, const QString& format) {
        NotebookFiles::exportResult(assetId, result, format);
    });
}

std::optional<NotebookActions> NotebookDocumentView::actions()
{
    std::optional<NotebookActions> made = makeActions();
    remember(made);
    return made;
}

void NotebookDocumentView::remember(const std::optional<NotebookActions>& shown)
{
    shownGate_ = shown ? std::optional(shown->runGate) : std::nullopt;
    shownDraws_ = shown && shown->rerenderChart;
}

// The run gate and whether charts can be drawn follow the notebook's Python; the views get new
// actions only when either changed, since each hand-over draws the cells again.
void NotebookDocumentView::refreshActions()
{
    const std::optional<NotebookActions> next = makeActions();
    const std::optional<NotebookRunGate> gate = next ? std::optional(next->runGate) : std::nullopt;
    if (gate == shownGate_ && (next && next->rerenderChart) == shownDraws_)
        return;
    remember(next);
    if (notebookStack_)
        notebookStack_->setActions(next);
    else if (blockStack_)
        blockStack_->setActions(next);
}

} // namespace keldra
