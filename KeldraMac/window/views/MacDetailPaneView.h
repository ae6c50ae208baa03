#pragma once

#include "core/MacSection.h"
#include "app/MacTab.h"
#include "app/MacViewEnvironment.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

namespace keldra {

class MacDetailToolbarView;
class MacRecordingView;
class MacTabBarView;

// The right-hand column: the tab bar, the detail toolbar when the active tab calls for one, and the
// screen of the active tab's item, or the current section's start screen when there is none. Only
// the active tab's screen exists; a different tab, item or way of showing it builds a fresh one.
// While a recording runs its screen stays alive underneath, shown only while its tab is active. The
// screens come from the screen registry that the features fill.
class MacDetailPaneView : public QWidget {
    Q_OBJECT

public:
    explicit MacDetailPaneView(const MacViewEnvironment& env, QWidget* parent = nullptr);

    // The identity of the screen shown for the tab: the tab id for home, else the tab id, the item
    // id and the view hint joined by "-".
    static QString screenIdentity(const MacTab& tab);
    // Whether the detail toolbar belongs above the content.
    static bool showsToolbar(const std::optional<MacTab>& tab, bool showingRecordingTab);

    MacTabBarView* tabBar() const { return tabBar_; }
    MacDetailToolbarView* toolbar() const { return toolbar_; }
    // The tab's screen or empty state; none while the recording tab shows or for a work item.
    QWidget* content() const { return content_; }
    const std::optional<QString>& contentIdentity() const { return contentIdentity_; }
    // The recording's screen while a recording runs, read as its feature's type by those who know it.
    template <class View = MacRecordingView>
    View* recordingView() const
    {
        return qobject_cast<View*>(recording_.data());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void restyle();
    void refreshRecordingLayer();
    void refreshContent();
    MacSection currentSection() const;
    QWidget* makeEmptyState(MacSection section);
    void dropRecordingLayer(bool animated);
    void placeLayers();

    MacViewEnvironment env_;
    MacTabBarView* tabBar_;
    MacDetailToolbarView* toolbar_;
    QWidget* toolbarDivider_;
    QWidget* contentArea_;
    QPointer<QWidget> content_;
    std::optional<QString> contentIdentity_;
    QPointer<QWidget> recording_;
    QUuid recordingSession_;
};

} // namespace keldra
