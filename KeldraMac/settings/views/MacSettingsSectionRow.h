#pragma once

#include "settings/MacSettingsSection.h"

#include <QAbstractButton>

namespace keldra {

// One row of the settings rail: the section's symbol and title, highlighted while selected.
class MacSettingsSectionRow : public QAbstractButton {
    Q_OBJECT

public:
    MacSettingsSectionRow(MacSettingsSection section, bool isSelected, QWidget* parent = nullptr);

    MacSettingsSection section() const { return section_; }
    bool isSelected() const { return isSelected_; }
    void setSelected(bool selected);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont titleFont() const;

    MacSettingsSection section_;
    bool isSelected_;
};

} // namespace keldra
