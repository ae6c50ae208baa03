#pragma once

#include "ui/Color.h"

#include <QObject>
#include <QPalette>

#include <optional>

namespace keldra {

// Whether views draw in the light or the dark appearance: the desktop's colour-scheme preference
// (read from the settings portal and followed while the program runs), else the palette the
// program started with, unless the user's choice overrides it. The application palette follows,
// so that Qt's own widgets match; views repaint on changed().
class Appearance : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isDark READ isDark NOTIFY changed)

public:
    static Appearance& shared();

    bool isDark() const;
    // nullopt follows the system; true or false forces dark or light.
    void setOverride(std::optional<bool> dark);
    std::optional<bool> override() const { return override_; }
    // What the desktop prefers; nullopt when it states nothing.
    void setSystemPreference(std::optional<bool> dark);
    // The accent the application tints its controls and links with, once it chose one: the
    // application palette's link colour and SystemColors::accent() follow it in each appearance.
    void setAccent(Color accent);
    const std::optional<Color>& accent() const { return accent_; }

signals:
    void changed();
    // The user's choice changed, also where the appearance drawn stays the same.
    void overrideChanged();

private:
    Appearance();
    void update();
    void applyPalette();

    QPalette startPalette_;
    bool startPaletteIsDark_ = false;
    std::optional<bool> systemPreference_;
    std::optional<bool> override_;
    std::optional<Color> accent_;
    bool dark_ = false;
};

} // namespace keldra
