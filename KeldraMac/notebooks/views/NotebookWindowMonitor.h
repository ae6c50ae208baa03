#pragma once

#include <QPointF>
#include <QWidget>

#include <functional>

namespace keldra {

// Watches its window's events before any view gets them, on behalf of the cell column it is a hidden
// child of: a left double click anywhere on the column is reported (in the column's coordinates),
// except in an editable text view, where it selects a word as usual; a plain Escape is offered first
// and swallowed when taken. Events of other windows pass untouched, and nothing is ever affected once
// the monitor is gone.
class NotebookWindowMonitor : public QWidget {
    Q_OBJECT
public:
    using OnDoubleClick = std::function<void(QPointF)>;
    // True when the Escape was used.
    using OnEscape = std::function<bool()>;

    explicit NotebookWindowMonitor(QWidget* column, OnDoubleClick onDoubleClick = {}, OnEscape onEscape = {});
    ~NotebookWindowMonitor() override;

    // The handlers called from now on.
    void setHandlers(OnDoubleClick onDoubleClick, OnEscape onEscape);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class EscapeAnswer { none, taken, declined };

    bool ownWindow(QObject* receiver) const;
    bool offerEscape(QObject* receiver, QEvent* event);
    void reportDoubleClick(QEvent* event) const;

    OnDoubleClick onDoubleClick_;
    OnEscape onEscape_;
    // The answer given to an Escape's shortcut check, which comes before its key press.
    EscapeAnswer escape_ = EscapeAnswer::none;
};

} // namespace keldra
