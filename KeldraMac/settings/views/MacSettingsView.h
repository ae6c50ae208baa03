#pragma once

#include "settings/MacSettingsSection.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QToolButton;
class QVBoxLayout;

namespace keldra {

class MacSettingsRail;
class Navigation;

// The settings panel: the rail of visible sections, a divider, and the page of the selected
// section with the close button over its top trailing corner. The open section lives in Navigation;
// the panel only reads it and writes the user's choices back. Its host paints its shadow.
class MacSettingsView : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal cornerRadius = 20;

    // Builds a section's page; nullptr leaves the section with an empty page frame.
    using PageFactory = std::function<QWidget*(MacSettingsSection)>;

    explicit MacSettingsView(Navigation& navigation, PageFactory pageFactory = {}, QWidget* parent = nullptr);

    // The open section when it is visible, else the first visible one. Never written back.
    std::optional<MacSettingsSection> selectedSection() const;
    std::vector<MacSettingsSection> visibleSections() const;
    // The page on screen, built afresh whenever the selected section changes.
    QWidget* pane() const { return pane_; }
    MacSettingsRail* rail() const { return rail_; }

    void close();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The arrow keys: true when handled, also at either end of the list (no wrap-around).
    bool step(int delta);
    void sync();
    QWidget* makePane(MacSettingsSection section) const;
    void restyle();

    Navigation& navigation_;
    PageFactory pageFactory_;
    MacSettingsRail* rail_;
    QWidget* paneArea_;
    QVBoxLayout* paneLayout_;
    QWidget* pane_ = nullptr;
    std::optional<MacSettingsSection> paneSection_;
    QToolButton* closeButton_;
};

} // namespace keldra
