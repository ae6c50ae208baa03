#pragma once

#include <QIcon>
#include <QRectF>
#include <QString>

#include <map>
#include <optional>

class QAction;

namespace keldra {

// The label of one choice in the lists' scope menus: "<title>  <count>", with a dot image before
// the current choice and, in menus with a symbol column, the choice's symbol beside the dot.
class MacScopeChoiceLabel {
public:
    MacScopeChoiceLabel(QString title, int count, bool isSelected, std::optional<QString> icon, bool hasIconColumn);

    QString text() const;
    QIcon image() const;
    bool isSelected() const { return isSelected_; }
    // Puts the label on a menu entry. The current choice's entry is checked, so that assistive tools
    // read it as selected; its dot is the only mark drawn.
    void apply(QAction& action) const;
    // Whether the entry carries a choice's label, which draws its own mark in place of a check box.
    static bool marksItself(const QAction& action);

    // The image for the three values, composed once per process and then served from iconCache().
    static QIcon menuIcon(bool isSelected, const std::optional<QString>& icon, bool hasIconColumn);
    static QString iconKey(bool isSelected, const std::optional<QString>& icon, bool hasIconColumn);
    static const std::map<QString, QIcon>& iconCache();
    // Where a symbol of the given size goes in the image: fitted into the 16-point box that starts
    // 11 points from the left, never enlarged, centred.
    static QRectF symbolRect(QSizeF symbolSize);
    static QSizeF imageSize(bool hasIconColumn);

private:
    QString title_;
    int count_;
    bool isSelected_;
    std::optional<QString> icon_;
    bool hasIconColumn_;
};

} // namespace keldra
