/*
 * Lays out a memory's summary tab: a scrolling column with the capture bar, the summary, the work
 * and suggested actions and the conversation, beside an insights sidebar that slides in and out.
 * The constructor builds the widgets and connects the models' signals to the apply methods, which
 * read the current state afresh and set their own part, so they can run repeatedly. Costlier
 * pieces such as chat rows, the rendered summary and the capture bar are remade only when what
 * they were built from differs. The sidebar's state lives in the user defaults, and the work list
 * can be replaced while the tab is open.
 */
#include "memories/views/MacMemorySummaryTab.h"

#include "actions/PotentialActionsModel.h"
#include "app/AppState.h"
#include "app/MacViewEnvironment.h"
#include "app/MacWindowDefaults.h"
#include "chat/ChatViewModel.h"
#include "chat/views/MacChatMessageRow.h"
#include "core/Detached.h"
#include "memories/MemoryActionLists.h"
#include "memories/MemoryCalendarLinking.h"
#include "memories/MemoryDetailViewModel.h"
#include "memories/MemorySummaryMarkdown.h"
#include "memories/MemoryTabState.h"
#include "memories/MemoryWork.h"
#include "memories/views/MacMemoryActiveWorkSection.h"
#include "memories/views/MacMemoryInsightsSidebar.h"
#include "memories/views/MacMemoryScreenState.h"
#include "memories/views/MemoryCalendarEventPicker.h"
#include "memories/views/MemoryCalendarEventRow.h"
#include "memories/views/MemoryViewParts.h"
#include "ui/Appearance.h"
#include "ui/Easing.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/LayoutItems.h"
#include "ui/MarkdownText.h"
#include "ui/MotionPreference.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/ProgressSpinner.h"
#include "ui/RoundedFill.h"
#include "ui/Symbols.h"
#include "work/OpenWork.h"
#include "work/SharedWorkList.h"
#include "work/views/MacWorkCard.h"
#include "work/views/MacWorkMenuDialogs.h"
#include "work/WorkListViewModel.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace keldra {

namespace {

constexpr int summaryColumnMaxWidth = 720;
constexpr int summaryColumnSideInset = 48;
constexpr int summaryColumnTopInset = 24;
// The column's bottom margin while the ask bar is minimised, and on the next line while it is
// open; setIsAskAIMinimized() picks between them.
constexpr int summaryMinimizedAskInset = 72;
constexpr int summaryOpenAskInset = 220;
constexpr int summaryCaptureBarMaxWidth = 560;
constexpr int summarySidebarSlideMs = 200;
constexpr int summaryConversationScrollMs = 250;
constexpr qreal summaryChatErrorTint = 0.08;

QLabel* summaryTabText(const QString& objectName, const QFont& font, QWidget* parent)
{
    QLabel* label = Labels::plainText(objectName, font, parent);
    label->setWordWrap(true);
    // The label holds a fixed colour, so it must be set again when the appearance changes. The
    // label is the connection's context, which ends the connection when the label is deleted.
    const auto paint = [label] { Labels::setTextColor(*label, Palette::mutedInk()); };
    paint();
    QObject::connect(&Appearance::shared(), &Appearance::changed, label, paint);
    return label;
}

// The row's layout must stay a QHBoxLayout: makeSummarySection() casts it back to one without a
// check.
QWidget* summaryTabRow(const QString& objectName, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(objectName);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 0, 6);
    line->setSpacing(8);
    return row;
}

// A memory without a recording time falls back to its last update, so an empty result means only
// that there is no detail.
std::optional<Timestamp> summaryRecordedAt(const std::optional<MemoryDetailResponse>& detail)
{
    if (!detail)
        return std::nullopt;
    return detail->recordedAt ? detail->recordedAt : std::optional<Timestamp>(detail->updatedAt);
}

// One maker serves all tabs of the process. As a function-local static it is created on first use,
// so it can be set before any tab exists; until then it is empty and rebuildCaptureBar() shows the
// calendar row alone.
MacMemorySummaryTab::CaptureBarMaker& summaryCaptureBarMaker()
{
    static MacMemorySummaryTab::CaptureBarMaker maker;
    return maker;
}

} // namespace

