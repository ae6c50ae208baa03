/*
 * Ties the life of a notebook's content widget to the service by filtering the widget's events.
 * Show leads to appeared(), which opens the notebook and reports its runs and chart width; a hide
 * by the program leads to leave(), which closes and forgets it. onScreen_ pairs the two, and while
 * it is false the setters only store their values for the next appeared(). Drags light up an
 * overlay, and a drop starts a copy that runs apart from this object.
 */
#include "notebooks/views/SandcellAttachment.h"

#include "core/Detached.h"
#include "notebooks/SandcellService.h"
#include "storage/AppDatabase.h"
#include "sync/ShapeSyncManager.h"
#include "ui/DroppedFiles.h"
#include "ui/Palette.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHideEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QWidget>

#include <algorithm>

namespace keldra {

namespace {

// The outline drawn over a notebook while files hover over it; it takes no clicks.
class DropHighlight : public QWidget {
public:
    explicit DropHighlight(QWidget& parent) : QWidget(&parent)
    {
        setObjectName(QStringLiteral("sandcell-drop-highlight"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Palette::accent(), 2));
        // The pen is 2 points wide and centred on its path, so an inset of 1 keeps the whole
        // stroke inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    }
};

// The parameters are taken by value because a coroutine keeps its own copies in its frame;
// references could dangle once it suspends.
QCoro::Task<void> copyDropped(SandcellService* service, QString notebookId, QList<QUrl> urls)
{
    co_await service->copyIntoWork(std::move(notebookId), std::move(urls));
}

} // namespace

SandcellAttachment::SandcellAttachment(QWidget& content, QString notebookId, QString title, bool hasActiveRuns,
                                       bool hasRunnableCells, std::optional<Dependencies> deps,
                                       SandcellService* service)
    : QObject(&content)
    , content_(content)
    , notebookId_(std::move(notebookId))
    , title_(std::move(title))
    , hasActiveRuns_(hasActiveRuns)
    , hasRunnableCells_(hasRunnableCells)
    , deps_(std::move(deps))
    , service_(service ? *service : SandcellService::shared())
    , highlight_(new DropHighlight(content))
{
    content.setAcceptDrops(true);
    content.installEventFilter(this);
    // Content that is already visible sends no further Show event, so its appearance is handled
    // here.
    if (content.isVisible())
        appeared();
}

// A pane of 800 points leaves 704 for charts; one of 96 or less leaves 0, not a negative width.
double SandcellAttachment::chartColumnWidth(double paneWidth)
{
    const double width = paneWidth - chartMargin;
    return width > 0 ? width : 0;
}

void SandcellAttachment::setTitle(const QString& title)
{
    if (title_ == title)
        return;
    title_ = title;
    if (onScreen_)
        open();
}

// Becoming runnable opens Python through open(). Losing the last runnable cell closes nothing
// here; that is left to leave().
void SandcellAttachment::setHasRunnableCells(bool runnable)
{
    if (hasRunnableCells_ == runnable)
        return;
    hasRunnableCells_ = runnable;
    if (onScreen_)
        open();
}

void SandcellAttachment::setHasActiveRuns(bool active)
{
    if (hasActiveRuns_ == active)
        return;
    hasActiveRuns_ = active;
    if (onScreen_)
        service_.runsChanged(notebookId_, active);
}

void SandcellAttachment::appeared()
{
    onScreen_ = true;
    open();
    service_.runsChanged(notebookId_, hasActiveRuns_);
    service_.setChartColumn(notebookId_, chartColumnWidth(content_.width()));
}

// Runs on appearing and again whenever the title or runnability changes on screen, so the service
// can get these calls repeatedly for one notebook. Each step needs more than the one before: the
// folder needs nothing, showing needs the account, and opening Python also needs runnable cells
// and a database.
void SandcellAttachment::open()
{
    service_.prepareWorkFolder(notebookId_, title_);
    if (!deps_)
        return;
    service_.showNotebook(notebookId_, title_, deps_->client);
    const std::shared_ptr<AppDatabase> database = deps_->sync ? deps_->sync->database() : nullptr;
    if (!hasRunnableCells_ || !database)
        return;
    service_.markOnScreen(notebookId_);
    service_.openNotebook(notebookId_, title_, deps_->client, database->dbQueue());
}

void SandcellAttachment::leave()
{
    onScreen_ = false;
    setDropTargeted(false);
    service_.closeNotebook(notebookId_);
    service_.forgetShown(notebookId_);
}

// The task captures the service, the id and the files but not this object, so the copy doesn't
// depend on the notebook staying on screen.
void SandcellAttachment::drop(QList<QUrl> urls)
{
    SandcellService* service = &service_;
    detach(service, [service, id = notebookId_, urls = std::move(urls)](Bound bound) -> QCoro::Task<void> {
        // A lambda's captures live in the closure, not in the coroutine's frame; these locals are
        // in the frame and last across the co_await.
        const QString notebook = id;
        const QList<QUrl> files = urls;
        co_await bound(copyDropped(service, notebook, files));
    }, QStringLiteral("SandcellAttachment"));
}

void SandcellAttachment::setDropTargeted(bool targeted)
{
    dropTargeted_ = targeted;
    highlight_->setGeometry(content_.rect());
    highlight_->setVisible(targeted);
    // Children added to the content after the highlight would otherwise be stacked above it.
    if (targeted)
        highlight_->raise();
}

bool SandcellAttachment::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &content_)
        return false;
    switch (event->type()) {
    case QEvent::Show:
        if (!onScreen_)
            appeared();
        break;
    case QEvent::Hide:
        // A spontaneous hide comes from the window system, as when the window is minimised. The
        // notebook stays open through it, and the Show that follows finds onScreen_ still true and
        // doesn't open it again.
        if (onScreen_ && !static_cast<QHideEvent*>(event)->spontaneous())
            leave();
        break;
    case QEvent::Resize:
        service_.setChartColumn(notebookId_, chartColumnWidth(static_cast<QResizeEvent*>(event)->size().width()));
        highlight_->setGeometry(content_.rect());
        break;
    case QEvent::DragEnter: {
        auto* enter = static_cast<QDragEnterEvent*>(event);
        // A drag without local files is left to the content's own handling.
        if (!droppedLocalFiles(*enter->mimeData()).isEmpty()) {
            enter->acceptProposedAction();
            setDropTargeted(true);
            return true;
        }
        break;
    }
    case QEvent::DragLeave:
        setDropTargeted(false);
        break;
    case QEvent::Drop: {
        auto* dropped = static_cast<QDropEvent*>(event);
        setDropTargeted(false);
        drop(droppedLocalFiles(*dropped->mimeData()));
        dropped->acceptProposedAction();
        return true;
    }
    default:
        break;
    }
    return false;
}

} // namespace keldra
