#pragma once

#include <QObject>

#include <optional>

namespace keldra {

// Whether views should keep still instead of animating: the desktop's animation setting (read
// from the settings portal and followed while the program runs), unless overridden. Views that
// animate restart or stop on changed().
class MotionPreference : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY changed)

public:
    static MotionPreference& shared();

    bool reduceMotion() const { return reduceMotion_; }
    // nullopt follows the desktop; true or false forces the setting.
    void setOverride(std::optional<bool> reduceMotion);
    void setSystemPreference(std::optional<bool> reduceMotion);

signals:
    void changed();

private:
    MotionPreference();
    void update();

    std::optional<bool> systemPreference_;
    std::optional<bool> override_;
    bool reduceMotion_ = false;
};

} // namespace keldra
