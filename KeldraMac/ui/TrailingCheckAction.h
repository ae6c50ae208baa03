#pragma once

#include <QColor>
#include <QWidgetAction>

#include <optional>

namespace keldra {

// A menu entry whose row ends in the check-mark symbol while it is the current choice, after an
// optional lead (a colour dot or a symbol) and its title (menus put their own tick in front of the
// text). It stays a checkable action, so the menu's keys choose it and assistive tools read its name
// and checked state.
class TrailingCheckAction : public QWidgetAction {
    Q_OBJECT

public:
    // A dot in its colour, or, with a symbol name, that symbol in the row's ink.
    struct Lead {
        QColor colour;
        QString symbol;
        int side = 8;
        int gap = 6;
    };

    TrailingCheckAction(const QString& title, bool checked, std::optional<Lead> lead, QObject* parent);

    // The title as shown, without the escapes of the action's text.
    const QString& title() const { return title_; }
    const std::optional<Lead>& lead() const { return lead_; }

protected:
    QWidget* createWidget(QWidget* parent) override;

private:
    QString title_;
    std::optional<Lead> lead_;
};

} // namespace keldra
