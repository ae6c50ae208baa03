#pragma once

#include "ui/Binding.h"
#include "ui/Color.h"

#include <QTextEdit>

#include <functional>

namespace keldra {

// The multi-line message field: plain text that grows with its lines between a minimum and a
// maximum height and scrolls beyond it. Return runs the host's action and inserts nothing;
// Shift+Return breaks the line. The host owns the text (a binding) and the height (a binding it
// applies to the view); the field measures itself after the current event has been handled, with at
// most one measurement pending, and writes a height only when it moved by more than half a point.
class MacComposeTextView : public QTextEdit {
    Q_OBJECT

public:
    MacComposeTextView(Binding<QString> text, Binding<double> contentHeight, const QFont& font, Color textColor,
                       double minHeight, double maxHeight, std::function<void()> onReturn, QWidget* parent = nullptr);

    // Brings the field up to the host's current text: an unequal text replaces the field's, the caret
    // kept where it was as far as the new text reaches; an equal one leaves caret and selection alone.
    // Always measures again afterwards.
    void refresh();

    bool isHeightUpdateScheduled() const { return heightUpdateScheduled_; }
    // The height the text needs within the limits, as measured now.
    double measuredHeight() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void textEdited();
    void scheduleHeightUpdate();
    void recalculateHeight();
    void applyTextColor();

    Binding<QString> text_;
    Binding<double> contentHeight_;
    Color textColor_;
    double minHeight_;
    double maxHeight_;
    std::function<void()> onReturn_;
    bool isUpdating_ = false;
    bool heightUpdateScheduled_ = false;
};

} // namespace keldra
