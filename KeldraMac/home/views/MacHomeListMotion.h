#pragma once

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QRect>
#include <QString>

#include <vector>

class QListView;
class QVariantAnimation;
class QWidget;

namespace keldra {

class MacHomeListModel;

// Carries the home list from one set of rows to the next when Threads leave it or change section:
// the model changes at once, and for 0.2 s (ease in and out) the rows that stay are painted sliding
// from where they were to where they are, while each row that left collapses in its old place.
// Only painting follows the animation, so clicks, menus and layout always see the new rows. Does
// nothing when the user asks for less motion.
class MacHomeListMotion : public QObject {
    Q_OBJECT

public:
    // A row that left, drawn from the list's last picture while its space closes: the part of it
    // still shown in viewport coordinates, and where that part is in the picture.
    struct LeavingRow {
        QString key;
        QRect rect;
        QRect source;
    };

    MacHomeListMotion(QListView& list, const MacHomeListModel& model, QObject* parent = nullptr);

    // Notes where the rows around the visible part are, before the model changes; ends a motion
    // still running.
    void capture();
    // Moves from the captured rows to the model's rows now.
    void start();
    // Ends at once with every row in its place.
    void stop();

    bool isRunning() const;
    QVariantAnimation& animation() const { return *animation_; }

    // Where the row laid out at rect is painted now, in viewport coordinates.
    QRect paintedRect(const QModelIndex& index, const QRect& rect) const;
    // The rows that left, the top of each still shown in its old place.
    std::vector<LeavingRow> leavingRows() const;
    // The list's visible rows as they were before the change.
    const QPixmap& picture() const { return picture_; }

private:
    struct Captured {
        int top = 0;
        int height = 0;
    };
    // A row that left: where it was, and where its space closes up to (the new top of the row
    // that followed it), in content coordinates.
    struct Leaving {
        QString key;
        Captured was;
        int closesAt = 0;
    };

    qreal remaining() const;
    void findLeaving();
    int scroll() const;
    void clear();

    QListView& list_;
    const MacHomeListModel& model_;
    QVariantAnimation* animation_;
    QWidget* layer_;
    // Content coordinates (viewport y plus scroll) of the rows before the change, by row key.
    QHash<QString, Captured> before_;
    std::vector<Leaving> leaving_;
    QPixmap picture_;
    int pictureScroll_ = 0;
};

} // namespace keldra
