#pragma once

#include "work/WorkListItem.h"

#include <QAbstractButton>

#include <functional>

class QLabel;

namespace keldra {

class FavoriteStarButton;
class WorkStatusLine;

// The head row of a work card: the kind badge, the title with the star, the thread, the status's
// second line, and the status with the kind chip and how long ago the item last changed. The
// whole row is one button; the card decides what a click does.
class MacWorkRow : public QAbstractButton {
    Q_OBJECT

public:
    // Without onToggleFavorite a favourite shows a plain star and nothing else does.
    MacWorkRow(const WorkListItem& item, bool isSelected, std::function<void()> onToggleFavorite,
               QWidget* parent = nullptr);

    FavoriteStarButton* star() const { return star_; }

    // How long ago the change was, in the locale's short units ("3 hr. ago").
    static QString relativeTime(Timestamp lastChange, Timestamp now);
    // The width a status line needs to show its words, which it does not ask for itself; 0 for none.
    static int wordsWidth(const WorkStatusLine& line);
    // The accent outline a row of the card shows while it has the keyboard focus.
    static void paintFocusRing(QWidget& row);
    // What the row says to assistive technology, its parts joined by ", ".
    static QString accessibleLabel(const WorkListItem& item, const QString& relativeTime);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeBadge(const WorkAsset& root);
    QWidget* makeTitleLine(const WorkListItem& item, bool isSelected, std::function<void()> onToggleFavorite);
    QWidget* makeBottomLine(const WorkListItem& item);

    FavoriteStarButton* star_ = nullptr;
};

} // namespace keldra