// Affects bars built from now on; a tab that already has its bar keeps it until the next rebuild.
void MacMemorySummaryTab::setCaptureBarMaker(CaptureBarMaker maker)
{
    summaryCaptureBarMaker() = std::move(maker);
}

MacMemorySummaryTab::MacMemorySummaryTab(MemoryDetailViewModel& model, MemoryTabState& state,
                                         MacMemoryScreenState& screen, Defaults& defaults,
                                         const MacViewEnvironment* environment, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , state_(state)
    , screen_(screen)
    , defaults_(defaults)
    , environment_(environment)
    , scrollArea_(new QScrollArea(this))
    , columnHolder_(new QWidget)
    , column_(new QVBoxLayout)
    , captureHolder_(new QWidget)
    , activeWork_(nullptr)
    , sidebarDivider_(new QWidget(this))
    , sidebarScroll_(new QScrollArea(this))
    , sidebar_(new MacMemoryInsightsSidebar(model))
    , sidebarSlide_(new QVariantAnimation(this))
    , conversationScroll_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("memory-summary-tab"));
    // The take starts with what the model holds now; only the tabs are reached after it.
    take_ = std::make_shared<MacMemoryPotentialActionsSection::Take>([held = &model_](MemoryActionTap tapped) {
        // The client and the shared actions are asked from the model at the tap, not stored when
        // the tab is built.
        return takeMemoryAction(std::move(tapped), held->apiClient(), held->sharedPotentialActions());
    });
    // This and take_ are shared holders around a function. The potential actions section below
    // captures the holders, so setOpenTab() and setTakeAction() can swap the function after the
    // section was built. Without an environment this one stays empty, and opening a tab does
    // nothing.
    openTab_ = std::make_shared<MacMemoryPotentialActionsSection::OpenTab>();
    if (environment_) {
        AppState* appState = &environment_->appState;
        *openTab_ = [appState](MacSection section, QString itemId, QString title) {
            appState->openTab(section, std::move(itemId), std::move(title), MacViewHint::default_);
        };
    }

    auto* frame = new QHBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);

    scrollArea_->setObjectName(QStringLiteral("memory-summary-scroll"));
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setWidgetResizable(true);
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* outer = new QHBoxLayout(columnHolder_);
    auto* content = new QWidget(columnHolder_);
    content->setObjectName(QStringLiteral("memory-summary-column"));
    content->setMaximumWidth(summaryColumnMaxWidth);
    content->setLayout(column_);
    // The content takes the whole width up to its maximum of 720; beyond that the stretch after it
    // takes the rest, so the column keeps to the left.
    outer->addWidget(content, 1);
    outer->addStretch(0);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(32);

    auto* captureLine = new QVBoxLayout(captureHolder_);
    captureLine->setContentsMargins(0, 0, 0, 0);
    captureHolder_->setParent(content);
    captureHolder_->setMaximumWidth(summaryCaptureBarMaxWidth);
    column_->addWidget(captureHolder_);
    column_->addWidget(makeSummarySection(content));
    activeWork_ = new MacMemoryActiveWorkSection(
        [this](const WorkTarget& target) { openWorkTarget(target); },
        [this](QMenu& menu, const WorkTarget& target) {
            // Without an environment the context stays default-constructed, with no app state and
            // no work actions.
            MacWorkMenuItems::Context context;
            if (environment_)
                context = {&environment_->appState, MacContainerOrigin::workList(),
                           [environment = environment_] { return workActions(*environment); }};
            MacWorkMenuItems::fill(menu, target, screen_.workMenuState, context);
        },
        content);
    // The dialogs work on the same workMenuState that the menu callback above fills its menus
    // with, which is how the two stay connected.
    if (environment_)
        new MacWorkMenuDialogs(*this, screen_.workMenuState, [environment = environment_] { return workActions(*environment); });
    column_->addWidget(activeWork_);
    // Decided once, at construction. A model without potential actions gets no section, which is
    // why applyActions() tests the pointer before using it.
    if (PotentialActionsModel* actions = model_.potentialActions()) {
        potentialActions_ = new MacMemoryPotentialActionsSection(
            *actions,
            [take = take_](MemoryActionTap tapped) -> QCoro::Task<std::optional<QString>> {
                // This wrapper is a plain function that returns a task, so the empty case needs a
                // small coroutine of its own that finishes without a value. That inner lambda
                // captures nothing, so it may be gone while its task still runs.
                if (!*take)
                    return []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }();
                return (*take)(std::move(tapped));
            },
            [openTab = openTab_](MacSection section, QString itemId, QString title) {
                if (*openTab)
                    (*openTab)(section, std::move(itemId), std::move(title));
            },
            content);
        column_->addWidget(potentialActions_);
        for (auto changed : {&PotentialActionsModel::loadedChanged, &PotentialActionsModel::takenHereChanged})
            connect(actions, changed, this, &MacMemorySummaryTab::applyActions);
    }
    column_->addWidget(makeConversationSection(content));
    column_->addStretch(1);
    scrollArea_->setWidget(columnHolder_);
    scrollArea_->viewport()->setAutoFillBackground(false);
    frame->addWidget(scrollArea_, 1);

    sidebarDivider_->setObjectName(QStringLiteral("memory-insights-divider"));
    sidebarDivider_->setFixedWidth(1);
    sidebarDivider_->setAutoFillBackground(true);
    frame->addWidget(sidebarDivider_);
    sidebarScroll_->setObjectName(QStringLiteral("memory-insights-scroll"));
    sidebarScroll_->setFrameShape(QFrame::NoFrame);
    sidebarScroll_->setWidgetResizable(true);
    sidebarScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sidebarScroll_->setWidget(sidebar_);
    sidebarScroll_->setAutoFillBackground(true);
    // The slide and applySidebar() cast this effect back without a check, so the scroll area must
    // always carry a QGraphicsOpacityEffect.
    sidebarScroll_->setGraphicsEffect(new QGraphicsOpacityEffect(sidebarScroll_));
    frame->addWidget(sidebarScroll_);
    const auto paint = [this] {
        QPalette divider = sidebarDivider_->palette();
        divider.setColor(QPalette::Window, Palette::separator());
        sidebarDivider_->setPalette(divider);
        QPalette panel = sidebarScroll_->palette();
        panel.setColor(QPalette::Window, Palette::panelBackground());
        sidebarScroll_->setPalette(panel);
        sidebarScroll_->viewport()->setPalette(panel);
        sidebar_->setPalette(panel);
    };
    paint();
    connect(&Appearance::shared(), &Appearance::changed, this, paint);

    sidebarSlide_->setDuration(summarySidebarSlideMs);
    sidebarSlide_->setEasingCurve(Easing::easeInOut());
    // The animated value is the shown share of the sidebar, from 0 to 1: at 0.5 it has half its
    // width and half its opacity.
    connect(sidebarSlide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double shown = value.toDouble();
        sidebarScroll_->setFixedWidth(qRound(MacMemoryInsightsSidebar::width * shown));
        static_cast<QGraphicsOpacityEffect*>(sidebarScroll_->graphicsEffect())->setOpacity(shown);
    });
    // Settles the end state: without it a closed sidebar would stay visible at zero width.
    // Stopping the slide midway does not emit finished, so an interrupted slide does not settle
    // early.
    connect(sidebarSlide_, &QVariantAnimation::finished, this, [this] { applySidebar(false); });

    // These two lists say which model changes reach which part; detailChanged reaches both, and
    // the actions below as well. When an apply method starts to read something new, its signal has
    // to be connected here or that part goes stale.
    for (auto changed : {&MemoryDetailViewModel::isSummarizingChanged,
                         &MemoryDetailViewModel::summaryInProgressFromSyncChanged,
                         &MemoryDetailViewModel::summarizeErrorChanged, &MemoryDetailViewModel::detailChanged})
        connect(&model_, changed, this, &MacMemorySummaryTab::applySummary);
    for (auto changed : {&MemoryDetailViewModel::selectionChanged, &MemoryDetailViewModel::summaryProvenanceChanged,
                         &MemoryDetailViewModel::captureSaveErrorChanged,
                         &MemoryDetailViewModel::summarizeErrorChanged, &MemoryDetailViewModel::detailChanged,
                         &MemoryDetailViewModel::knownTextNoteChanged})
        connect(&model_, changed, this, &MacMemorySummaryTab::applyCaptureBar);
    connect(&model_, &MemoryDetailViewModel::detailChanged, this, &MacMemorySummaryTab::applyActions);
    if (environment_) {
        // A sign-out replaces the window's work list.
        SharedWorkList& shared = SharedWorkList::of(environment_->appState);
        connect(&shared, &SharedWorkList::modelChanged, this, [this, list = &shared] { setWorkList(list->model()); });
        // modelChanged reports only later replacements, so the list that is already there is taken
        // over by hand.
        setWorkList(shared.model());
    }

    ChatViewModel& chat = state_.chatViewModel();
    connect(&chat, &ChatViewModel::sectionsChanged, this, &MacMemorySummaryTab::applyConversation);
    connect(&chat, &ChatViewModel::errorChanged, this, &MacMemorySummaryTab::applyChatError);
    connect(&chat, &ChatViewModel::scrollRevisionChanged, this, &MacMemorySummaryTab::scrollToConversationEnd);
    // The signal comes at the start and at the end of streaming; only the end scrolls, to bring
    // the finished answer's last lines into view.
    connect(&chat, &ChatViewModel::isStreamingChanged, this, [this, &chat] {
        if (!chat.isStreaming())
            scrollToConversationEnd();
    });
    conversationScroll_->setDuration(summaryConversationScrollMs);
    conversationScroll_->setEasingCurve(Easing::easeOut());
    connect(conversationScroll_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { scrollArea_->verticalScrollBar()->setValue(value.toInt()); });

    // The first fill. The signals report only later changes, so each part is set once here, after
    // all the widgets it touches exist. The sidebar takes its stored state without a slide.
    setIsAskAIMinimized(mac_window_defaults::chatBarMinimized.read(defaults_));
    applyCaptureBar();
    applySummary();
    applyActions();
    applyConversation();
    applyChatError();
    applySidebar(false);
}

