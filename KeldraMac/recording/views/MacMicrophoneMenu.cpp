/*
 * Shows the microphone in effect as a flat button's label and offers the listed devices in its
 * menu. Construction, new values, a new ink and an appearance change all end in render, which
 * works out the effective device once and hands it to fillMenu, so the label and the marked item
 * agree. A pick changes nothing here: it calls onSelect_, and the label moves on only when the
 * owner answers with setValues.
 */
#include "recording/views/MacMicrophoneMenu.h"

#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QApplication>
#include <QMenu>

#include <algorithm>

namespace keldra {

MacMicrophoneMenu::MacMicrophoneMenu(std::vector<AudioDevice> devices, std::optional<QString> selectedUID,
                                     const QString& accessibilityId, std::function<void(AudioDevice)> onSelect,
                                     AudioHardware& hardware, QWidget* parent)
    : QToolButton(parent)
    , devices_(std::move(devices))
    , selectedUID_(std::move(selectedUID))
    , onSelect_(std::move(onSelect))
    , hardware_(hardware)
{
    setObjectName(accessibilityId);
    setToolTip(tr("Microphone"));
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setAutoRaise(true);
    setFont(Fonts::system(12, QFont::Medium));
    setIconSize(QSize(11, 11));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMenu(new QMenu(this));
    connect(&Appearance::shared(), &Appearance::changed, this, &MacMicrophoneMenu::render);
    render();
}

void MacMicrophoneMenu::setValues(std::vector<AudioDevice> devices, std::optional<QString> selectedUID)
{
    devices_ = std::move(devices);
    selectedUID_ = std::move(selectedUID);
    render();
}

void MacMicrophoneMenu::setInk(QColor (*ink)())
{
    ink_ = ink;
    render();
}

// A choice that is not listed is passed over, not cleared: with "usb" chosen and only "built-in"
// in devices the search fails and the default input is returned, and once a later list holds "usb"
// again the same choice wins.
std::optional<AudioDevice> MacMicrophoneMenu::effectiveDevice(const std::vector<AudioDevice>& devices,
                                                              const std::optional<QString>& selectedUID,
                                                              AudioHardware& hardware)
{
    if (selectedUID) {
        const auto chosen = std::find_if(devices.begin(), devices.end(),
                                         [&](const AudioDevice& device) { return device.uid == *selectedUID; });
        if (chosen != devices.end())
            return *chosen;
    }
    return AudioDevice::defaultInput(devices, hardware);
}

std::optional<AudioDevice> MacMicrophoneMenu::effectiveDevice() const
{
    return effectiveDevice(devices_, selectedUID_, hardware_);
}

void MacMicrophoneMenu::render()
{
    const std::optional<AudioDevice> effective = effectiveDevice();
    // A device name is outside text: "&" must not become a mnemonic.
    const QString name = effective ? effective->name : tr("Microphone");
    setText(QString(name).replace(QLatin1Char('&'), QLatin1String("&&")));
    // The accessible name takes the device name as it is, while the label needs its "&" doubled:
    // "R&D" is set as "R&&D" above and as "R&D" here.
    setAccessibleName(tr("Microphone: ") + (effective ? effective->name : tr("none")));
    setIcon(Symbols::icon(QStringLiteral("mic.fill"), 11, ink_ ? ink_() : Palette::controlGlyph()));
    // In the style sheet, which a later polish keeps: the ink read for the appearance shown, dimmed
    // as the style dims a disabled button's.
    const QColor ink = ink_ ? ink_() : QApplication::palette().color(QPalette::ButtonText);
    setStyleSheet(QStringLiteral("QToolButton { color: %1; } QToolButton:disabled { color: %2; }"
                                 "QToolButton::menu-indicator { image: none; width: 0px; }")
                      .arg(ink.name(QColor::HexArgb),
                           QApplication::palette().color(QPalette::Disabled, QPalette::ButtonText).name(QColor::HexArgb)));
    // An empty list leaves nothing to pick, so the button is disabled and takes the :disabled
    // colour of the style sheet.
    setEnabled(!devices_.empty());
    fillMenu(effective);
    // Comes last because the size hint depends on the text, icon and style sheet set above.
    adjustSize();
}

void MacMicrophoneMenu::fillMenu(const std::optional<AudioDevice>& effective)
{
    // The owner may hand new values from inside onSelect, while the picked item is still emitting.
    for (QAction* old : menu()->actions()) {
        // actions() returns a list of its own, so removing inside the loop does not disturb it.
        // The removal takes effect at once, which keeps old items out of the refilled menu
        // although they live on until the event loop deletes them.
        menu()->removeAction(old);
        old->deleteLater();
    }
    for (const AudioDevice& device : devices_) {
        // Compared with the effective device, not with selectedUID_, so the default input is
        // marked when nothing was chosen.
        const bool checked = effective && device.uid == effective->uid;
        const QString symbol = checked ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle");
        QAction* item = menu()->addAction(Symbols::icon(symbol, 12, Palette::controlGlyph()),
                                          QString(device.name).replace(QLatin1Char('&'), QLatin1String("&&")));
        item->setObjectName(device.id);
        item->setData(checked);
        // The device is captured by value: onSelect_ may lead to setValues, which replaces
        // devices_ while this call is still running.
        connect(item, &QAction::triggered, this, [this, device] {
            if (onSelect_)
                onSelect_(device);
        });
    }
}

} // namespace keldra
