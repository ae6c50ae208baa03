#pragma once

#include "memories/VisibleRows.h"

#include <QString>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class QVariantAnimation;

namespace keldra {

class MacAudioPlayerBar;
class MacMemoryAudioPlayer;
class MacTranscriptSegmentList;
class MemoryDetailViewModel;
class MemoryTabState;
struct MacViewEnvironment;

// The transcript tab of a memory: the audio player bar, then, scrolling, the retranscription
// banners, the search field with the word count and Copy, and the card of the transcript's
// segments filtered by the search. It keeps the tab's audio player in step with the transcript and
// scrolls to follow the segment being played. The search text lives in the tab state, so it
// outlasts switches between the memory's tabs.
class MacMemoryTranscriptTab : public QWidget {
    Q_OBJECT

public:
    // player is the tab state's own. Without an environment, or before the program has its
    // services, the audio is not loaded.
    MacMemoryTranscriptTab(MemoryDetailViewModel& model, MemoryTabState& state, MacMemoryAudioPlayer& player,
                           QString memoryId, const MacViewEnvironment* environment, QWidget* parent = nullptr);
    ~MacMemoryTranscriptTab() override;

    // The floating ask bar's state, which decides how much room the transcript leaves below it.
    bool isAskAIMinimized() const { return isAskAIMinimized_; }
    void setIsAskAIMinimized(bool minimized);

    const VisibleRows& visibleSegmentRows() const { return visibleSegmentRows_; }
    MacTranscriptSegmentList& segmentList() { return *segmentList_; }
    QScrollArea& scrollArea() { return *scrollArea_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeBanners(QWidget* parent);
    QWidget* makeHeaderRow(QWidget* parent);
    QWidget* makeSearchField(QWidget* parent);
    QWidget* makeCard(QWidget* parent);
    void applySegments();
    void applyBanners();
    void applyPlayerBar();
    void applyQuery();
    void followPlayback();
    void copyTranscript();
    void keepPlayerInStep();

    MemoryDetailViewModel& model_;
    MemoryTabState& state_;
    MacMemoryAudioPlayer& player_;
    QString memoryId_;
    const MacViewEnvironment* environment_;
    VisibleRows visibleSegmentRows_;
    bool isAskAIMinimized_ = false;
    bool playerStarted_ = false;

    QWidget* playerBarHolder_;
    MacAudioPlayerBar* playerBar_;
    QScrollArea* scrollArea_;
    QVBoxLayout* content_;
    QWidget* retranscribingBanner_ = nullptr;
    QWidget* noticeBanner_ = nullptr;
    QLabel* noticeText_ = nullptr;
    QWidget* errorBanner_ = nullptr;
    QLabel* errorText_ = nullptr;
    QLineEdit* searchField_ = nullptr;
    QAbstractButton* clearButton_ = nullptr;
    QLabel* wordCount_ = nullptr;
    MacTranscriptSegmentList* segmentList_ = nullptr;
    QWidget* completion_ = nullptr;
    QVariantAnimation* scroll_;
};

} // namespace keldra
