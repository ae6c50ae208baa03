#pragma once

#include <QAbstractButton>
#include <QWidget>

#include <optional>

class QPainter;
class QVBoxLayout;

namespace keldra {

// The rounded card that holds the rows of the Thread screen's action and draft sections.
class ThreadActionCard : public QWidget {
public:
    explicit ThreadActionCard(QWidget* parent = nullptr);

    QVBoxLayout& rows() const { return *rows_; }
    // Adds a hairline between rows.
    void addDivider();
    // A hairline for rows laid out elsewhere.
    static QWidget* divider(QWidget* parent);

    // The card's 1-point outline in the hairline colour.
    static void cardOutline(QPainter& painter, const QRectF& area, qreal cornerRadius);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* rows_;
};

// One tappable row of a card: symbol, title, an optional subtitle (orange when it warns) and a
// trailing arrow. The title is drawn as plain text, elided to the row.
class ThreadActionRow : public QAbstractButton {
    Q_OBJECT

public:
    struct Label {
        QString symbol;
        QString title;
        std::optional<QString> subtitle;
        bool isWarning = false;
    };

    ThreadActionRow(Label label, const QString& objectName, QWidget* parent = nullptr);

    const Label& label() const { return label_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Label label_;
};

} // namespace keldra
