/*
 * Picks the hot key backend from the session's environment variables and translates between
 * virtual key codes and evdev codes. One table serves both directions, so a pair added there is
 * known to evdevCode and keyCodeForEvdev alike. The caller owns the backend it gets and must
 * expect null.
 */
#include "platform/hotkeys/HotKeyBackend.h"

#include "platform/hotkeys/PortalHotKeys.h"
#include "platform/hotkeys/X11HotKeys.h"

#include <map>

namespace keldra {

// Under Wayland a client cannot grab keys of other programs' windows: the portal asks for them.
std::unique_ptr<HotKeyBackend> desktopHotKeys()
{
    // Tested first because a Wayland session that also runs an X server for older programs sets
    // both variables.
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        return PortalHotKeys::connect();
    if (!qEnvironmentVariableIsSet("DISPLAY"))
        return nullptr;
    return X11HotKeys::connect();
}

} // namespace keldra

namespace keldra::hot_key_backend {

namespace {

// The virtual key codes of a US keyboard and the evdev keys in the same places.
const std::map<quint32, quint32>& evdevTable()
{
    // Pairs name places on the keyboard, not letters of the user's layout: 12 goes with 16, the
    // place of Q on a US keyboard. Each evdev code must appear only once, or the way back would be
    // ambiguous.
    static const std::map<quint32, quint32> table{
        {0, 30},   {1, 31},   {2, 32},   {3, 33},   {4, 35},   {5, 34},   {6, 44},   {7, 45},   {8, 46},
        {9, 47},   {11, 48},  {12, 16},  {13, 17},  {14, 18},  {15, 19},  {16, 21},  {17, 20},  {18, 2},
        {19, 3},   {20, 4},   {21, 5},   {22, 7},   {23, 6},   {24, 13},  {25, 10},  {26, 8},   {27, 12},
        {28, 9},   {29, 11},  {30, 27},  {31, 24},  {32, 22},  {33, 26},  {34, 23},  {35, 25},  {36, 28},
        {37, 38},  {38, 36},  {39, 40},  {40, 37},  {41, 39},  {42, 43},  {43, 51},  {44, 53},  {45, 49},
        {46, 50},  {47, 52},  {48, 15},  {49, 57},  {50, 41},  {51, 14},  {53, 1},   {65, 83},  {67, 55},
        {69, 78},  {75, 98},  {76, 96},  {78, 74},  {81, 117}, {82, 82},  {83, 79},  {84, 80},  {85, 81},
        {86, 75},  {87, 76},  {88, 77},  {89, 71},  {91, 72},  {92, 73},  {122, 59}, {120, 60}, {99, 61},
        {118, 62}, {96, 63},  {97, 64},  {98, 65},  {100, 66}, {101, 67}, {109, 68}, {103, 87}, {111, 88},
        {105, 183}, {107, 184}, {113, 185}, {106, 186}, {64, 187}, {79, 188}, {80, 189}, {90, 190},
        {115, 102}, {116, 104}, {117, 111}, {119, 107}, {121, 109}, {123, 105}, {124, 106}, {125, 108},
        {126, 103},
    };
    return table;
}

} // namespace

std::optional<quint32> evdevCode(quint32 keyCode)
{
    const auto& table = evdevTable();
    const auto found = table.find(keyCode);
    if (found == table.end())
        return std::nullopt;
    return found->second;
}

std::optional<quint32> keyCodeForEvdev(quint32 evdev)
{
    // The map is ordered by key code, so the search by evdev code walks it from the start. A code
    // without a pair, such as 110 for Insert, gives nothing, and DesktopShortcuts then skips the
    // shortcut.
    for (const auto& [keyCode, code] : evdevTable()) {
        if (code == evdev)
            return keyCode;
    }
    return std::nullopt;
}

} // namespace keldra::hot_key_backend
