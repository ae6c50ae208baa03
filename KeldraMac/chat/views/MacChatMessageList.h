#pragma once

#include "chat/DisplaySection.h"
#include "chat/views/MacRenderedSection.h"

#include <QMargins>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QAbstractButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace keldra {

class ChatSectionColumn;
class ChatTabState;
class ChatViewModel;
class MacAssetCard;
class MacChatMessageRow;
class MacDateDivider;

// The scrolling conversation of a chat screen: the most recent sections with a button that reveals
// older ones, date dividers, a placeholder while history loads, an empty state with suggestions,
// the Codex activity, the error banner and an invisible last row that the list scrolls to when
// the model reports new content or an answer ends. The number of sections shown lives in the
// tab's chat state, so it survives the screen being rebuilt.
class MacChatMessageList : public QWidget {
    Q_OBJECT

public:
    struct Inputs {
        ChatViewModel* chat = nullptr;
        ChatTabState* tab = nullptr;
        int sectionPageSize = 80;
        QString bottomAnchorId = QStringLiteral("mac-chat-bottom");
        // Opens a generated document by its asset id.
        std::function<void(const QString& assetId)> openAsset;
        // What the list shows in place of the tab's newest sections; with it, no older ones are
        // offered. The owner calls refresh() when its answer changes.
        std::function<std::vector<DisplaySection>()> sections;
        // The empty state in place of the suggestions; made once, as a child of the given parent.
        std::function<QWidget*(QWidget* parent)> emptyState;
        int spacing = 16;
        QMargins margins{24, 16, 24, 16};
    };

    explicit MacChatMessageList(Inputs inputs, QWidget* parent = nullptr);

    // The last `count` sections, in order.
    static std::vector<DisplaySection> visibleSections(const std::vector<DisplaySection>& sections, int count);
    static int hiddenSectionCount(std::size_t sectionCount, int count);
    // The conversation's id, then the id it waits for, leaving out those it has not.
    static std::vector<QString> codexSessionIDs(const ChatViewModel& chat);

    std::vector<DisplaySection> visibleSections() const;
    int hiddenSectionCount() const;
    // The visible sections with their dividers, days counted in the user's time zone.
    std::vector<MacRenderedSection> renderedSections() const;
    // Reveals one more page of older sections.
    void loadOlderSections();
    // Brings the last row into view once the current changes are laid out.
    void scrollToBottom(bool animated);
    // Reads the sections, the loading state and the visible count again.
    void refresh();

    // The place below the sections where the Codex activity of the conversation shows.
    QWidget* codexSlot() const { return codexSlot_; }

    // What the list shows now, for tests and the window's journeys.
    QScrollArea* scrollArea() const { return scrollArea_; }
    QWidget* emptyState() const { return emptyState_; }
    QAbstractButton* loadOlderButton() const { return loadOlderButton_; }
    QWidget* skeleton() const { return skeleton_; }
    QWidget* errorBanner() const { return errorBanner_; }
    QString errorText() const;
    QWidget* bottomAnchor() const { return bottomAnchor_; }
    // The ids of the sections in the column, in order.
    std::vector<QString> shownSectionIds() const;
    MacChatMessageRow* messageRow(const QString& sectionId) const;
    MacAssetCard* assetCard(const QString& sectionId) const;
    MacDateDivider* dateDivider(const QString& sectionId) const;
    // How many times the list scrolled to its end, and whether the last one was animated.
    int scrollsToBottom() const { return scrollsToBottom_; }
    bool lastScrollAnimated() const { return lastScrollAnimated_; }
    bool isAtBottom() const;

signals:
    // The user scrolled the list (wheel, scroll bar or keys); following new content does not count.
    // The hosts take the focus off their compose field then.
    void userScrolled();

private:
    struct Entry {
        DisplaySection section;
        MacDateDivider* divider = nullptr;
        QWidget* row = nullptr;
    };

    QWidget* makeEmptyState();
    QWidget* makeErrorBanner();
    QWidget* makeSectionView(const DisplaySection& section);
    void refreshSections();
    void refreshError();
    void updateSectionView(Entry& entry, const DisplaySection& section);
    void updateDivider(Entry& entry, const MacRenderedSection& shown);
    // Puts the widget at the index of the sections' column, leaving the column as it is when it is
    // there already.
    void placeAt(int index, QWidget* widget);
    // Takes the widget out of the column and deletes it once the current event is done.
    void discard(QWidget* widget);

    Inputs inputs_;
    QPointer<ChatViewModel> chat_;
    QScrollArea* scrollArea_;
    QWidget* content_;
    QVBoxLayout* column_;
    QWidget* emptyState_ = nullptr;
    QAbstractButton* loadOlderButton_ = nullptr;
    QWidget* skeleton_ = nullptr;
    QWidget* sectionsArea_ = nullptr;
    ChatSectionColumn* sectionsColumn_ = nullptr;
    QWidget* codexSlot_ = nullptr;
    QWidget* errorBanner_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    QWidget* bottomAnchor_ = nullptr;
    std::map<QString, Entry> entries_;
    std::vector<QString> order_;
    bool followsBottom_ = true;
    int scrollsToBottom_ = 0;
    bool lastScrollAnimated_ = false;
    bool built_ = false;
};

} // namespace keldra
