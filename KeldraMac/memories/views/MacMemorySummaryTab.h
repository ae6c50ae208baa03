#pragma once

#include "core/Timestamp.h"
#include "memories/views/MacMemoryPotentialActionsSection.h"
#include "recording/CaptureSelection.h"
#include "recording/CaptureTypeControls.h"
#include "recording/SummaryProvenance.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class QVariantAnimation;

namespace keldra {

class Defaults;
class MacChatMessageRow;
class MacMemoryActiveWorkSection;
class MacMemoryInsightsSidebar;
class MacMemoryScreenState;
class MarkdownText;
class MemoryCalendarEventRow;
class MemoryDetailViewModel;
class MemoryTabState;
class WorkListViewModel;
struct MacViewEnvironment;
struct WorkTarget;

// The summary tab of a recorded memory: in one scrolling column the capture bar with the calendar
// event beside it, the summary (or its progress, error or too-short notice), the memory's active work
// and its potential actions, then the memory's Ask AI conversation; beside the column, the insights sidebar while it is open. It keeps no
// state of its own: everything follows the model, the tab's state and the work list.
class MacMemorySummaryTab : public QWidget {
    Q_OBJECT

public:
    // Without an environment there is no work list and nothing opens in other tabs.
    MacMemorySummaryTab(MemoryDetailViewModel& model, MemoryTabState& state, MacMemoryScreenState& screen,
                        Defaults& defaults, const MacViewEnvironment* environment, QWidget* parent = nullptr);
    ~MacMemorySummaryTab() override;

    // What the summary section shows, first match wins.
    enum class SummaryShown { progress, summary, error, tooShort, nothing };
    SummaryShown summaryShown() const { return summaryShown_; }
    // The summary as Markdown; empty when there is nothing to show.
    QString summaryMarkdown() const;

    // The insights sidebar's stored setting, shared by every memory screen. Setting it stores it and
    // slides the sidebar in or out.
    bool sidebarOpen() const;
    void setSidebarOpen(bool open);
    // The floating ask bar's state, which decides how much room the column leaves below it.
    bool isAskAIMinimized() const { return isAskAIMinimized_; }
    void setIsAskAIMinimized(bool minimized);

    // How taps on potential actions are taken and where tabs open; the defaults take them through the
    // actions area and open them in the window's tabs.
    void setTakeAction(MacMemoryPotentialActionsSection::Take take);
    void setOpenTab(MacMemoryPotentialActionsSection::OpenTab openTab);

    // The work list the active work comes from; the window's own when the tab has an environment.
    void setWorkList(std::shared_ptr<WorkListViewModel> workList);

    QScrollArea& scrollArea() { return *scrollArea_; }

    // The capture bar is the recording area's; it hands in how to make one when the program starts.
    // Without it the tab shows no capture bar.
    struct CaptureBarValues {
        CaptureSelection selection;
        std::optional<SummaryStaleness> staleness;
        std::optional<QString> saveError;
        std::optional<QString> regenerateError;
    };
    struct CaptureBar {
        QWidget* widget = nullptr;
        std::function<void(CaptureBarValues)> setValues;
    };
    // beside goes to the bar, which shows it next to the capture type.
    using CaptureBarMaker =
        std::function<CaptureBar(CaptureSelectionUpdate update, std::function<void()> regenerate, QWidget* beside,
                                 QWidget* parent)>;
    static void setCaptureBarMaker(CaptureBarMaker maker);

private:
    QWidget* makeSummarySection(QWidget* parent);
    QWidget* makeConversationSection(QWidget* parent);
    void rebuildCaptureBar();
    void applyCaptureBar();
    void applySummary();
    void applyActions();
    void applyConversation();
    void applyChatError();
    // Brings the end of the conversation to the bottom edge of the column.
    void scrollToConversationEnd();
    void applySidebar(bool animated);
    void openWorkTarget(const WorkTarget& target);

    MemoryDetailViewModel& model_;
    MemoryTabState& state_;
    MacMemoryScreenState& screen_;
    Defaults& defaults_;
    const MacViewEnvironment* environment_;
    std::shared_ptr<WorkListViewModel> workList_;
    // Shared with the section's takes, which may finish after the tab is gone.
    std::shared_ptr<MacMemoryPotentialActionsSection::Take> take_;
    std::shared_ptr<MacMemoryPotentialActionsSection::OpenTab> openTab_;
    SummaryShown summaryShown_ = SummaryShown::nothing;
    bool isAskAIMinimized_ = false;
    std::optional<std::optional<Timestamp>> captureBarRecordedAt_;

    QScrollArea* scrollArea_;
    QWidget* columnHolder_;
    QVBoxLayout* column_;
    QWidget* captureHolder_;
    CaptureBar captureBar_;
    MemoryCalendarEventRow* calendarRow_ = nullptr;
    QWidget* progressRow_ = nullptr;
    QLabel* progressText_ = nullptr;
    QWidget* markdownHolder_ = nullptr;
    MarkdownText* markdown_ = nullptr;
    QWidget* noticeRow_ = nullptr;
    QLabel* noticeText_ = nullptr;
    MacMemoryActiveWorkSection* activeWork_;
    QPointer<MacMemoryPotentialActionsSection> potentialActions_;
    QWidget* conversation_ = nullptr;
    QVBoxLayout* conversationRows_ = nullptr;
    std::vector<MacChatMessageRow*> chatRows_;
    QWidget* chatErrorRow_ = nullptr;
    QLabel* chatErrorText_ = nullptr;
    QWidget* chatBottom_ = nullptr;
    QWidget* sidebarDivider_;
    QScrollArea* sidebarScroll_;
    MacMemoryInsightsSidebar* sidebar_;
    QVariantAnimation* sidebarSlide_;
    QVariantAnimation* conversationScroll_;
};

} // namespace keldra
