#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPlainTextEdit;

namespace keldra {

// A header text edited in place: a click (or Ctrl+E) opens the editor on it; Ctrl+Return or leaving
// the editor commits, Esc gives the edit up. Shows its placeholder while the text is empty.
class PlanHeaderField : public QWidget {
    Q_OBJECT

public:
    PlanHeaderField(const QString& text, const QString& placeholder, std::function<void(const QString&)> onCommit,
                    QWidget* parent = nullptr);

    bool isEditing() const;
    void startEditing();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void finish(bool commit);

    QString text_;
    std::function<void(const QString&)> onCommit_;
    QLabel* label_;
    QPlainTextEdit* editor_;
};

} // namespace keldra
