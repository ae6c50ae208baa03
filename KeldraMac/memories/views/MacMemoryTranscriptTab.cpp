/*
 * Builds a memory's transcript page: an audio player bar above a scrolling column of banners,
 * search and copy controls, and a card holding the segment list. The widgets are made once in the
 * constructor; after that, signals from the detail model, the tab state and the player run the
 * apply methods, which re-read their source and set text and visibility. The search text lives in
 * the tab state, so typing and clearing go there first and come back through applyQuery. The first
 * show hands the segments to the player and asks it to load the audio; during playback the column
 * scrolls to the active row.
 */
#include "memories/views/MacMemoryTranscriptTab.h"

#include "app/MacViewEnvironment.h"
#include "memories/MacMemoryAudioPlayer.h"
#include "memories/MemoryDetailViewModel.h"
#include "memories/MemoryTabState.h"
#include "memories/views/MacAudioPlayerBar.h"
#include "memories/views/MacTranscriptSegmentList.h"
#include "recording/TranscriptLines.h"
#include "sync/ShapeSyncManager.h"
#include "ui/Appearance.h"
#include "ui/Easing.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/MacDetailCard.h"
#include "ui/MotionPreference.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/ProgressSpinner.h"
#include "ui/Symbols.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVariantAnimation>

namespace keldra {

namespace {

// Room left below the transcript for the floating ask bar, minimised or open.
constexpr int transcriptTabMinimizedAskInset = 72;
// setIsAskAIMinimized adds the column's own 16 points of padding to either inset, giving 88 below
// the content when minimised and 236 when open.
constexpr int transcriptTabOpenAskInset = 220;
constexpr int transcriptTabPadding = 16;
constexpr int transcriptTabSideInset = 24;

// A rounded fill behind the widget's own content, optionally outlined.
class TranscriptTabSurface : public QWidget {
public:
    // Banner and tile take the orange tint, capsule and chip the quiet fill; only the banner gets
    // an outline.
    enum class Look { banner, capsule, chip, tile };

