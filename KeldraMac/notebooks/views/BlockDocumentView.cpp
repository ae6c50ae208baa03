/*
 * Parses Markdown on a pool thread and hands the resulting blocks to a BlockStack on the view's
 * own thread. The first show and each later setContent lead to build, where the hash of the text
 * decides whether to start and, at the end, whether the result is still wanted.
 */
#include "notebooks/views/BlockDocumentView.h"

#include "notebooks/BlockDocument.h"
#include "notebooks/views/BlockStack.h"

#include <QFutureWatcher>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace keldra {

BlockDocumentView::BlockDocumentView(QString content, std::function<void(QString)> onAsk,
                                     Pasteboard* pasteboard, QWidget* parent)
    : QWidget(parent), content_(std::move(content))
{
    setObjectName(QStringLiteral("blockDocument"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    stack_ = new BlockStack(BlockDocument::empty(), content_, std::move(onAsk), std::nullopt, pasteboard, this);
    layout->addWidget(stack_);
}

void BlockDocumentView::setContent(QString content)
{
    content_ = std::move(content);
    if (shown_)
        build();
}

void BlockDocumentView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // exchange returns the old value, so only the first show gets past this line.
    if (std::exchange(shown_, true))
        return;
    build();
}

void BlockDocumentView::build()
{
    const QString hash = stableTextHash(content_);
    if (hash == builtHash_)
        return;
    // Set when the build starts, not when it ends: it names the newest text, which the finished
    // handler compares with its own hash.
    builtHash_ = hash;
    ++builds_;
    // A child of the view, so if the view is destroyed no result is delivered to it.
    auto* watcher = new QFutureWatcher<BlockDocument>(this);
    connect(watcher, &QFutureWatcher<BlockDocument>::finished, this, [this, watcher, hash, text = content_] {
        watcher->deleteLater();
        // A newer text started its own build: this one is dropped, whichever ends first.
        if (hash != builtHash_)
            return;
        stack_->setDocument(watcher->result(), text);
        emit documentBuilt();
    });
    // Set after the connection so that a quick build cannot finish unheard. The worker gets its
    // own copy of the text and touches no member.
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(),
                                         [text = content_] { return BlockDocument::fromMarkdown(text); }));
}

} // namespace keldra
