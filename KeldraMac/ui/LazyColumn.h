#pragma once

#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QScrollArea>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <set>
#include <optional>

class QPropertyAnimation;
class QVBoxLayout;

namespace keldra {

// A scrolling column of rows identified by keys. A row is made only when it comes near the visible
// part; until then a placeholder of an estimated height keeps its place. Giving the column a new list
// of keys keeps the rows of keys that stay (moved into their new places, never rebuilt, so focus,
// caret, undo and input method survive), deletes those of keys that went and leaves new ones to be
// made on demand. Above the rows sits an optional header.
class LazyColumn : public QScrollArea {
    Q_OBJECT
public:
    using MakeRow = std::function<QWidget*(const QString& key, QWidget* parent)>;
    enum class Anchor { nearest, top };

    explicit LazyColumn(MakeRow makeRow, QWidget* parent = nullptr);

    // The widget the header and the rows are children of; row frames are in its coordinates.
    QWidget* column() const { return column_; }
    void setSpacing(int spacing);
    void setColumnMargins(const QMargins& margins);
    // The column keeps at most this width and is centred in the viewport.
    void setMaximumColumnWidth(int width);
    // Replaces the header (the old one is deleted later); none removes it.
    void setHeader(QWidget* header);

    void setKeys(QStringList keys);
    const QStringList& keys() const { return keys_; }
    // The row made for the key; none while it is still a placeholder or for an unknown key.
    QWidget* row(const QString& key) const;
    // Makes the key's row now if it is not yet made; none for an unknown key.
    QWidget* makeRow(const QString& key);

    // Scrolls so that the key's row, or a widget inside the column, is in view: `nearest` moves the
    // least, `top` puts it at the top. Animated ease-out over the duration unless it is 0 or motion is
    // reduced.
    void scrollToKey(const QString& key, Anchor anchor, int durationMs);
    void scrollToWidget(QWidget* widget, Anchor anchor, int durationMs);

signals:
    void rowFrameChanged(QString key, QRect frame);
    void rowRemoved(QString key);
    // A made row entered the visible part; it is told again after it left and came back.
    void rowCameIntoView(QString key);
    void viewportWidthChanged(int width);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Slot {
        QPointer<QWidget> widget;
        bool made = false;
    };

    void relayout();
    void makeVisibleRows();
    void noteRowsInView();
    QWidget* placeholder();
    void settleScroll();
    std::optional<int> scrollValueFor(QWidget& target, Anchor anchor) const;

    MakeRow makeRow_;
    QWidget* column_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    QPointer<QWidget> header_;
    QStringList keys_;
    std::map<QString, Slot> slots_;
    std::set<QString> inView_;
    QPropertyAnimation* animation_ = nullptr;
    QPointer<QWidget> scrollTarget_;
    Anchor scrollAnchor_ = Anchor::nearest;
    int lastViewportWidth_ = -1;
};

} // namespace keldra
