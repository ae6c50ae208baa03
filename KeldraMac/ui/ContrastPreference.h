#pragma once

#include <QObject>
#include <QVariant>

#include <optional>

namespace keldra {

// Whether the desktop asks for more contrast: the settings portal's "contrast" of
// "org.freedesktop.appearance" (1 is higher), or GNOME's own "high-contrast", followed while the
// program runs. Either one asking is enough.
class ContrastPreference : public QObject {
    Q_OBJECT

public:
    static ContrastPreference& shared();

    // The portal's "contrast": 1 asks for higher contrast, 0 states no preference; anything else
    // states nothing.
    static std::optional<bool> higherFromContrast(const QVariant& value);

    bool increased() const { return increased_; }
    void setAppearanceContrast(std::optional<bool> higher);
    void setHighContrast(std::optional<bool> high);

signals:
    void changed();

private:
    ContrastPreference();
    void update();

    std::optional<bool> appearanceContrast_;
    std::optional<bool> highContrast_;
    bool increased_ = false;
};

} // namespace keldra
