/*
 * Turns key and mouse events caught across the whole application into calls on a recorder model,
 * and redraws itself from that model. A click on the capsule starts or stops recording; the
 * model's changed signal leads to render, which puts the application-wide event filter on or takes
 * it off to match. While the filter is on, eventFilter translates each key into a virtual key code
 * and modifier bits and hands them to the model, whose refused signal starts the shake. The model
 * is held by reference and must outlive the row.
 */
#include "search/views/ShortcutRecorderRow.h"

#include "platform/hotkeys/HotKeyBackend.h"
#include "search/GlobalShortcutStore.h"
#include "search/ShortcutRecorderModel.h"
#include "ui/AccessibilityHiding.h"
#include "ui/Appearance.h"
#include "ui/ButtonAccessible.h"
#include "ui/FittingLabel.h"
#include "ui/Fonts.h"
#include "ui/Motion.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/Symbols.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <map>
#include <numbers>

namespace keldra {

namespace {

constexpr int shakeMilliseconds = 300;
constexpr double shakeTravel = 6;
constexpr int shakeCycles = 3;

// X keycodes are evdev codes moved up by 8.
constexpr quint32 evdevToX = 8;

// The fallback for events without a usable scan code. Code 0 is a real key here (A), so an
// unlisted key has to come back as nullopt rather than 0.
std::optional<quint32> keyCodeOfKey(int key)
{
    static const std::map<int, quint32> keys{
        {Qt::Key_A, 0},       {Qt::Key_S, 1},         {Qt::Key_D, 2},          {Qt::Key_F, 3},      {Qt::Key_H, 4},
        {Qt::Key_G, 5},       {Qt::Key_Z, 6},         {Qt::Key_X, 7},          {Qt::Key_C, 8},      {Qt::Key_V, 9},
        {Qt::Key_B, 11},      {Qt::Key_Q, 12},        {Qt::Key_W, 13},         {Qt::Key_E, 14},     {Qt::Key_R, 15},
        {Qt::Key_Y, 16},      {Qt::Key_T, 17},        {Qt::Key_1, 18},         {Qt::Key_2, 19},     {Qt::Key_3, 20},
        {Qt::Key_4, 21},      {Qt::Key_6, 22},        {Qt::Key_5, 23},         {Qt::Key_9, 25},     {Qt::Key_7, 26},
        {Qt::Key_8, 28},      {Qt::Key_0, 29},        {Qt::Key_O, 31},         {Qt::Key_U, 32},     {Qt::Key_I, 34},
        {Qt::Key_P, 35},      {Qt::Key_Return, 36},   {Qt::Key_L, 37},         {Qt::Key_J, 38},     {Qt::Key_K, 40},
        {Qt::Key_Comma, 43},  {Qt::Key_N, 45},        {Qt::Key_M, 46},         {Qt::Key_Tab, 48},   {Qt::Key_Space, 49},
        {Qt::Key_Backspace, 51}, {Qt::Key_Escape, 53}, {Qt::Key_Delete, 117},  {Qt::Key_F1, 122},   {Qt::Key_F2, 120},
        {Qt::Key_Left, 123},  {Qt::Key_Right, 124},   {Qt::Key_Down, 125},     {Qt::Key_Up, 126},
    };
    const auto found = keys.find(key);
    if (found == keys.end())
        return std::nullopt;
    return found->second;
}

// Keys that only modify others: eventFilter reports them to the model by their bits, not by a key
// code.
bool isModifierKey(int key)
{
    return key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_Super_L || key == Qt::Key_Super_R || key == Qt::Key_AltGr;
}

} // namespace

ShortcutRecorderRow::ShortcutRecorderRow(ShortcutRecorderModel& model, QWidget* parent)
    : QWidget(parent),
      model_(model),
      title_(new QLabel(global_shortcut_slot::title(model.slot()), this)),
      group_(new QWidget(this)),
      capsule_(new QPushButton(group_)),
      clear_(new QPushButton(group_)),
      refusal_(new QWidget(this)),
      message_(new FittingLabel(QStringLiteral("shortcut-recorder-message"), Fonts::system(11), refusal_))
{
    setObjectName(QStringLiteral("shortcut-recorder"));
    title_->setFont(Fonts::named(QStringLiteral("Charter-Bold"), 14));
    capsule_->setObjectName(QStringLiteral("shortcut-recorder-capsule"));
    capsule_->setMinimumWidth(112);
    capsule_->setCursor(Qt::PointingHandCursor);
    capsule_->setAccessibleName(global_shortcut_slot::title(model.slot()));
    capsule_->setAccessibleDescription(tr("Click, then press the shortcut you want."));
    // Its shortcut is read as the button's value, beside the name and the hint.
    ButtonAccessible::describe(*capsule_);
    clear_->setObjectName(QStringLiteral("shortcut-recorder-clear"));
    clear_->setFlat(true);
    clear_->setCursor(Qt::PointingHandCursor);
    clear_->setAccessibleName(tr("Clear %1 shortcut").arg(global_shortcut_slot::title(model.slot())));
    refusal_->setObjectName(QStringLiteral("shortcut-recorder-refusal"));
    message_->setAlignment(Qt::AlignRight);
    PaletteWidgets::followTextColour(*message_, &Palette::accent);
    QLabel* warning = PaletteWidgets::symbol(QStringLiteral("exclamationmark.triangle.fill"), 11, &Palette::accent, refusal_);
    // The line reads as its message alone.
    accessibility::setHidden(warning, true);
    auto* refusalLayout = new QHBoxLayout(refusal_);
    refusalLayout->setContentsMargins(0, 0, 0, 0);
    refusalLayout->setSpacing(4);
    // The message asks for its words' width on one line and wraps only at the row's width, so the
    // stretch takes just what is left and the symbol stands right before the words.
    refusalLayout->addStretch();
    refusalLayout->addWidget(warning, 0, Qt::AlignTop);
    refusalLayout->addWidget(message_);

    auto* groupLayout = new QHBoxLayout(group_);
    // At rest these margins must be zero: the shake is carried out on them, and shakeOffset reads
    // them back.
    groupLayout->setContentsMargins(0, 0, 0, 0);
    groupLayout->setSpacing(4);
    groupLayout->addWidget(capsule_);
    groupLayout->addWidget(clear_);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    line->addWidget(title_);
    line->addStretch();
    line->addSpacing(12);
    line->addWidget(group_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(4);
    layout->addLayout(line);
    layout->addWidget(refusal_);

    connect(capsule_, &QPushButton::clicked, this, [this] {
        if (model_.isRecording())
            model_.stopRecording();
        else
            model_.startRecording();
    });
    connect(clear_, &QPushButton::clicked, this, [this] { model_.clear(); });
    connect(&model_, &ShortcutRecorderModel::changed, this, &ShortcutRecorderRow::render);
    connect(&model_, &ShortcutRecorderModel::refused, this, &ShortcutRecorderRow::shake);
    connect(&Appearance::shared(), &Appearance::changed, this, &ShortcutRecorderRow::render);
    // No signal has come yet, so the first look is drawn directly.
    render();
}

ShortcutRecorderRow::~ShortcutRecorderRow()
{
    // A row destroyed in the middle of a recording is still installed on the application.
    if (filtering_)
        qApp->removeEventFilter(this);
}

std::optional<quint32> ShortcutRecorderRow::keyCode(const QKeyEvent& event)
{
    // The scan code goes first because it names the physical key, whatever the layout makes of it:
    // X keycode 38 is evdev 30. The comparison also keeps the unsigned subtraction from wrapping
    // when an event carries no scan code (0).
    if (event.nativeScanCode() > evdevToX) {
        if (const auto code = hot_key_backend::keyCodeForEvdev(event.nativeScanCode() - evdevToX))
            return code;
    }
    return keyCodeOfKey(event.key());
}

// Modifiers outside these four, such as the keypad's, are dropped and so never become part of a
// shortcut.
quint32 ShortcutRecorderRow::modifierBits(Qt::KeyboardModifiers modifiers)
{
    quint32 bits = 0;
    if (modifiers & Qt::ControlModifier)
        bits |= GlobalShortcut::command;
    if (modifiers & Qt::AltModifier)
        bits |= GlobalShortcut::option;
    if (modifiers & Qt::MetaModifier)
        bits |= GlobalShortcut::control;
    if (modifiers & Qt::ShiftModifier)
        bits |= GlobalShortcut::shift;
    return bits;
}

void ShortcutRecorderRow::render()
{
    const bool recording = model_.isRecording();
    // Compared with the last known state, so repeated changes during one recording install the
    // filter once and remove it once.
    if (recording != filtering_) {
        // While recording, keys and clicks of every window of the program pass through here.
        if (recording)
            qApp->installEventFilter(this);
        else
            qApp->removeEventFilter(this);
        filtering_ = recording;
    }
    const GlobalShortcutStatus status = model_.store().status(model_.slot());
    const bool hasShortcut = status.kind != GlobalShortcutStatus::Kind::none;
    // An unavailable shortcut is struck out and faint, but not while a new one is being recorded
    // over it.
    const bool unavailable = status.kind == GlobalShortcutStatus::Kind::unavailable && !recording;
    capsule_->setText(model_.displayText());
    capsule_->setProperty("value", recording     ? tr("Recording. Type a shortcut.")
                                   : hasShortcut ? status.shortcut.displayText()
                                                 : tr("Not set"));
    QFont face = Fonts::system(12, QFont::Medium);
    face.setStrikeOut(unavailable);
    capsule_->setFont(face);
    const QColor text = recording ? Palette::accent()
                        : hasShortcut ? (unavailable ? Palette::faintInk() : Palette::ink())
                                      : Palette::mutedInk();
    const QString sheet = QStringLiteral("QPushButton { color: %1; background: %2; border: %3px solid %4; "
                                         "border-radius: %5px; padding: 6px 12px; }");
    // The ARGB form is needed here, since the plain name() leaves out the alpha and the fill would
    // turn opaque.
    const QString fill = recording ? Color::withOpacity(Palette::accent(), 0.1).name(QColor::HexArgb)
                                   : Palette::pageBackground().name();
    const QString line = recording ? Palette::accent().name() : Palette::border().name();
    const QString width = recording ? QStringLiteral("1.5") : QStringLiteral("1");
    // A capsule: the corners are half the height the padding and the face give.
    capsule_->setStyleSheet(sheet.arg(text.name(), fill, width, line, QStringLiteral("0")));
    // The size hint reflects the padding, border and face only once they are set, so the sheet is
    // applied first with a radius of 0 and then again with the real one: a hint 29 high gives
    // 14.5.
    const QString radius = QString::number(capsule_->sizeHint().height() / 2.0);
    capsule_->setStyleSheet(sheet.arg(text.name(), fill, width, line, radius));
    clear_->setVisible(hasShortcut && !recording);
    clear_->setIcon(Symbols::icon(QStringLiteral("xmark.circle.fill"), 14, Palette::faintestInk()));
    clear_->setIconSize(QSize(14, 14));
    clear_->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0px; }"));
    title_->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::ink().name()));
    const std::optional<QString> message = model_.shownMessage();
    refusal_->setVisible(message.has_value());
    message_->setText(message.value_or(QString()));
    message_->setAccessibleName(message.value_or(QString()));
}

