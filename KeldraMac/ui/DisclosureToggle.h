#pragma once

#include <QToolButton>

namespace keldra {

// A borderless "▸ title" button that shows and hides its content, which starts hidden. Assistive
// tools read it as a button, expanded or collapsed, not as a check box.
class DisclosureToggle : public QToolButton {
    Q_OBJECT
    // Read by assistive tools as the toggle's expanded state.
    Q_PROPERTY(bool open READ isOpen)

public:
    DisclosureToggle(const QString& title, const QFont& font, QWidget* content, QWidget* parent = nullptr);

    bool isOpen() const { return open_; }
    void setOpen(bool open);

private:
    QWidget* content_;
    bool open_ = false;
};

} // namespace keldra