    TranscriptTabSurface(Look look, QWidget* parent) : QWidget(parent), look_(look)
    {
        // Colours are looked up inside paintEvent, so a repaint is enough to follow an appearance
        // change. qOverload picks the update() that takes no arguments.
        connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a point is taken off each side because the outline is centred on the path: for a
        // width of 100 the path runs from 0.5 to 99.5, and the 1-point pen then covers 0 to 100
        // without being clipped.
        const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // The capsule's radius follows its height, so its ends stay half circles at any size; the
        // other looks have fixed radii, with 6 left for the chip.
        const qreal radius = look_ == Look::capsule ? area.height() / 2
                             : look_ == Look::banner ? 10
                             : look_ == Look::tile   ? 8
                                                     : 6;
        QPainterPath shape;
        shape.addRoundedRect(area, radius, radius);
        const bool tinted = look_ == Look::banner || look_ == Look::tile;
        painter.fillPath(shape, tinted ? Palette::orangeTint() : Palette::quietFill());
        if (look_ != Look::banner)
            return;
        QColor border = Palette::accent();
        border.setAlphaF(0.3f);
        painter.setPen(QPen(border, 1));
        painter.drawPath(shape);
    }

private:
    Look look_;
};

// A fixed colour that is not the palette's.
QColor transcriptTabCompleteGreen()
{
    // Kept as a function because PaletteWidgets::symbol is given the address of a colour function,
    // as it is for the palette's own colours.
    return QColor(34, 197, 94);
}

// A banner row: its pieces centred, 8 points apart, inside 12 points of padding.
TranscriptTabSurface* transcriptTabBanner(const QString& objectName, QWidget* parent)
{
    // The row layout belongs to the banner, and callers add their pieces through banner->layout().
    // They also cast that layout to QHBoxLayout, so its type must not change here alone.
    auto* banner = new TranscriptTabSurface(TranscriptTabSurface::Look::banner, parent);
    banner->setObjectName(objectName);
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    return banner;
}

} // namespace

// Members are initialised in the order the class declares them, whatever the order of this list.
// playerBarHolder_ must therefore be declared before playerBar_, which takes it as parent.
MacMemoryTranscriptTab::MacMemoryTranscriptTab(MemoryDetailViewModel& model, MemoryTabState& state,
                                               MacMemoryAudioPlayer& player, QString memoryId,
                                               const MacViewEnvironment* environment, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , state_(state)
    , player_(player)
    , memoryId_(std::move(memoryId))
    , environment_(environment)
    , playerBarHolder_(new QWidget(this))
    , playerBar_(new MacAudioPlayerBar(player, playerBarHolder_))
    , scrollArea_(new QScrollArea(this))
    , scroll_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("memory-transcript-tab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* barRow = new QVBoxLayout(playerBarHolder_);
    barRow->setContentsMargins(transcriptTabSideInset, transcriptTabPadding, transcriptTabSideInset, 0);
    barRow->addWidget(playerBar_);
    column->addWidget(playerBarHolder_);

    scrollArea_->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, so long text wraps there instead of needing the
    // horizontal bar, which is turned off.
    scrollArea_->setWidgetResizable(true);
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scrollArea_);
    content->setObjectName(QStringLiteral("memory-transcript-content"));
    content_ = new QVBoxLayout(content);
    content_->setSpacing(12);
    content_->addWidget(makeBanners(content));
    content_->addWidget(makeHeaderRow(content));
    content_->addWidget(makeCard(content));
    // Takes up spare height, so a short transcript stays at the top instead of being spread over
    // the viewport.
    content_->addStretch(1);
    scrollArea_->setWidget(content);
    content->setAutoFillBackground(false); // after setWidget, which turns it on
    scrollArea_->viewport()->setAutoFillBackground(false);
    column->addWidget(scrollArea_, 1);
    // Sets the content margins for the first time, so it has to come after content_ is made. The
    // column starts with the larger room, for an open ask bar.
    setIsAskAIMinimized(false);

    scroll_->setDuration(300);
    scroll_->setEasingCurve(Easing::easeInOut());
    // The animation only produces numbers; this moves the scroll bar to each one. followPlayback
    // sets the start and end values.
    connect(scroll_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { scrollArea_->verticalScrollBar()->setValue(value.toInt()); });

    connect(&player_, &MacMemoryAudioPlayer::availabilityChanged, this, &MacMemoryTranscriptTab::applyPlayerBar);
    connect(&player_, &MacMemoryAudioPlayer::activeSegmentIndexChanged, this, &MacMemoryTranscriptTab::followPlayback);
    connect(&model_, &MemoryDetailViewModel::detailChanged, this, &MacMemoryTranscriptTab::applySegments);
    // All three signals share one handler, since whether the notice shows depends on the
    // retranscribing state as well as on the notice itself.
    for (auto changed : {&MemoryDetailViewModel::isRetranscribingChanged,
                         &MemoryDetailViewModel::retranscribeNoticeChanged,
                         &MemoryDetailViewModel::retranscribeErrorChanged})
        connect(&model_, changed, this, &MacMemoryTranscriptTab::applyBanners);
    connect(&state_, &MemoryTabState::transcriptQueryChanged, this, &MacMemoryTranscriptTab::applyQuery);
    // The signals report only later changes, so each apply method runs once here to show the
    // current state. They use widgets made by the make methods above and must stay after them.
    applySegments();
    applyBanners();
    applyPlayerBar();
    applyQuery();
}

MacMemoryTranscriptTab::~MacMemoryTranscriptTab() = default;

QWidget* MacMemoryTranscriptTab::makeBanners(QWidget* parent)
{
    auto* banners = new QWidget(parent);
    auto* column = new QVBoxLayout(banners);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    TranscriptTabSurface* retranscribing = transcriptTabBanner(QStringLiteral("memory-transcript-retranscribing"), banners);
    auto* spinner = new ProgressSpinner(Palette::mutedInk(), retranscribing, 12);
    // The spinner holds a plain colour, unlike the labels and symbols, which are given a colour
    // function, so it is tinted again by hand. With the spinner as context, the connection ends
    // when the spinner is destroyed.
    connect(&Appearance::shared(), &Appearance::changed, spinner, [spinner] { spinner->setTint(Palette::mutedInk()); });
    retranscribing->layout()->addWidget(spinner);
    QLabel* working = PaletteWidgets::text({}, Fonts::system(13), &Palette::mutedInk, retranscribing);
    working->setText(tr("Retranscribing..."));
    retranscribing->layout()->addWidget(working);
    // QLayout itself has no addStretch. The cast is valid because transcriptTabBanner installs a
    // QHBoxLayout on every banner it makes.
    static_cast<QHBoxLayout*>(retranscribing->layout())->addStretch(1);
    retranscribingBanner_ = retranscribing;

    TranscriptTabSurface* notice = transcriptTabBanner(QStringLiteral("memory-transcript-notice"), banners);
    notice->layout()->addWidget(PaletteWidgets::symbol(QStringLiteral("info.circle"), 12, &Palette::mutedInk, notice));
    noticeText_ = PaletteWidgets::text(QStringLiteral("memory-transcript-notice-text"), Fonts::system(12), &Palette::mutedInk, notice);
    noticeText_->setWordWrap(true);
    // The stretch of 1 gives the label all the width left beside the symbol, which its word
    // wrapping then works within.
    static_cast<QHBoxLayout*>(notice->layout())->addWidget(noticeText_, 1);
    noticeBanner_ = notice;

    TranscriptTabSurface* error = transcriptTabBanner(QStringLiteral("memory-transcript-error"), banners);
    error->layout()->addWidget(PaletteWidgets::symbol(QStringLiteral("exclamationmark.triangle"), 12, &Palette::accent, error));
    errorText_ = PaletteWidgets::text(QStringLiteral("memory-transcript-error-text"), Fonts::system(12), &Palette::mutedInk, error);
    errorText_->setWordWrap(true);
    static_cast<QHBoxLayout*>(error->layout())->addWidget(errorText_, 1);
    errorBanner_ = error;

    // This is the order from top to bottom. All three are in the layout from the start, and
    // applyBanners decides which are visible.
    for (QWidget* banner : {retranscribingBanner_, noticeBanner_, errorBanner_})
        column->addWidget(banner);
    return banners;
}

QWidget* MacMemoryTranscriptTab::makeSearchField(QWidget* parent)
{
    auto* field = new TranscriptTabSurface(TranscriptTabSurface::Look::capsule, parent);
    auto* row = new QHBoxLayout(field);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(8);
    row->addWidget(PaletteWidgets::symbol(QStringLiteral("magnifyingglass"), 12, &Palette::faintInk, field));
    searchField_ = new QLineEdit(field);
    searchField_->setObjectName(QStringLiteral("memory-transcript-search"));
    searchField_->setPlaceholderText(tr("Search transcript..."));
    searchField_->setFrame(false);
    searchField_->setFont(Fonts::system(12));
    searchField_->setFixedWidth(180);
    searchField_->setAttribute(Qt::WA_MacShowFocusRect, false);
    searchField_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    // The query outlives this widget in the tab state, so a newly made field starts with the
    // search already under way.
    searchField_->setText(state_.transcriptQuery());
    // textEdited is emitted for the user's edits but not for setText, so when applyQuery writes to
    // the field the text is not sent back to the state.
    connect(searchField_, &QLineEdit::textEdited, this, [this](const QString& text) { state_.setTranscriptQuery(text); });
    row->addWidget(searchField_);
    auto* clear = new QToolButton(field);
    clear->setObjectName(QStringLiteral("memory-transcript-search-clear"));
    clear->setAccessibleName(tr("Clear search"));
    clear->setAutoRaise(true);
    // The icon is drawn in a fixed colour, so it has to be made again whenever the appearance
    // changes.
    const auto paintClear = [clear] { clear->setIcon(Symbols::icon(QStringLiteral("xmark.circle.fill"), 11, Palette::faintInk())); };
    paintClear();
    connect(&Appearance::shared(), &Appearance::changed, clear, paintClear);
    clear->setIconSize(QSize(11, 11));
    clear->setCursor(Qt::PointingHandCursor);
    clear->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
    // Only the state is cleared here; its change signal runs applyQuery, which empties the field,
    // hides this button and resets the list.
    connect(clear, &QToolButton::clicked, this, [this] { state_.setTranscriptQuery({}); });
    row->addWidget(clear);
    clearButton_ = clear;
    return field;
}

QWidget* MacMemoryTranscriptTab::makeHeaderRow(QWidget* parent)
{
    auto* header = new QWidget(parent);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(makeSearchField(header));
    row->addStretch(1);

    auto* chip = new TranscriptTabSurface(TranscriptTabSurface::Look::chip, header);
    auto* chipRow = new QHBoxLayout(chip);
    chipRow->setContentsMargins(8, 3, 8, 3);
    wordCount_ = PaletteWidgets::text(QStringLiteral("memory-transcript-word-count"), Fonts::system(11, QFont::Medium),
                                &Palette::mutedInk, chip);
    chipRow->addWidget(wordCount_);
    row->addWidget(chip);

    auto* copy = new QToolButton(header);
    copy->setObjectName(QStringLiteral("memory-transcript-copy"));
    copy->setText(tr("Copy"));
    copy->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    copy->setIconSize(QSize(12, 12));
    copy->setFont(Fonts::system(12, QFont::Medium));
    copy->setAutoRaise(true);
    copy->setCursor(Qt::PointingHandCursor);
    copy->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
    // Both the icon and the text colour are copies of the palette's ink at the time of the call,
    // so both are renewed together; otherwise one would keep the old appearance's colour.
    const auto paintCopy = [copy] {
        copy->setIcon(Symbols::icon(QStringLiteral("doc.on.doc"), 12, Palette::mutedInk()));
        QPalette palette = copy->palette();
        palette.setColor(QPalette::ButtonText, Palette::mutedInk());
        copy->setPalette(palette);
    };
    paintCopy();
    connect(&Appearance::shared(), &Appearance::changed, copy, paintCopy);
    connect(copy, &QToolButton::clicked, this, &MacMemoryTranscriptTab::copyTranscript);
    row->addWidget(copy);
    return header;
}

QWidget* MacMemoryTranscriptTab::makeCard(QWidget* parent)
{
    auto* card = new MacDetailCard(parent);
    card->setObjectName(QStringLiteral("memory-transcript-card"));
    auto* title = new QWidget(card);
    auto* titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(8);
    auto* tile = new TranscriptTabSurface(TranscriptTabSurface::Look::tile, title);
    tile->setFixedSize(24, 24);
    auto* tileRow = new QHBoxLayout(tile);
    tileRow->setContentsMargins(0, 0, 0, 0);
    tileRow->addWidget(PaletteWidgets::symbol(QStringLiteral("doc.text"), 12, &Palette::accent, tile), 0, Qt::AlignCenter);
    titleRow->addWidget(tile);
    QFont heading = Fonts::system(11, QFont::Bold);
    heading.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    QLabel* label = PaletteWidgets::text({}, heading, &Palette::mutedInk, title);
    label->setText(tr("FULL TRANSCRIPT"));
    titleRow->addWidget(label);
    titleRow->addStretch(1);
    card->addContent(title);
    card->addContent(PaletteWidgets::divider(&Palette::border, card));

    // The list is handed visibleSegmentRows_, the same member followPlayback consults to see
    // whether the active row is already on screen.
    segmentList_ = new MacTranscriptSegmentList(player_, visibleSegmentRows_, card);
    card->addContent(segmentList_);

    // Footer of the card, shown by applySegments only while there is at least one segment.
    completion_ = new QWidget(card);
    completion_->setObjectName(QStringLiteral("memory-transcript-complete"));
    auto* completionColumn = new QVBoxLayout(completion_);
    completionColumn->setContentsMargins(0, 0, 0, 0);
    completionColumn->setSpacing(10);
    completionColumn->addWidget(PaletteWidgets::divider(&Palette::border, completion_));
    auto* doneRow = new QHBoxLayout;
    doneRow->setSpacing(6);
    doneRow->addWidget(PaletteWidgets::symbol(QStringLiteral("checkmark.circle.fill"), 13, &transcriptTabCompleteGreen, completion_));
    QLabel* done = PaletteWidgets::text({}, Fonts::system(11, QFont::Medium), &Palette::mutedInk, completion_);
    done->setText(tr("Transcription complete"));
    doneRow->addWidget(done);
    doneRow->addStretch(1);
    completionColumn->addLayout(doneRow);
    card->addContent(completion_);
    return card;
}

void MacMemoryTranscriptTab::setIsAskAIMinimized(bool minimized)
{
    isAskAIMinimized_ = minimized;
    // The room is part of the scrolled content, so the last lines can be scrolled clear of the
    // floating ask bar.
    const int below = transcriptTabPadding + (minimized ? transcriptTabMinimizedAskInset : transcriptTabOpenAskInset);
    content_->setContentsMargins(transcriptTabSideInset, transcriptTabPadding, transcriptTabSideInset, below);
}

namespace {

// One short text per segment (times and the text's start): a change means a new transcript.
QStringList transcriptTabFingerprints(const std::vector<TranscriptSegmentDTO>& segments)
{
    QStringList fingerprints;
    fingerprints.reserve(qsizetype(segments.size()));
    // The order is kept, so added, removed and reordered segments all make the two lists differ.
    for (const TranscriptSegmentDTO& segment : segments)
        fingerprints.append(segment.id());
    return fingerprints;
}

} // namespace

// Brings the list, word count and footer into line with the model, and the player too once it has
// been started. The count and footer are set before the early return, so they are refreshed even
// when the segments are unchanged.
void MacMemoryTranscriptTab::applySegments()
{
    std::vector<TranscriptSegmentDTO> segments = model_.transcriptSegments();
    completion_->setVisible(!segments.empty());
    wordCount_->setText(tr("%1 words").arg(model_.wordCount()));
    // detailChanged may arrive without a new transcript; leaving here spares the list a needless
    // reset.
    if (segments == segmentList_->segments())
        return;
    // Fingerprints read every text's start: worked out only when the segments differ at all.
    const bool newTimings = playerStarted_
        && transcriptTabFingerprints(segments) != transcriptTabFingerprints(segmentList_->segments());
    // The local vector is moved from here, so the player's call below reads the segments back from
    // the list.
    segmentList_->setSegments(std::move(segments));
    // Before the first display the player is given the segments as it starts.
    if (newTimings)
        player_.setSegments(segmentList_->segments());
}

// The notice gives way to the progress banner, while an error is shown regardless. With all three
// set, the progress and error banners are visible; once retranscribing ends, the notice and error
// are.
void MacMemoryTranscriptTab::applyBanners()
{
    const bool retranscribing = model_.isRetranscribing();
    const std::optional<QString> notice = model_.retranscribeNotice();
    const std::optional<QString> error = model_.retranscribeError();
    retranscribingBanner_->setVisible(retranscribing);
    // A missing value empties the label, so no old message is left in the hidden banner.
    noticeText_->setText(notice.value_or(QString()));
    noticeBanner_->setVisible(notice && !retranscribing);
    errorText_->setText(error.value_or(QString()));
    errorBanner_->setVisible(error.has_value());
}

void MacMemoryTranscriptTab::applyPlayerBar()
{
    using Availability = MacMemoryAudioPlayer::Availability;
    const Availability availability = player_.availability();
    // The holder is hidden rather than the bar, so the 16 points of margin above the bar go with
    // it and the transcript moves up to the top.
    playerBarHolder_->setVisible(availability == Availability::loading || availability == Availability::ready);
}

void MacMemoryTranscriptTab::applyQuery()
{
    const QString& query = state_.transcriptQuery();
    // While the user types, the field already holds the new query. Setting it again would move the
    // cursor to the end in the middle of an edit, so only a query changed elsewhere is written.
    if (searchField_->text() != query)
        searchField_->setText(query);
    clearButton_->setVisible(!query.isEmpty());
    segmentList_->setQuery(query);
}

void MacMemoryTranscriptTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events come each time the tab becomes visible again; the flag limits the start to the
    // first one, so a tab that is never opened never asks for its audio.
    if (!playerStarted_)
        keepPlayerInStep();
}

