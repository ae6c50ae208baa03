#pragma once

#include <QToolButton>

namespace keldra {

// The face of a compact pull-down for choosing one of a few values: a symbol, the current choice
// and a down chevron, in one muted colour. The owner gives it the menu (setMenu) with one
// CompactChoiceMenuItem per choice; the whole face opens it.
class CompactChoiceMenuLabel : public QToolButton {
    Q_OBJECT

public:
    CompactChoiceMenuLabel(QString systemImage, QString title, QWidget* parent = nullptr);

    const QString& title() const { return title_; }
    void setTitle(QString title);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString systemImage_;
    QString title_;
};

} // namespace keldra