// The run is linear because the sine in setShakeProgress already shapes the swing.
void ShortcutRecorderRow::shake()
{
    // Where motion is unwelcome the run ends at once, at rest: the message says it all.
    motion::animate(this, "shake", shakeMilliseconds, QEasingCurve(QEasingCurve::Linear),
                    [this](qreal progress) { setShakeProgress(progress); });
}

// At most one of the two margins is above zero, so their difference is the signed offset: 4 and 0
// read as 4, 0 and 4 as -4.
qreal ShortcutRecorderRow::shakeOffset() const
{
    return group_->contentsMargins().left() - group_->contentsMargins().right();
}

void ShortcutRecorderRow::setShakeProgress(qreal progress)
{
    // Three full swings either way, by up to the travel, back to rest.
    const double offset = shakeTravel * std::sin(shakeCycles * 2 * std::numbers::pi * progress);
    // A margin can't be negative, so an offset to the left becomes a right margin. A twelfth of
    // the way through, the sine is 1 and the margins are 6 and 0; at a quarter it is -1 and they
    // are 0 and 6. At progress 0 and 1 the rounding gives exactly 0.
    const int points = int(std::lround(offset));
    group_->setContentsMargins(std::max(0, points), 0, std::max(0, -points), 0);
}

bool ShortcutRecorderRow::eventFilter(QObject* watched, QEvent* event)
{
    if (!model_.isRecording())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    // Accepting the override makes Qt deliver the combination as an ordinary key press instead of
    // firing a shortcut of the program that uses it, so it can be recorded.
    case QEvent::ShortcutOverride:
        event->accept();
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        const quint32 modifiers = modifierBits(key->modifiers());
        // Both press and release of a modifier are reported, so the model hears when the held set
        // changes. The 0 is no key code here; the last argument tells it apart from A.
        if (isModifierKey(key->key()))
            model_.handleKey(0, modifiers, true);
        else if (event->type() == QEvent::KeyPress && !key->isAutoRepeat())
            if (const std::optional<quint32> code = keyCode(*key))
                model_.handleKey(*code, modifiers, false);
        // Key events end here even when nothing was reported, as with auto-repeat, a release or an
        // unknown key. Otherwise Space would also press a focused capsule.
        return true;
    }
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton && mouse->button() != Qt::RightButton)
            return false;
        // Global coordinates, since the press may land in another window. A press on the capsule
        // must not stop the recording here: the click that follows would find it stopped and start
        // it again. The rectangle is 2 points wider on each side, so with the capsule's left edge
        // at 100 a press at 99 still counts as inside.
        const QRect around = QRect(capsule_->mapToGlobal(QPoint(0, 0)), capsule_->size()).adjusted(-2, -2, 2, 2);
        if (!around.contains(mouse->globalPosition().toPoint()))
            model_.stopRecording();
        // The press goes on to its target, so the click that ends a recording also does its usual
        // work.
        return false;
    }
    default:
        return false;
    }
}

// Without this a row hidden while recording would go on swallowing the program's keys.
void ShortcutRecorderRow::hideEvent(QHideEvent* event)
{
    model_.stopRecording();
    QWidget::hideEvent(event);
}

} // namespace keldra
