/*
 * Holds what one tab keeps about its open memory and carries out the tab's lifecycle calls on it.
 * The setters store a value and signal it, while openChat wires the chat model and starts
 * attaching the transcript in the background. pauseObservation and stopActivity quieten the models
 * but keep them; resetItem lets the memory go and puts the fields back to their starting values,
 * except the category. Unsaved notes are flushed by a detached task both there and in closeSaves,
 * which also returns a way to cut that flush off.
 */
#include "memories/MemoryTabState.h"

#include "app/MacTabSession.h"
#include "core/AssignChanged.h"
#include "core/Detached.h"
#include "memories/MemoryDetailViewModel.h"
#include "storage/CacheManagerProvider.h"

namespace keldra {

// The editor commands start active only for a session that is already active; for other sessions
// they wait for resumeEditors().
MemoryTabState::MemoryTabState(const MacTabSession& session)
    : editorCommands_(session.lifecycle() == MacTabSession::Lifecycle::active)
{
}

MemoryTabState::~MemoryTabState() = default;

void MemoryTabState::setViewModel(std::shared_ptr<MemoryDetailViewModel> model)
{
    // There is no comparison here, so setting the same model again still signals.
    viewModel_ = std::move(model);
    emit viewModelChanged();
}

void MemoryTabState::setChatDidConfigure(bool configured)
{
    assignChanged(*this, chatDidConfigure_, configured, &MemoryTabState::chatDidConfigureChanged);
}

void MemoryTabState::setSelectedTab(MacMemoryTab tab)
{
    assignChanged(*this, selectedTab_, tab, &MemoryTabState::selectedTabChanged);
}

void MemoryTabState::setLocalNotesText(QString text)
{
    assignChanged(*this, localNotesText_, std::move(text), &MemoryTabState::localNotesTextChanged);
}

void MemoryTabState::setAIInputText(QString text)
{
    assignChanged(*this, aiInputText_, std::move(text), &MemoryTabState::aiInputTextChanged);
}

void MemoryTabState::setAskAIContentHeight(double height)
{
    assignChanged(*this, askAIContentHeight_, height, &MemoryTabState::askAIContentHeightChanged);
}

void MemoryTabState::setCategory(MemoryCategory category)
{
    assignChanged(*this, category_, category, &MemoryTabState::categoryChanged);
}

void MemoryTabState::setTranscriptQuery(QString query)
{
    assignChanged(*this, transcriptQuery_, std::move(query), &MemoryTabState::transcriptQueryChanged);
}

void MemoryTabState::openChat(std::shared_ptr<APIClient> client, std::shared_ptr<AppDatabase> database,
                              const QString& transcriptId)
{
    // The client, database and cache manager go in before attachTranscript runs, so the attach
    // finds them in place.
    chatViewModel_.setApiClient(std::move(client));
    chatViewModel_.setDatabase(std::move(database));
    chatViewModel_.setCacheManager(CacheManagerProvider::shared().manager());
    // The flag is raised before the transcript is attached: true means that set-up has begun, not
    // that the conversation is ready.
    setChatDidConfigure(true);
    // The id is captured by value because the caller's reference need not outlive the detached
    // task.
    detach(&chatViewModel_, [this, transcriptId](Bound bound) -> QCoro::Task<void> {
        auto attaching = chatViewModel_.attachTranscript(transcriptId);
        co_await bound(std::move(attaching));
    }, QStringLiteral("MemoryTabState"));
}

void MemoryTabState::resumeEditors()
{
    editorCommands_.setIsActive(true);
}

void MemoryTabState::stopEditors()
{
    editorCommands_.deactivate();
}

void MemoryTabState::pauseObservation()
{
    if (viewModel_)
        viewModel_->deactivate();
    chatViewModel_.stopHistoryObservation();
}

void MemoryTabState::stopActivity()
{
    // The answer stops here only: the server is not asked to stop it.
    chatViewModel_.stopStreaming(false);
    // The model stays in place after its two jobs are cancelled, so the tab still shows the
    // memory. It is null when no memory is open.
    if (viewModel_) {
        viewModel_->cancelSummarize();
        viewModel_->cancelRetranscribe();
    }
    audioPlayer_.reset();
}

namespace {

// Notes typed just before the memory is let go still reach the backend: the flush keeps the model
// alive until it has sent them. Returns the model when a flush started.
std::shared_ptr<MemoryDetailViewModel> flushLetGoNotes(const std::shared_ptr<MemoryDetailViewModel>& model)
{
    // Nothing is flushed when the local notes equal their base and no save is running. A running
    // save counts even with equal texts, so that its model is kept alive too.
    if (!model || (model->notes().local == model->notes().base && !model->isSavingNotes()))
        return nullptr;
    // The lambda's shared_ptr copy keeps the model alive after the tab has dropped its own.
    detach([model]() -> QCoro::Task<void> {
        auto flushing = model->flushNotes();
        co_await std::move(flushing);
    }, QStringLiteral("MemoryTabState"));
    return model;
}

} // namespace

TabWorkCanceller MemoryTabState::closeSaves()
{
    const std::shared_ptr<MemoryDetailViewModel> flushing = flushLetGoNotes(viewModel_);
    if (!flushing)
        return {};
    // Dropped for the account reset: the model loses its way to the backend, so nothing more goes out.
    return [handle = std::weak_ptr(flushing)] {
        if (const auto model = handle.lock())
            model->setNoteService(nullptr);
    };
}

void MemoryTabState::resetItem(MacSection)
{
    // This must come before setViewModel(nullptr): afterwards viewModel_ is null and the flush
    // would return at once, losing the typed notes.
    flushLetGoNotes(viewModel_);
    setViewModel(nullptr);
    audioPlayer_.reset();
    chatViewModel_.resetConversation();
    setChatDidConfigure(false);
    setSelectedTab(MacMemoryTab::summary);
    setLocalNotesText({});
    setAIInputText({});
    setAskAIContentHeight(initialAskAIContentHeight);
    setTranscriptQuery({});
}

} // namespace keldra
