/*
 * Turns a shortcut into text for display and into bytes for storage. The display text joins the
 * modifier prefixes to a key name, which comes from a fixed table, then from a replaceable layout
 * source, then from the bare code. The stored form is compact JSON, and reading it back is strict,
 * so a missing or malformed number gives no shortcut at all. Refusal messages are built from the
 * same display text and the slot titles.
 */
#include "search/GlobalShortcut.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <map>

namespace keldra {

namespace global_shortcut_slot {

QString title(GlobalShortcutSlot slot)
{
    return slot == GlobalShortcutSlot::search ? QStringLiteral("Search from anywhere")
                                              : QStringLiteral("Create New from anywhere");
}

QString defaultsKey(GlobalShortcutSlot slot)
{
    return slot == GlobalShortcutSlot::search ? QStringLiteral("keldra.globalShortcut.search")
                                              : QStringLiteral("keldra.globalShortcut.create");
}

} // namespace global_shortcut_slot

namespace {

// Built on the first call and shared afterwards. keyName() looks here before it asks the layout,
// so 49 reads "Space" whatever the layout source would return for it.
const std::map<quint32, QString>& specialKeyNames()
{
    static const std::map<quint32, QString> names{
        {49, QStringLiteral("Space")}, {36, QStringLiteral("↩")},  {48, QStringLiteral("⇥")},
        {51, QStringLiteral("⌫")},     {117, QStringLiteral("⌦")}, {53, QStringLiteral("⎋")},
        {76, QStringLiteral("⌤")},     {123, QStringLiteral("←")}, {124, QStringLiteral("→")},
        {126, QStringLiteral("↑")},    {125, QStringLiteral("↓")}, {115, QStringLiteral("↖")},
        {119, QStringLiteral("↘")},    {116, QStringLiteral("⇞")}, {121, QStringLiteral("⇟")},
        {122, QStringLiteral("F1")},   {120, QStringLiteral("F2")}, {99, QStringLiteral("F3")},
        {118, QStringLiteral("F4")},   {96, QStringLiteral("F5")},  {97, QStringLiteral("F6")},
        {98, QStringLiteral("F7")},    {100, QStringLiteral("F8")}, {101, QStringLiteral("F9")},
        {109, QStringLiteral("F10")},  {103, QStringLiteral("F11")}, {111, QStringLiteral("F12")},
        {105, QStringLiteral("F13")},  {107, QStringLiteral("F14")}, {113, QStringLiteral("F15")},
        {106, QStringLiteral("F16")},  {64, QStringLiteral("F17")},  {79, QStringLiteral("F18")},
        {80, QStringLiteral("F19")},   {90, QStringLiteral("F20")},
    };
    return names;
}

} // namespace

QString GlobalShortcut::displayText() const { return modifierSymbols(modifiers) + keyName(keyCode); }

QString GlobalShortcut::modifierSymbols(quint32 modifiers)
{
    // Command is Ctrl here, option Alt and control Super, named in this desktop's order.
    QString symbols;
    // Each bit is tested by itself, so 0x900 (command and option) gives "Ctrl+Alt+" and 0 gives an
    // empty string. Other bits add nothing to the text.
    if (modifiers & command)
        symbols += QStringLiteral("Ctrl+");
    if (modifiers & option)
        symbols += QStringLiteral("Alt+");
    if (modifiers & shift)
        symbols += QStringLiteral("Shift+");
    if (modifiers & control)
        symbols += QStringLiteral("Super+");
    return symbols;
}

std::function<std::optional<QString>(quint32)>& GlobalShortcut::layoutKeyName()
{
    // Handed out by reference so that a caller installs a source by assigning to the result. It
    // starts empty, and keyName() tests for that because calling an empty std::function throws.
    static std::function<std::optional<QString>(quint32)> source;
    return source;
}

QString GlobalShortcut::keyName(quint32 keyCode)
{
    if (const auto found = specialKeyNames().find(keyCode); found != specialKeyNames().end())
        return found->second;
    // Codes above 0xFFFF are not passed to the source. With no source, or no answer from it, 40
    // becomes "Key 40".
    if (keyCode <= 0xFFFF && layoutKeyName()) {
        if (const std::optional<QString> name = layoutKeyName()(keyCode))
            return *name;
    }
    return QStringLiteral("Key %1").arg(keyCode);
}

QByteArray GlobalShortcut::toData() const
{
    // qint64 holds every quint32 value and is a type QJsonValue takes directly. Ctrl+K is stored
    // as {"keyCode":40,"modifiers":256}.
    const QJsonObject object{{QStringLiteral("keyCode"), static_cast<qint64>(keyCode)},
                             {QStringLiteral("modifiers"), static_cast<qint64>(modifiers)}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<GlobalShortcut> GlobalShortcut::fromData(const QByteArray& data)
{
    const QJsonDocument document = QJsonDocument::fromJson(data);
    // Bytes that don't parse give a null document, which is not an object either, so one test
    // covers both cases.
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const auto number = [&](const char* key) -> std::optional<quint32> {
        const QJsonValue value = object.value(QLatin1String(key));
        // A missing key yields an undefined value, which is turned away here just as a string is.
        if (!value.isDouble())
            return std::nullopt;
        const double raw = value.toDouble();
        // The range is tested first because converting a double that doesn't fit the integer type
        // is undefined. The round trip then catches fractions: 40.5 comes back as 40, differs and
        // is refused.
        if (raw < 0 || raw > 0xFFFFFFFFu || raw != static_cast<double>(static_cast<quint64>(raw)))
            return std::nullopt;
        return static_cast<quint32>(raw);
    };
    const std::optional<quint32> keyCode = number("keyCode");
    const std::optional<quint32> modifiers = number("modifiers");
    if (!keyCode || !modifiers)
        return std::nullopt;
    return GlobalShortcut{*keyCode, *modifiers};
}

QString GlobalShortcutRefusal::message(const GlobalShortcut& shortcut) const
{
    const QString text = shortcut.displayText();
    switch (kind) {
    case Kind::reserved:
        return text + QStringLiteral(" belongs to ") + owner + QLatin1Char('.');
    case Kind::sameAsOtherSlot:
        // The slot is the one that already holds the combination: "Ctrl+K is already used for
        // search from anywhere."
        return text + QStringLiteral(" is already used for ") + global_shortcut_slot::title(slot).toLower() +
               QLatin1Char('.');
    case Kind::failed:
        return QStringLiteral("The desktop couldn't register ") + text + QStringLiteral(" (error %1).").arg(code);
    case Kind::needsModifier:
        return QStringLiteral("Add Ctrl, Alt or Super so the shortcut doesn't fire while you type.");
    case Kind::systemShortcut:
        return text + QStringLiteral(" is a desktop shortcut. Change it in the desktop's keyboard settings, "
                                     "or choose another.");
    case Kind::refusedBySystem:
        break;
    }
    return QStringLiteral("The desktop wouldn't register ") + text + QStringLiteral(", so it may already be in use. "
                                                                                   "Try another.");
}

} // namespace keldra
