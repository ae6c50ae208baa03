#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace keldra {

// A plan text shown as ordinary text that turns into a growing editor in place: a click (or Ctrl+E)
// starts editing; leaving the editor or Ctrl+Return ends it and hands over the trimmed draft when it
// differs from the text beyond white space; Esc gives the edit up. Optionally shows the text through
// a presentation, an add button that starts a new line, and a problem line with "Try Again".
class InlineEditableText : public QWidget {
    Q_OBJECT

public:
    struct Options {
        std::optional<QString> displayText;
        std::optional<QString> addLabel;
        std::optional<QString> problem;
        std::function<void()> onRetry;
    };

    InlineEditableText(const QString& text, const QString& placeholder, const QFont& font,
                       std::function<void(const QString&)> onCommit, Options options = {}, QWidget* parent = nullptr);

    bool isEditing() const;
    void startEditing();
    // Starts editing on a line of its own after the text.
    void startAdding();
    QPlainTextEdit* editor() const { return editor_; }
    // Whether the warm fill shows behind the text: the pointer is over it and it is not being edited.
    bool showsHoverFill() const;

    // The value a finished edit hands over: none when draft and text are the same once trimmed.
    static std::optional<QString> committedValue(const QString& draft, const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void finish(bool commit);
    void fitEditor();
    void setHovering(bool hovering);
    QWidget* problemLine(const QString& problem, std::function<void()> onRetry);

    QString text_;
    QString placeholder_;
    std::function<void(const QString&)> onCommit_;
    QLabel* label_;
    QPlainTextEdit* editor_;
    QPushButton* add_ = nullptr;
    bool hovering_ = false;
};

} // namespace keldra
