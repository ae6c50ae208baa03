#pragma once

#include "launcher/LauncherMode.h"

#include <QToolButton>
#include <QWidget>

#include <functional>
#include <initializer_list>

class QKeyEvent;
class QLayout;
class QLabel;
class QLineEdit;

namespace keldra {

class LauncherController;
class LauncherModeButton;
class LauncherModeMenuLayer;

// One mode's content in the launcher's card. Made anew for every showing.
class LauncherModeView : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    // The mode menu over this view; none in a view without a mode button.
    LauncherModeMenuLayer* modeMenu() const { return modeMenu_; }
    // Tall enough for the open mode menu.
    QSize sizeHint() const override;

    // The mode's own keys (Escape, arrows, Delete); false lets the key go on.
    virtual bool handleKey(QKeyEvent& event) = 0;
    virtual void focusField() = 0;
    // Whether startOver() shows the mode as a new view of it would; a view that cannot is made anew.
    virtual bool canStartOver() const { return false; }
    virtual void startOver() {}

protected:
    // Escape closes the launcher and Return or Enter opens what is selected; false for other keys.
    static bool closeOrOpen(const QKeyEvent& event, LauncherController& launcher, const std::function<void()>& open);
    // The button at the head of the mode, opening the mode menu over this whole view.
    LauncherModeButton* modeButton(LauncherController& launcher, LauncherMode current, QWidget* parent);

signals:
    // The content's height changed; the card follows it.
    void heightChanged();

private:
    LauncherModeMenuLayer* modeMenu_ = nullptr;
};

// The button at the head of each mode: the current mode's symbol. A press opens or closes the mode menu.
class LauncherModeButton : public QToolButton {
    Q_OBJECT

public:
    explicit LauncherModeButton(LauncherMode current, QWidget* parent = nullptr);

    // The mode's symbol and a small chevron, 3 apart.
    static constexpr QSize faceSize{16 + 3 + 7, 16};

    static QString title(LauncherMode mode);
    static QString symbol(LauncherMode mode);

private:
    static QPixmap drawFace(const QString& symbol, qreal ratio);
};

namespace launcher_parts {

// The header field of a mode: serif, no frame.
QLineEdit* field(const QString& objectName, const QString& placeholder, const QString& accessibleName, QWidget* parent);
// A small drawn key ("esc", "⏎") in the ink, hidden from assistive technology.
QLabel* keyCap(const QString& key, const QColor& ink, QWidget* parent);
QWidget* divider(QWidget* parent);
// A mode's 56-point head: the leading control, the field taking the rest, any extra controls, "esc".
QWidget* headerRow(QWidget* parent, QWidget* leading, QLineEdit* field, std::initializer_list<QWidget*> trailing = {});
// Deletes every item of the layout and the widgets they hold.
void clear(QLayout& layout);
// "Nothing called "<query>"": the query as typed.
QLabel* noMatchLine(QWidget* parent);

} // namespace launcher_parts

} // namespace keldra