// Starts the player for this memory: segments first, then the audio.
void MacMemoryTranscriptTab::keepPlayerInStep()
{
    // From here on applySegments passes new timings to the player itself.
    playerStarted_ = true;
    player_.setSegments(segmentList_->segments());
    if (!environment_)
        return;
    std::shared_ptr<APIClient> apiClient = environment_->apiClient();
    std::shared_ptr<ShapeSyncManager> sync = environment_->shapeSyncManager();
    // Loading needs both the client and the sync manager's database; with either missing, the
    // player has the segments but is not asked to load.
    if (apiClient && sync)
        player_.load(memoryId_, std::move(apiClient), sync->database());
}

// Runs when the active segment changes and centres its row, but only during playback and only if
// the row is out of view, so the column does not jump while the reader can already see the spoken
// line.
void MacMemoryTranscriptTab::followPlayback()
{
    const std::optional<int> active = player_.activeSegmentIndex();
    if (!player_.isPlaying() || !active || visibleSegmentRows_.rows.contains(*active))
        return;
    const std::optional<QRect> row = segmentList_->rowRect(*active);
    if (!row)
        return;
    QWidget* content = scrollArea_->widget();
    // Applies any pending layout first; otherwise the position below could come from before the
    // last change of segments or margins.
    content->layout()->activate();
    // The row's rectangle is in the list's coordinates; mapped to the content widget, its y is in
    // the same units as the scroll bar's value.
    const int centre = segmentList_->mapTo(content, row->center()).y();
    QScrollBar* bar = scrollArea_->verticalScrollBar();
    // Puts the row's centre in the middle of the viewport, within the bar's range. With a viewport
    // 600 high, a centre at 1000 gives 700, while a centre at 200 gives -100 and is held at the
    // minimum of 0.
    const int target = std::clamp(centre - scrollArea_->viewport()->height() / 2, bar->minimum(), bar->maximum());
    // Ends a slide still running towards an earlier row, which would otherwise keep moving the
    // bar, even after the direct jump below.
    scroll_->stop();
    if (MotionPreference::shared().reduceMotion()) {
        bar->setValue(target);
        return;
    }
    // Starting from the bar's present value lets an interrupted slide carry on from where it
    // stopped, without a jump.
    scroll_->setStartValue(bar->value());
    scroll_->setEndValue(target);
    scroll_->start();
}

void MacMemoryTranscriptTab::copyTranscript()
{
    // The model is taken from the tab state as a shared pointer that may be null. The check comes
    // before the clipboard is cleared, so in that case its contents stay as they were.
    const std::shared_ptr<MemoryDetailViewModel>& model = state_.viewModel();
    if (!model)
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    // The text is made from the model's segments, not from the list, so the search query plays no
    // part in what is copied.
    clipboard->setText(speakerLabels(model->transcriptSegments()));
}

} // namespace keldra
