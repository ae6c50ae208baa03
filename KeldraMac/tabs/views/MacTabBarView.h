#pragma once

#include "core/MacSection.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <map>
#include <optional>

namespace keldra {

class AppState;
class MacTabBarButton;
class MacTabBarTab;

// The first row of the detail pane, below the desktop's own title bar: the sidebar toggle, back and
// forward, one tab per tab of the application state and the add button. Tabs are reordered by
// dragging them across each other; the order changes live as the pointer enters another tab, the
// tabs glide to their new places, and any end of the drag, dropped or not, undims the dragged tab.
// It changes tabs, history and the sidebar only through the application state.
class MacTabBarView : public QWidget {
    Q_OBJECT

public:
    static constexpr int tabBarHeight = 38;
    static constexpr int sidebarToggleWidth = 32;
    static constexpr int navAreaWidth = 64;
    static constexpr int addButtonWidth = 36;
    static constexpr int maxTabWidth = 200;
    // A tab never gets narrower than its close button with padding, however narrow the row.
    static constexpr int minTabWidth = 28;

    explicit MacTabBarView(AppState& appState, QWidget* parent = nullptr);

    // The width of each of n tabs in a row of the given width.
    static int tabWidth(int rowWidth, int tabCount);
    // The section and title of a tab the add button opens while the section is selected.
    static std::pair<MacSection, QString> newTabFor(MacSection selected);

    const std::optional<QString>& hoveredTabId() const { return hoveredTabId_; }
    const std::optional<QString>& draggedTabId() const { return draggedTabId_; }
    bool isTabRecordingPulse() const { return isTabRecordingPulse_; }

    // The tab widget of the tab id, none when the tab is not shown.
    MacTabBarTab* tabView(const QString& tabId) const;
    MacTabBarButton* sidebarToggle() const { return sidebarToggle_; }
    MacTabBarButton* backButton() const { return back_; }
    MacTabBarButton* forwardButton() const { return forward_; }
    MacTabBarButton* addButton() const { return add_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void sync();
    void syncTabs();
    bool isReorder() const;
    void layoutRow(bool easeMoves = false);
    void addTab();
    void setHoveredTabId(std::optional<QString> tabId);
    void setDraggedTabId(std::optional<QString> tabId);
    void followDrag(const QString& tabId, QPoint globalPosition);
    void refreshLooks();

    QPointer<AppState> appState_;
    std::optional<QString> hoveredTabId_;
    std::optional<QString> draggedTabId_;
    // The tab the drag last entered, so that a move happens once per tab entered.
    std::optional<QString> enteredTabId_;
    bool isTabRecordingPulse_ = false;
    MacTabBarButton* sidebarToggle_;
    MacTabBarButton* back_;
    MacTabBarButton* forward_;
    MacTabBarButton* add_;
    std::map<QString, MacTabBarTab*> tabViews_;
    // The tabs in the order last laid out, and the place each was given then.
    QStringList laidOutOrder_;
    std::map<QString, int> places_;
};

} // namespace keldra
