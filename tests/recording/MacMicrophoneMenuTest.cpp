/*
 * Checks the microphone picker against fake audio hardware. The first test builds a new menu for
 * each row of a table and compares its label, accessible name, check mark and enabled state. The
 * second triggers menu items and follows each pick through the callback and, where the owner
 * answers, back into the menu. Both read the check mark through checkedItems, so they depend on
 * each action carrying its device's uid as object name and its mark as data.
 */
#include "audio/FakeAudioHardware.h"
#include "recording/views/MacMicrophoneMenu.h"

#include <QMenu>

#include <gtest/gtest.h>

namespace keldra::test {
namespace {

AudioDevice microphone(const char* uid, const char* name)
{
    return {QString::fromLatin1(uid), QString::fromUtf8(name), AudioDevice::portTypeName, QString::fromLatin1(uid)};
}

// The ids of the items that carry the check mark.
QStringList checkedItems(const MacMicrophoneMenu& menu)
{
    QStringList ids;
    for (const QAction* item : menu.menu()->actions()) {
        // The mark is read from the bool in the action's data, not from QAction::isChecked, so a
        // menu that stopped filling the data would make this list empty.
        if (item->data().toBool())
            ids.append(item->objectName());
    }
    return ids;
}

// The check mark and the label follow the effective device: the chosen one while it is listed,
// else the system's default input, else the first device.
TEST(MacMicrophoneMenuTest, ShowsTheEffectiveDevice)
{
    FakeAudioHardware hardware;
    hardware.addMicrophone(1, QStringLiteral("desk"), QStringLiteral("Desk Mic"));
    hardware.addMicrophone(2, QStringLiteral("usb"), QStringLiteral("USB Mic"));
    // The hardware knows this device but the list below leaves it out, so a default input of 3 has
    // no item to check and the label falls to Desk Mic, the first one.
    hardware.addMicrophone(3, QStringLiteral("elsewhere"), QStringLiteral("Unlisted Mic"));
    // The ampersand in the last name tests escaping: a button would take a single one as a
    // shortcut marker, so the label doubles it while the accessible name keeps it as it is.
    const std::vector<AudioDevice> three{microphone("desk", "Desk Mic"), microphone("usb", "USB Mic"),
                                         microphone("head", "Headset & Mic")};
    struct Case {
        std::vector<AudioDevice> devices;
        std::optional<QString> selectedUID;
        std::optional<AudioDeviceID> systemDefault;
        const char* label;
        const char* accessibleName;
        const char* checked;
    };
    const Case cases[] = {
        {{}, std::nullopt, 1, "Microphone", "Microphone: none", ""},
        {three, std::nullopt, 2, "USB Mic", "Microphone: USB Mic", "usb"},
        {three, std::nullopt, 3, "Desk Mic", "Microphone: Desk Mic", "desk"},
        {three, std::nullopt, std::nullopt, "Desk Mic", "Microphone: Desk Mic", "desk"},
        {three, QStringLiteral("head"), 2, "Headset && Mic", "Microphone: Headset & Mic", "head"},
        {three, QStringLiteral("gone"), 2, "USB Mic", "Microphone: USB Mic", "usb"},
    };
    for (const Case& c : cases) {
        // Set before the menu is built, because the expectations follow straight after
        // construction with no refresh in between.
        hardware.defaultInput = c.systemDefault;
        MacMicrophoneMenu menu(c.devices, c.selectedUID, QStringLiteral("recording-microphone"), nullptr, hardware);
        const std::string shown = c.label;
        EXPECT_EQ(menu.text().toStdString(), shown) << c.accessibleName;
        EXPECT_EQ(menu.accessibleName().toStdString(), c.accessibleName);
        EXPECT_EQ(checkedItems(menu).join(u',').toStdString(), c.checked) << c.label;
        EXPECT_EQ(menu.isEnabled(), !c.devices.empty());
        EXPECT_EQ(menu.objectName(), QStringLiteral("recording-microphone"));
        EXPECT_EQ(menu.toolTip(), QStringLiteral("Microphone"));
        EXPECT_EQ(menu.menu()->actions().size(), qsizetype(c.devices.size()));
    }
}

// A pick goes to onSelect, the checked device too; the menu changes only when the owner hands it
// the new choice, which it may do from inside onSelect.
TEST(MacMicrophoneMenuTest, ReportsEveryPickAndShowsWhatTheOwnerHandsBack)
{
    FakeAudioHardware hardware;
    hardware.addMicrophone(1, QStringLiteral("desk"), QStringLiteral("Desk Mic"));
    hardware.defaultInput = 1;
    const std::vector<AudioDevice> devices{microphone("desk", "Desk Mic"), microphone("usb", "USB Mic")};
    std::vector<QString> picks;
    // The callback needs the menu's address before the menu exists. It is filled in after
    // construction, and the callback uses it only on a pick of usb, which comes later.
    MacMicrophoneMenu* shown = nullptr;
    MacMicrophoneMenu menu(devices, std::nullopt, QStringLiteral("launcher-microphone"),
                           [&](const AudioDevice& device) {
                               picks.push_back(device.uid);
                               if (device.uid == QStringLiteral("usb"))
                                   shown->setValues(devices, device.uid);
                           },
                           hardware);
    shown = &menu;
    // Input 1 is the default, so desk is already checked; the pick is reported all the same, and
    // the owner hands nothing back.
    menu.menu()->actions().at(0)->trigger();
    EXPECT_EQ(checkedItems(menu), QStringList{QStringLiteral("desk")});
    // Here setValues runs while the trigger of the menu's own item is still on the stack.
    menu.menu()->actions().at(1)->trigger();
    EXPECT_EQ(picks, (std::vector<QString>{QStringLiteral("desk"), QStringLiteral("usb")}));
    EXPECT_EQ(checkedItems(menu), QStringList{QStringLiteral("usb")});
    EXPECT_EQ(menu.text(), QStringLiteral("USB Mic"));
}

} // namespace
} // namespace keldra::test
