#pragma once

#include "audio/AudioDevice.h"

#include <QString>
#include <QToolButton>

#include <functional>
#include <optional>
#include <vector>

namespace keldra {

class AudioHardware;

// The compact pull-down that picks the microphone. It keeps no choice of its own: it shows the
// devices and the choice it is given and hands the picked device to onSelect; the owner applies it
// and hands the menu the new values.
class MacMicrophoneMenu : public QToolButton {
    Q_OBJECT

public:
    MacMicrophoneMenu(std::vector<AudioDevice> devices, std::optional<QString> selectedUID, const QString& accessibilityId,
                      std::function<void(AudioDevice)> onSelect, AudioHardware& hardware,
                      QWidget* parent = nullptr);

    void setValues(std::vector<AudioDevice> devices, std::optional<QString> selectedUID);
    // The label's symbol and name in a palette ink of the caller's, followed across appearances;
    // without one they take the button text of the appearance shown.
    void setInk(QColor (*ink)());

    // The chosen device while it is listed, else the system's default input, else the first device.
    static std::optional<AudioDevice> effectiveDevice(const std::vector<AudioDevice>& devices,
                                                      const std::optional<QString>& selectedUID,
                                                      AudioHardware& hardware);
    std::optional<AudioDevice> effectiveDevice() const;

private:
    void render();
    void fillMenu(const std::optional<AudioDevice>& effective);

    std::vector<AudioDevice> devices_;
    std::optional<QString> selectedUID_;
    std::function<void(AudioDevice)> onSelect_;
    AudioHardware& hardware_;
    QColor (*ink_)() = nullptr;
};

} // namespace keldra
