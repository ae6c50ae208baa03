#pragma once

#include <QColor>
#include <QWidgetAction>

#include <optional>

namespace keldra {

// A menu entry whose row ends in the check-mark symbol while it is the current choice, after an
// optional colour dot and its title (menus put their own tick in front of the text). It stays a
// checkable action, so the menu's keys choose it and assistive tools read its name and checked state.
class TrailingCheckAction : public QWidgetAction {
    Q_OBJECT

public:
    struct Dot {
        QColor colour;
        int side = 8;
        int gap = 6;
    };

    TrailingCheckAction(const QString& title, bool checked, std::optional<Dot> dot, QObject* parent);

    // The title as shown, without the escapes of the action's text.
    const QString& title() const { return title_; }
    const std::optional<Dot>& dot() const { return dot_; }

protected:
    QWidget* createWidget(QWidget* parent) override;

private:
    QString title_;
    std::optional<Dot> dot_;
};

} // namespace keldra
