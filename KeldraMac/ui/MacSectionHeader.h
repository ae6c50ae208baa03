#pragma once

#include <QWidget>

class QPainter;

namespace keldra {

// The small upper-case header above a group of rows, with the group's count. Opaque in the list
// background, so a header laid over rows hides them.
class MacSectionHeader : public QWidget {
    Q_OBJECT

public:
    MacSectionHeader(QString title, int count, QWidget* parent = nullptr);

    void setTitle(QString title);
    void setCount(int count);
    const QString& title() const { return title_; }
    int count() const { return count_; }
    QString shownTitle() const { return title_.toUpper(); }
    QString countText() const;

    // Draws a header into a list row, as the widget draws itself.
    static void paint(QPainter& painter, const QRect& rect, const QString& title, int count);
    static int rowHeight();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateAccessibility();

    QString title_;
    int count_;
};

} // namespace keldra
