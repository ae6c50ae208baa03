#pragma once

#include <QAbstractButton>
#include <QString>
#include <QTimer>

namespace keldra {

// A small button that puts a fixed text on the clipboard and reads "Copied" until 1.5 s after the
// last click. Hidden, it keeps its state: the pending return to rest is dropped.
class AssistantCopyButton : public QAbstractButton {
    Q_OBJECT

public:
    // `label` names what is copied, for assistive tools only; `title` is the caption at rest.
    AssistantCopyButton(QString text, QString label, QString title, QWidget* parent = nullptr);

    const QString& copiedText() const { return text_; }
    bool isCopied() const { return copied_; }
    bool resetPending() const { return resetTimer_.isActive(); }
    QString caption() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void copy();
    void setCopied(bool copied);

    QString text_;
    QString label_;
    QString title_;
    bool copied_ = false;
    QTimer resetTimer_;
};

} // namespace keldra
