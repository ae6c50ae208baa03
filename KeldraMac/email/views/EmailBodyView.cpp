/*
 * Keeps the state of one email body and rebuilds its widgets from that state. A new source is
 * parsed on a worker thread; install then takes the document in, opens the regions that highlights
 * touch and renders. Every change of state ends in render, which makes a fresh content widget and
 * hands it to the clip. Regions are tracked as a set of ids flipped from their default, and rows()
 * turns blocks and that set into the list to show.
 */
#include "email/views/EmailBodyView.h"

#include "email/views/EmailDetailParts.h"
#include "email/views/EmailOriginalText.h"
#include "ui/Appearance.h"
#include "ui/Easing.h"
#include "ui/RevealClip.h"
#include "ui/Motion.h"

#include <QDesktopServices>
#include <QFutureWatcher>
#include <QMessageBox>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace keldra {

QString EmailBodyView::Row::id() const
{
    return (kind == Kind::block ? QStringLiteral("b") : QStringLiteral("r")) + QString::number(index);
}

EmailBodyView::EmailBodyView(QString text, std::optional<EmailFormat> format, std::vector<EmailHighlight> highlights,
                             std::optional<QString> externalUrl, bool compact, QWidget* parent)
    : QWidget(parent)
    , source_{std::move(text), std::move(format)}
    , highlights_(std::move(highlights))
    , externalUrl_(std::move(externalUrl))
    , compact_(compact)
    , openURL_([](const QUrl& url) { QDesktopServices::openUrl(url); })
    , column_(new QVBoxLayout(this))
    , content_(new RevealClip(nullptr, this))
{
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(8);
    column_->addWidget(content_);
    // No document exists yet, so this first render shows the progress line; install renders again
    // once the parse is done.
    render();
    startLayout();
    connect(&Appearance::shared(), &Appearance::changed, this, &EmailBodyView::render);
}

EmailBodyView::~EmailBodyView() = default;

void EmailBodyView::setSource(QString text, std::optional<EmailFormat> format)
{
    Source source{std::move(text), std::move(format)};
    if (source == source_)
        return;
    source_ = std::move(source);
    // builtFor_ still names the old source here, so isLaidOut() is false and the old document
    // isn't shown for the new text. The reader sees progress, or the original text if that is
    // chosen.
    render();
    startLayout();
}

void EmailBodyView::setHighlights(std::vector<EmailHighlight> highlights)
{
    if (highlights == highlights_)
        return;
    highlights_ = std::move(highlights);
    // Without a document there are no regions to open yet; install does it later from the stored
    // highlights.
    if (document_)
        expandRegions(highlights_);
    render();
}

void EmailBodyView::setShowsOriginal(bool showsOriginal)
{
    if (showsOriginal == showsOriginal_)
        return;
    showsOriginal_ = showsOriginal;
    render();
}

// The layout of one source runs on a worker; a newer source makes its result count for nothing.
void EmailBodyView::startLayout()
{
    // Each start takes the next number. If the source changes while layout 1 runs, layout 2
    // starts, and when 1 finishes its token no longer equals layoutToken_ and the result is
    // dropped.
    const int token = ++layoutToken_;
    const Source source = source_;
    auto* watcher = new QFutureWatcher<std::shared_ptr<const EmailDocument>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, token, source] {
        watcher->deleteLater();
        if (token == layoutToken_)
            install(watcher->result(), source);
    });
    // The worker gets its own copy of the source and never touches the view, which may change or
    // go away meanwhile.
    watcher->setFuture(QtConcurrent::run([source] {
        return std::shared_ptr<const EmailDocument>(
            std::make_shared<EmailDocument>(EmailDocument::parse(source.text, source.format)));
    }));
}

void EmailBodyView::install(std::shared_ptr<const EmailDocument> document, const Source& source)
{
    document_ = std::move(document);
    builtFor_ = source;
    // The ids belong to the previous document, so they are cleared before highlights open regions
    // in the new one.
    toggled_.clear();
    expandRegions(highlights_);
    render();
    Q_EMIT laidOut();
}

bool EmailBodyView::isCollapsed(const EmailRegion& region) const
{
    // A region is collapsed when exactly one of the two holds: folded by default, or flipped.
    // Folded by default and flipped gives true != true, so it is open.
    return region.collapsedByDefault != toggled_.contains(region.id);
}

void EmailBodyView::expandRegions(const std::vector<EmailHighlight>& highlights)
{
    for (const EmailHighlight& highlight : highlights) {
        if (highlight.start >= highlight.end)
            continue;
        for (const qsizetype id : document_->regionIDs({qsizetype(highlight.start), qsizetype(highlight.end)})) {
            // Regions already open are skipped, since the flip below would close them.
            if (id < 0 || id >= qsizetype(document_->regions.size()) || !isCollapsed(document_->regions[std::size_t(id)]))
                continue;
            // Flips the region: an id in the set is removed, and one that wasn't there is added.
            if (!toggled_.erase(id))
                toggled_.insert(id);
        }
    }
}

void EmailBodyView::toggleRegion(qsizetype region)
{
    if (!toggled_.erase(region))
        toggled_.insert(region);
    // Read before render replaces the content, so the height can ease from what was on screen.
    const int shown = content_->shownExtent();
    render();
    if (isVisible())
        content_->settleFrom(shown, motion::standard, Easing::easeInOut());
}

// Lists what to show, top to bottom. With blocks 0 to 3 and a default-folded region 0 over blocks
// 1 and 2, the rows are b0, r0, b3 while folded and b0, r0, b1, b2, b3 once opened.
std::vector<EmailBodyView::Row> EmailBodyView::rows() const
{
    std::vector<Row> rows;
    if (!document_)
        return rows;
    for (const EmailBlock& block : document_->blocks) {
        // A block with no region, or with a region id outside the list, is shown as ordinary text
        // rather than lost.
        if (!block.region || *block.region < 0 || *block.region >= qsizetype(document_->regions.size())) {
            rows.push_back({Row::Kind::block, block.id, false});
            continue;
        }
        const EmailRegion& region = document_->regions[std::size_t(*block.region)];
        const bool collapsed = isCollapsed(region);
        // The header comes once, at the region's first block, and stays when the region is open so
        // it can be folded again. Regions open by default get none.
        if (region.blocks.lower == block.id && region.collapsedByDefault)
            rows.push_back({Row::Kind::region, region.id, collapsed});
        if (!collapsed)
            rows.push_back({Row::Kind::block, block.id, false});
    }
    return rows;
}

void EmailBodyView::render()
{
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    const bool laidOut = isLaidOut();
    if (document_ && laidOut && !showsOriginal_ && !document_->blocks.empty()) {
        layout->addWidget(formatted());
        layout->addWidget(layoutToggle(), 0, Qt::AlignLeft);
    } else if (showsOriginal_) {
        layout->addWidget(new EmailOriginalText(source_.text, highlights_, compact_, content));
        layout->addWidget(layoutToggle(), 0, Qt::AlignLeft);
    } else if (laidOut) {
        // Reached when the parse gave no blocks: the received text is shown without a switch, as
        // there is no formatted look to go to.
        layout->addWidget(new EmailOriginalText(source_.text, highlights_, compact_, content));
    } else {
        layout->addWidget(EmailDetailParts::progress(QStringLiteral("Laying out the email"), content));
    }
    content_->setPart(content);
}

} // namespace keldra
