#pragma once

#include "settings/MacSettingsSection.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace keldra {

class MacSettingsSectionRow;

// The settings panel's list of sections: the title, then each scope's visible sections under the
// scope's header. Takes the keyboard focus for the up and down arrows.
class MacSettingsRail : public QWidget {
    Q_OBJECT

public:
    // Moves the selection by one (-1 up, +1 down); false when the key is not handled.
    using Step = std::function<bool(int)>;

    explicit MacSettingsRail(Step step, QWidget* parent = nullptr);

    const std::vector<MacSettingsSection>& sections() const { return sections_; }
    void setSections(const std::vector<MacSettingsSection>& sections);
    void setSelected(std::optional<MacSettingsSection> selected);

signals:
    void sectionClicked(MacSettingsSection section);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* addHeader(const QString& text, QFont font, const QMargins& padding, QColor (*color)());
    void restyle();

    Step step_;
    QVBoxLayout* layout_;
    std::vector<MacSettingsSection> sections_;
    std::vector<MacSettingsSectionRow*> rows_;
    std::vector<std::pair<QLabel*, QColor (*)()>> labels_;
};

} // namespace keldra