MacMemorySummaryTab::~MacMemorySummaryTab() = default;

// Stacks three parts, the progress row, the rendered summary and the notice, of which
// applySummary() shows at most one at a time.
QWidget* MacMemorySummaryTab::makeSummarySection(QWidget* parent)
{
    auto* section = new QWidget(parent);
    section->setObjectName(QStringLiteral("memory-summary-section"));
    auto* stack = new QVBoxLayout(section);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    progressRow_ = summaryTabRow(QStringLiteral("memory-summary-progress"), section);
    auto* spinner = new ProgressSpinner(Palette::mutedInk(), progressRow_, 14);
    progressRow_->layout()->addWidget(spinner);
    progressText_ = summaryTabText(QStringLiteral("memory-summary-progress-text"), Fonts::system(13), progressRow_);
    // The text takes the rest of the row: beside a stretch, a wrapping label keeps to a narrow block.
    static_cast<QHBoxLayout*>(progressRow_->layout())->addWidget(progressText_, 1);
    connect(&Appearance::shared(), &Appearance::changed, spinner, [spinner] { spinner->setTint(Palette::mutedInk()); });
    stack->addWidget(progressRow_);

    markdownHolder_ = new QWidget(section);
    markdownHolder_->setObjectName(QStringLiteral("memory-summary-markdown"));
    auto* markdownLine = new QVBoxLayout(markdownHolder_);
    markdownLine->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(markdownHolder_);

    noticeRow_ = summaryTabRow(QStringLiteral("memory-summary-notice"), section);
    auto* noticeLine = static_cast<QHBoxLayout*>(noticeRow_->layout());
    auto* symbol = new QLabel(noticeRow_);
    symbol->setFixedSize(14, 14);
    // The pixmap is drawn in one colour for one pixel ratio, so it has to be made again when the
    // appearance changes.
    const auto paintSymbol = [symbol] {
        symbol->setPixmap(Symbols::pixmap(QStringLiteral("exclamationmark.circle"), 14, Palette::mutedInk(),
                                          symbol->devicePixelRatioF()));
    };
    paintSymbol();
    connect(&Appearance::shared(), &Appearance::changed, symbol, paintSymbol);
    noticeLine->addWidget(symbol, 0, Qt::AlignTop);
    noticeText_ = summaryTabText(QStringLiteral("memory-summary-notice-text"), Fonts::system(13), noticeRow_);
    noticeLine->addWidget(noticeText_, 1, Qt::AlignTop);
    stack->addWidget(noticeRow_);
    return section;
}

