#include "memories/MemoryTabState.h"

#include "app/MacTabSession.h"
#include "core/AssignChanged.h"
#include "memories/MemoryDetailViewModel.h"

namespace keldra {

MemoryTabState::MemoryTabState(const MacTabSession& session)
    : editorCommands_(session.lifecycle() == MacTabSession::Lifecycle::active)
{
}

MemoryTabState::~MemoryTabState() = default;

void MemoryTabState::setViewModel(std::shared_ptr<MemoryDetailViewModel> model)
{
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
    chatViewModel_.stopObserving();
}

void MemoryTabState::stopActivity()
{
    // The answer stops here only: the server is not asked to stop it.
    chatViewModel_.stopStreaming(false);
    if (viewModel_) {
        viewModel_->cancelSummarize();
        viewModel_->cancelRetranscribe();
    }
    audioPlayer_.reset();
}

void MemoryTabState::resetItem(MacSection)
{
    setViewModel(nullptr);
    audioPlayer_.reset();
    chatViewModel_.reset();
    setChatDidConfigure(false);
    setSelectedTab(MacMemoryTab::summary);
    setLocalNotesText({});
    setAIInputText({});
    setAskAIContentHeight(initialAskAIContentHeight);
    setTranscriptQuery({});
}

} // namespace keldra
