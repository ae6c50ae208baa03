#pragma once

#include <QWidget>

namespace keldra {

// One value to read and copy: its text, selectable, beside a "Copy" button that puts `copyText` on
// the clipboard; `copyLabel` names the value to assistive tools.
class AssistantValueRow : public QWidget {
    Q_OBJECT

public:
    AssistantValueRow(const QString& text, const QString& copyText, const QString& copyLabel, bool monospaced,
                      QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace keldra
