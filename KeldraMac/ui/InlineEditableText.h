#pragma once

#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace keldra {

// A plan text shown as ordinary text that turns into a growing editor in place: a click starts
// editing; leaving the editor ends it and hands over the trimmed draft when it differs from the text
// beyond white space; Esc gives the edit up. Optionally shows the text through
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

    // How far the warm fill reaches past the text on either side; the text keeps its place.
    static constexpr int fillReach = 4;

    InlineEditableText(const QString& text, const QString& placeholder, const QFont& font,
                       std::function<void(const QString&)> onCommit, Options options = {}, QWidget* parent = nullptr);
    ~InlineEditableText() override;

    bool isEditing() const;
    void startEditing();
    // Starts editing on a line of its own after the text.
    void startAdding();
    QPlainTextEdit* editor() const { return editor_; }
    // Whether the warm fill shows behind the text: the pointer is over it and it is not being edited.
    bool showsHoverFill() const;
    // What draws the fill and takes the clicks and the pointer beside the text: it lies in the
    // nearest enclosing widget with room for the reach, under the text.
    QWidget* fill() const { return fill_; }

    // The value a finished edit hands over: none when draft and text are the same once trimmed.
    static std::optional<QString> committedValue(const QString& draft, const QString& text);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Fill;

    void finish(bool commit);
    void fitEditor();
    void setHovering(bool overText, bool overReach);
    void watchAncestors();
    // Where this text or one of its ancestors went, the fill follows.
    void followPlace(QEvent::Type type);
    void placeFill();
    QWidget* problemLine(const QString& problem, std::function<void()> onRetry);

    QString text_;
    QString placeholder_;
    std::function<void(const QString&)> onCommit_;
    QLabel* label_;
    QPlainTextEdit* editor_;
    QPushButton* add_ = nullptr;
    QPointer<QWidget> fill_;
    bool overText_ = false;
    bool overReach_ = false;
};

} // namespace keldra