QWidget* MacMemorySummaryTab::makeConversationSection(QWidget* parent)
{
    conversation_ = new QWidget(parent);
    conversation_->setObjectName(QStringLiteral("memory-conversation"));
    auto* stack = new QVBoxLayout(conversation_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    stack->addWidget(memorySectionTitle(QStringLiteral("memory-conversation-title"), QStringLiteral("Conversation"),
                                        conversation_));
    auto* rows = new QWidget(conversation_);
    rows->setObjectName(QStringLiteral("memory-conversation-rows"));
    conversationRows_ = new QVBoxLayout(rows);
    conversationRows_->setContentsMargins(0, 0, 0, 0);
    conversationRows_->setSpacing(12);
    stack->addWidget(rows);

    chatErrorRow_ = new RoundedFill(8, [] {
        QColor tint = Palette::red();
        tint.setAlphaF(summaryChatErrorTint);
        return tint;
    }, conversation_);
    chatErrorRow_->setObjectName(QStringLiteral("memory-chat-error"));
    auto* errorLine = new QHBoxLayout(chatErrorRow_);
    errorLine->setContentsMargins(12, 12, 12, 12);
    errorLine->setSpacing(8);
    QLabel* symbol =
        PaletteWidgets::symbol(QStringLiteral("exclamationmark.triangle.fill"), 14, Palette::red, chatErrorRow_);
    symbol->setObjectName(QStringLiteral("memory-chat-error-symbol"));
    errorLine->addWidget(symbol, 0, Qt::AlignTop);
    chatErrorText_ = PaletteWidgets::text(QStringLiteral("memory-chat-error-text"), Fonts::system(13),
                                          Palette::mutedInk, chatErrorRow_);
    chatErrorText_->setWordWrap(true);
    errorLine->addWidget(chatErrorText_, 1, Qt::AlignTop);
    stack->addWidget(chatErrorRow_);

    // A one-pixel marker below the rows and the error; scrollToConversationEnd() measures to its
    // lower edge, so it must stay last in the stack.
    chatBottom_ = new QWidget(conversation_);
    chatBottom_->setObjectName(QStringLiteral("memory-chat-bottom"));
    chatBottom_->setFixedHeight(1);
    stack->addWidget(chatBottom_);
    return conversation_;
}

void MacMemorySummaryTab::applyConversation()
{
    const std::vector<DisplaySection>& sections = state_.chatViewModel().sections();
    // Rows keep their place while their sections keep their ids; from the first that differs on,
    // the rows are made again.
    std::size_t kept = 0;
    // With rows a, b, c and sections a, b, d, e, the first two rows are updated in place, c is
    // discarded, and d and e get new rows. A section inserted at the front matches nothing and
    // makes every row anew.
    while (kept < chatRows_.size() && kept < sections.size() && chatRows_[kept]->section().id() == sections[kept].id()) {
        chatRows_[kept]->setSection(sections[kept]);
        ++kept;
    }
    while (chatRows_.size() > kept) {
        MacChatMessageRow* row = chatRows_.back();
        // Taken out of the list before it is discarded, so chatRows_ never points to a discarded
        // row.
        chatRows_.pop_back();
        conversationRows_->removeWidget(row);
        discardWidget(row);
    }
    for (std::size_t index = kept; index < sections.size(); ++index) {
        auto* row = new MacChatMessageRow(sections[index], conversationRows_->parentWidget());
        conversationRows_->addWidget(row);
        chatRows_.push_back(row);
    }
    // The title and the chat error row are children of this widget, so they are on screen only
    // while there is at least one section.
    conversation_->setVisible(!sections.empty());
}

void MacMemorySummaryTab::applyChatError()
{
    const std::optional<QString>& error = state_.chatViewModel().error();
    chatErrorText_->setText(error.value_or(QString()));
    chatErrorRow_->setVisible(error.has_value());
}

void MacMemorySummaryTab::scrollToConversationEnd()
{
    // The rows just added are laid out once control returns to the event loop; the scroll waits for
    // that, and for the scroll area to take the column's new height.
    QMetaObject::invokeMethod(this, [this] {
        // Checked when the queued call runs, not when it was requested. isVisibleTo() ignores
        // whether the tab itself is on screen, so a tab in the background still moves to the end.
        if (!conversation_->isVisibleTo(this))
            return;
        // Each settled layout may ask its parent to settle in turn, up to the scroll area.
        for (int depth = 0; depth < 8; ++depth)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QScrollBar* bar = scrollArea_->verticalScrollBar();
        const int anchorBottom = chatBottom_->mapTo(columnHolder_, QPoint(0, chatBottom_->height())).y();
        // With the marker ending at 1500 in the column and a viewport 600 high, the target is 900.
        // A column ending at 400 would give -200, which the clamp raises to the bar's minimum.
        const int target = std::clamp(anchorBottom - scrollArea_->viewport()->height(), bar->minimum(), bar->maximum());
        // A scroll still under way is dropped and the new one starts from wherever the bar stands,
        // so quick successive calls turn into one continuing movement.
        conversationScroll_->stop();
        // With reduced motion, or while the tab is not on screen, the bar jumps straight to the
        // target.
        if (MotionPreference::shared().reduceMotion() || !isVisible()) {
            bar->setValue(target);
            return;
        }
        conversationScroll_->setStartValue(bar->value());
        conversationScroll_->setEndValue(target);
        conversationScroll_->start();
    }, Qt::QueuedConnection);
}

// Joins the summary, the template sections and the related topics into one Markdown text. An empty
// result tells applySummary() that there is nothing to render, and it goes on to the error and
// too-short cases.
QString MacMemorySummaryTab::summaryMarkdown() const
{
    const auto& detail = model_.detail();
    if (!detail)
        return {};
    std::vector<MemorySummaryListSection> sections;
    for (MemoryDetailViewModel::TemplateSection& section : model_.templateSections())
        sections.emplace_back(std::move(section.label), std::move(section.items));
    return memorySummaryMarkdown(detail->summary, sections, model_.relatedTopics());
}

void MacMemorySummaryTab::applySummary()
{
    const QString markdown = summaryMarkdown();
    // The order is the priority. Progress hides an existing summary, and an existing summary wins
    // over an error, so a failed regeneration leaves the old text in place; the error still
    // reaches the capture bar through applyCaptureBar(). The too-short notice comes only when
    // there is neither a summary nor an error.
    if (model_.isSummarizing() || model_.summaryInProgressFromSync())
        summaryShown_ = SummaryShown::progress;
    else if (!markdown.isEmpty())
        summaryShown_ = SummaryShown::summary;
    else if (model_.summarizeError())
        summaryShown_ = SummaryShown::error;
    else if (memoryTranscriptTooShort(model_.transcriptText()))
        summaryShown_ = SummaryShown::tooShort;
    else
        summaryShown_ = SummaryShown::nothing;

    progressRow_->setVisible(summaryShown_ == SummaryShown::progress);
    // A run started on this model is named as a regeneration; otherwise the row speaks of notes
    // being written, as for a summary in progress from sync. If both hold, the first text wins.
    progressText_->setText(model_.isSummarizing() ? QStringLiteral("Regenerating summary...")
                                                  : QStringLiteral("Writing notes…"));
    markdownHolder_->setVisible(summaryShown_ == SummaryShown::summary);
    // The rendered text is replaced only when the Markdown differs, so a detail change that leaves
    // it alone keeps the same widget.
    if (summaryShown_ == SummaryShown::summary && (!markdown_ || markdown_->inputs().content != markdown)) {
        discardLayoutItems(*markdownHolder_->layout());
        MarkdownText::Inputs inputs;
        inputs.content = markdown;
        inputs.useSerif = true;
        inputs.lineSpacing = 6;
        inputs.componentSpacing = 14;
        inputs.documentHeadings = true;
        inputs.textColor = Palette::shared()[Palette::Entry::bodyInk];
        markdown_ = new MarkdownText(inputs, markdownHolder_);
        markdown_->setObjectName(QStringLiteral("memory-summary-text"));
        markdownHolder_->layout()->addWidget(markdown_);
    }
    const bool notice = summaryShown_ == SummaryShown::error || summaryShown_ == SummaryShown::tooShort;
    noticeRow_->setVisible(notice);
    // The error is dereferenced only in the error state, which is chosen above only when there is
    // one.
    noticeText_->setText(summaryShown_ == SummaryShown::error ? *model_.summarizeError()
                         : notice ? QStringLiteral("This recording is too short to summarize.")
                                  : QString());
}

void MacMemorySummaryTab::rebuildCaptureBar()
{
    const auto& detail = model_.detail();
    const std::optional<Timestamp> recordedAt = summaryRecordedAt(detail);
    // Remembered so that applyCaptureBar() can tell whether the next change needs a new bar.
    captureBarRecordedAt_ = recordedAt;
    // The old bar may be what reported the change that led here.
    discardLayoutItems(*captureHolder_->layout());
    // Clears the widget pointer and the setValues function together, so neither outlives the bar
    // that was just discarded.
    captureBar_ = {};
    // Stays null when the model has no API client, and the calendar row is made without linking.
    std::shared_ptr<MemoryCalendarLinking> linking;
    if (model_.apiClient())
        linking = MemoryCalendarLinking::through(model_.apiClient());
    calendarRow_ = new MemoryCalendarEventRow(model_.memoryId(), recordedAt,
                                              detail ? detail->calendarEvent : std::nullopt,
                                              detail ? detail->calendarSuggestions : std::vector<MemoryCalendarSuggestion>{},
                                              std::move(linking), captureHolder_);
    const CaptureBarMaker& maker = summaryCaptureBarMaker();
    // Without a maker the calendar row itself is the bar. setValues stays empty, which
    // applyCaptureBar() checks for.
    if (!maker) {
        captureHolder_->layout()->addWidget(calendarRow_);
        captureBar_.widget = calendarRow_;
        return;
    }
    MemoryDetailViewModel* model = &model_;
    // The bar's callbacks hold the model rather than the tab: one edits the capture selection, the
    // other starts a summary as a detached task. The calendar row is handed over for the maker to
    // place inside its bar.
    captureBar_ = maker(
        [model](const CaptureSelectionEdit& edit) { model->setCaptureSelection(edit); },
        [model] { detach(model, [model](Bound) { return model->summarize(); }, QStringLiteral("MacMemorySummaryTab")); },
        calendarRow_, captureHolder_);
    captureHolder_->layout()->addWidget(captureBar_.widget);
}

void MacMemorySummaryTab::applyCaptureBar()
{
    captureHolder_->setVisible(!model_.isTextNote());
    const std::optional<Timestamp> recordedAt = summaryRecordedAt(model_.detail());
    // The calendar row gets the recording time in its constructor, so a changed time needs a new
    // bar, as does the first call. If the detail comes back with the same time and a new calendar
    // event, the existing row only gets its link updated.
    if (!captureBar_.widget || !captureBarRecordedAt_ || *captureBarRecordedAt_ != recordedAt)
        rebuildCaptureBar();
    else if (const auto& detail = model_.detail())
        calendarRow_->setLink(detail->calendarEvent, detail->calendarSuggestions);
    // Runs after a rebuild too, so a new bar starts with the current selection, staleness and
    // errors.
    if (captureBar_.setValues)
        captureBar_.setValues({model_.selection(), model_.summaryStaleness(), model_.captureSaveError(),
                               model_.summarizeError()});
}

// Splits the suggested actions and the work list into what each section shows. Either source may
// be absent: without a work list the work is empty, and without an actions model only the work
// counts. Sections with nothing to show are hidden.
void MacMemorySummaryTab::applyActions()
{
    PotentialActionsModel* actions = model_.potentialActions();
    std::vector<WorkListItem> work;
    if (workList_)
        work = workList_->snapshot().items;
    const MemoryActionLists lists =
        actions ? memoryActionLists(actions->items(), actions->rows(), actions->takenHere(), work, model_.memoryId())
                : memoryActionLists({}, {}, {}, work, model_.memoryId());
    activeWork_->setItems(lists.activeWorkItems);
    activeWork_->setVisible(!lists.activeWorkItems.empty());
    // The draft ids travel as a dynamic property on the section; openWorkTarget() reads them back
    // by the same name, so the two strings must stay equal.
    activeWork_->setProperty("potentialDraftAssetIds", QStringList(lists.potentialDraftAssetIds.begin(),
                                                                    lists.potentialDraftAssetIds.end()));
    if (potentialActions_) {
        potentialActions_->setLists(lists.visibleMeetingItems, lists.visibleThreadSuggestions);
        potentialActions_->setVisible(lists.showsPotentialActions());
    }
}

void MacMemorySummaryTab::setWorkList(std::shared_ptr<WorkListViewModel> workList)
{
    // The old list may live on with other holders, so it is disconnected while its pointer is
    // still at hand; otherwise its changes would keep refreshing this tab. A null list is allowed
    // and empties the work shown.
    if (workList_)
        disconnect(workList_.get(), nullptr, this, nullptr);
    workList_ = std::move(workList);
    if (workList_)
        connect(workList_.get(), &WorkListViewModel::snapshotChanged, this, &MacMemorySummaryTab::applyActions);
    applyActions();
}

void MacMemorySummaryTab::openWorkTarget(const WorkTarget& target)
{
    if (!environment_)
        return;
    // These are the ids from the last applyActions() run; before opening, memoryWorkTarget() gets
    // them along with the target.
    const QStringList drafts = activeWork_->property("potentialDraftAssetIds").toStringList();
    openWork(memoryWorkTarget(target, std::set<QString>(drafts.begin(), drafts.end())), environment_->appState);
}

bool MacMemorySummaryTab::sidebarOpen() const
{
    return mac_window_defaults::memorySidebarOpen.read(defaults_);
}

void MacMemorySummaryTab::setSidebarOpen(bool open)
{
    // The default is written before applySidebar() runs, because that method reads the wanted
    // state from there and takes no argument for it.
    if (open != sidebarOpen())
        mac_window_defaults::memorySidebarOpen.write(defaults_, open);
    applySidebar(!MotionPreference::shared().reduceMotion());
}

void MacMemorySummaryTab::applySidebar(bool animated)
{
    const bool open = sidebarOpen();
    if (animated) {
        // A slide caught halfway starts again from 0.5 instead of jumping. This must be read
        // before show(): a hidden sidebar keeps its full width, so it would count as fully open
        // once shown.
        const double from = sidebarScroll_->isVisible() ? double(sidebarScroll_->width()) / MacMemoryInsightsSidebar::width : 0.0;
        sidebarSlide_->stop();
        sidebarScroll_->show();
        sidebarDivider_->show();
        sidebarSlide_->setStartValue(from);
        sidebarSlide_->setEndValue(open ? 1.0 : 0.0);
        sidebarSlide_->start();
        return;
    }
    // The settled state puts back full width and opacity even when the sidebar is closed, undoing
    // whatever a slide left behind; only visibility tells open from closed.
    sidebarSlide_->stop();
    sidebarScroll_->setFixedWidth(MacMemoryInsightsSidebar::width);
    static_cast<QGraphicsOpacityEffect*>(sidebarScroll_->graphicsEffect())->setOpacity(1);
    sidebarScroll_->setVisible(open);
    sidebarDivider_->setVisible(open);
}

// Changes only this tab's bottom margin; the stored default is left as it is.
void MacMemorySummaryTab::setIsAskAIMinimized(bool minimized)
{
    isAskAIMinimized_ = minimized;
    columnHolder_->layout()->setContentsMargins(summaryColumnSideInset, summaryColumnTopInset, summaryColumnSideInset,
                                                minimized ? summaryMinimizedAskInset : summaryOpenAskInset);
}

// Replaces the function inside the shared holder, not the holder itself, so the section built in
// the constructor uses the new one from the next tap. An empty function makes a tap end without a
// result.
void MacMemorySummaryTab::setTakeAction(MacMemoryPotentialActionsSection::Take take)
{
    *take_ = std::move(take);
}

// Works through the shared holder in the same way; with an empty function, requests to open a tab
// are ignored.
void MacMemorySummaryTab::setOpenTab(MacMemoryPotentialActionsSection::OpenTab openTab)
{
    *openTab_ = std::move(openTab);
}

} // namespace keldra
