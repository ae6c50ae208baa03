#pragma once

#include "app/MacViewEnvironment.h"

#include <QPointer>
#include <QWidget>

class QDialog;
class QMessageBox;
class QVariantAnimation;

namespace keldra {

class ColumnResizeHandle;
class MacColumnGutter;
class MacDetailPaneView;
class MacListPaneView;
class MacSettingsOverlay;
class MacSidebarView;
class MacWorkListFeed;

// The signed-in user's window content: one row of the sidebar, the list column with its gutter
// and resize handle, and the detail column. It hosts the settings overlay, the import sheet and the
// import notice, and handles the shortcuts that show or hide the sidebar and the document chat.
// Collapsing the sidebar removes the sidebar and the list column with their state.
class MacMainView : public QWidget {
    Q_OBJECT

public:
    static constexpr int sidebarWidth = 80;
    static constexpr int handleWidth = 9;
    static constexpr int handleLeadingShift = 4;
    static constexpr int minDetailWidth = 400;
    static constexpr qreal defaultSplitWidth = 300;
    static constexpr qreal minSplitWidth = 200;
    static constexpr qreal maxSplitWidth = 500;

    explicit MacMainView(const MacViewEnvironment& env, QWidget* parent = nullptr);
    ~MacMainView() override;

    qreal splitWidth() const { return splitWidth_; }
    bool isDragging() const { return isDragging_; }

    MacSidebarView* sidebar() const;
    MacListPaneView* listPane() const;
    MacColumnGutter* gutter() const;
    ColumnResizeHandle* resizeHandle() const;
    MacDetailPaneView* detailPane() const { return detailPane_; }
    MacSettingsOverlay* settingsOverlay() const;
    QDialog* importSheet() const;
    QMessageBox* noticeAlert() const;

    // The resize handle's reports; dx is measured from where the press began.
    void handleHover(bool inside);
    void handleDrag(qreal dx);
    void handleDragEnded();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void keepKeyboardInside();
    void restoreSplitWidth();
    void adoptServices();
    void sidebarCollapsedChanged();
    void buildLeadingColumns();
    void dropLeadingColumns();
    void layoutColumns();
    void updateGutter();
    void settingsSectionChanged();
    void presentedImportsChanged();
    void closeImportSheet();
    void noticeChanged();

    MacViewEnvironment env_;
    qreal splitWidth_ = defaultSplitWidth;
    qreal dragStartWidth_ = defaultSplitWidth;
    bool isDragging_ = false;
    bool isHandleHovered_ = false;
    // How far the sidebar and list column are shown: 1 shown, 0 gone; between while it animates.
    qreal reveal_ = 1;
    QVariantAnimation* revealAnimation_;
    QPointer<MacSidebarView> sidebar_;
    QPointer<MacListPaneView> listPane_;
    QPointer<MacColumnGutter> gutter_;
    QPointer<ColumnResizeHandle> handle_;
    MacDetailPaneView* detailPane_;
    QPointer<MacSettingsOverlay> settingsOverlay_;
    QPointer<QDialog> importSheet_;
    QPointer<QMessageBox> noticeAlert_;
    MacWorkListFeed* feed_;
};

} // namespace keldra
