#pragma once

#include "ui/Binding.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace keldra {

// A small card that renames an item in place: a title, one field bound to the caller's text, and
// "Cancel" and "Rename". It keeps nothing of its own: the text is handed back as typed, empty or
// unchanged included. Escape cancels; Return, in the field or anywhere on the card, renames.
class MacRenameDialog : public QWidget {
    Q_OBJECT

public:
    MacRenameDialog(QString title, QString placeholder, Binding<QString> text, std::function<void()> onCancel,
                    std::function<void()> onRename, QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyColors();

    Binding<QString> text_;
    std::function<void()> onCancel_;
    std::function<void()> onRename_;
    QLabel* title_;
    QLineEdit* field_;
    QPushButton* cancel_;
    QPushButton* rename_;
};

// Presents a MacRenameDialog centred over the content, above a dimmed backdrop, while the flag is
// true. Cancel, Escape and a click on the backdrop lower the flag; Rename and Return run the
// caller's rename first, then lower it. The screen calls refresh() after changing the flag itself.
class MacRenameDialogModifier : public QObject {
    Q_OBJECT

public:
    MacRenameDialogModifier(QWidget* content, Binding<bool> isPresented, QString title, QString placeholder,
                            Binding<QString> text, std::function<void()> onRename);
    ~MacRenameDialogModifier() override;

    void refresh();
    // The card while it is shown.
    MacRenameDialog* dialog() const;
    QWidget* backdrop() const { return overlay_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void present();
    void dismiss();
    void setPresented(bool presented);

    QPointer<QWidget> content_;
    Binding<bool> isPresented_;
    QString title_;
    QString placeholder_;
    Binding<QString> text_;
    std::function<void()> onRename_;
    QPointer<QWidget> overlay_;
};

} // namespace keldra
