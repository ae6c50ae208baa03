#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <memory>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace keldra {

class Defaults;
class MacTabSession;
class ThreadDetailScreenController;
class ThreadStatusCardView;
class ThreadReportedNoticeView;

// The screen of one Thread in a tab: a toolbar row, a divider and a body that shows the loading
// skeleton, the failure with "Retry", or the loaded Thread (main column and, when open, the info
// sidebar). It draws what its controller holds; the controller loads when the screen is shown and
// stops when it is hidden.
//
// The sections other views supply go into named slots, drawn in the main column's order.
class MacThreadDetailView : public QWidget {
    Q_OBJECT

public:
    enum class Section {
        toolbar,         // the toolbar row's content
        title,           // title block: title, placement, count, date, next meeting
        transcriptLinks, // the row of transcript links
        timeline,        // below the recap
        newEmail,        // shown by the section itself when it has mail
        actions,         // after the status card, note and reported notice
        workNotice,
        work,
        drafts,
        sidebar,         // the Thread info sidebar, beside the column while the sidebar is open
    };
    static constexpr std::size_t sectionCount = 10;

    MacThreadDetailView(Defaults& defaults, std::unique_ptr<ThreadDetailScreenController> controller,
                        QWidget* parent = nullptr);
    ~MacThreadDetailView() override;

    const QString& threadId() const;
    const QString& tabId() const;
    const std::shared_ptr<MacTabSession>& session() const;
    ThreadDetailScreenController& controller() const { return *controller_; }

    bool sidebarOpen() const;
    void setSidebarOpen(bool open);

    // Places the widget in its slot, replacing (and deleting) what was there; null empties it.
    void setSection(Section section, QWidget* widget);
    QWidget* sectionWidget(Section section) const;

    // The page the body shows now: the skeleton, the failure view or the loaded content.
    QWidget* currentBody() const;

    // Opens the timeline, scrolls the entry's row to the middle and highlights the entry for a while.
    void revealEntry(const QString& entryId);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* makeToolbarRow();
    QWidget* makeFailureView();
    QWidget* makeLoadedContent();
    QWidget* makeMainColumn();
    QWidget* makeRecap(QWidget* parent);
    QWidget* addSlot(Section section, QVBoxLayout& column, QWidget* parent);
    void applyColors();
    void applyFailureColors();
    void applyLoadedColors();
    void ensureSkeleton();
    void ensureFailureView();
    void ensureLoadedContent();
    void applyBodyState();
    void watchModel();
    void updateSkeleton();
    void updateRecap();
    void updateStatusCard();
    void updateStatusNotes();
    void updateMoveError();
    // Slides the sidebar in or out when animated, else shows where it stands at once.
    void updateSidebar(bool animated = false);
    void applyHighlight();
    void scrollToCentre(QWidget* target);

    Defaults& defaults_;
    std::unique_ptr<ThreadDetailScreenController> controller_;
    std::array<QWidget*, sectionCount> slots_{};
    QWidget* toolbarRow_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QWidget* skeleton_ = nullptr;
    QWidget* failure_ = nullptr;
    QLabel* failureMessage_ = nullptr;
    QWidget* loaded_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QLabel* moveError_ = nullptr;
    QWidget* recap_ = nullptr;
    QWidget* recapText_ = nullptr;
    QWidget* statusCardSlot_ = nullptr;
    ThreadStatusCardView* statusCard_ = nullptr;
    QLabel* statusNote_ = nullptr;
    ThreadReportedNoticeView* reportedNotice_ = nullptr;
    QWidget* sidebarPanel_ = nullptr;
    QWidget* sidebarDivider_ = nullptr;
    std::vector<QMetaObject::Connection> modelConnections_;
};

} // namespace keldra
