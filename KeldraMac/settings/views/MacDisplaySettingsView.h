#pragma once

#include "ui/AppearancePreference.h"

#include <QAbstractButton>
#include <QWidget>

#include <vector>

namespace keldra {

// One choice of the Display pane: a picture of the appearance above its title, outlined in the
// accent colour while it is the stored choice.
class AppearanceTile : public QAbstractButton {
    Q_OBJECT

public:
    AppearanceTile(AppearancePreference preference, QWidget* parent = nullptr);

    AppearancePreference preference() const { return preference_; }
    QString title() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The pane shows the stored choice; a click must not flip the tile on its own.
    void nextCheckState() override {}

private:
    void paintPicture(QPainter& painter, const QRectF& frame) const;

    AppearancePreference preference_;
};

// The "Display" settings pane: System, Light or Dark, stored under "keldra_appearance" and applied
// to the whole program as soon as the stored value changes.
class MacDisplaySettingsView : public QWidget {
    Q_OBJECT

public:
    explicit MacDisplaySettingsView(QWidget* parent = nullptr);

    // The choice the stored text names; any other text, or none, is System.
    static AppearancePreference stored();
    void choose(AppearancePreference preference);
    const std::vector<AppearanceTile*>& tiles() const { return tiles_; }

private:
    void showSelection();

    std::vector<AppearanceTile*> tiles_;
};

} // namespace keldra
