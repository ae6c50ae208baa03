#pragma once

#include "ui/Color.h"

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace keldra {

// A message row across the top of the recording screen: an icon, up to three lines of text and its
// buttons, on a tinted band.
class RecordingBanner : public QWidget {
    Q_OBJECT

public:
    RecordingBanner(const QString& objectName, QString symbol, Color iconColor, Color background,
                    QWidget* parent = nullptr);

    void setMessage(const QString& text);
    QString message() const;
    // Adds a button at the trailing end, after the ones added before.
    void addButton(QPushButton* button);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyColors();

    QString symbol_;
    Color iconColor_;
    Color background_;
    QLabel* icon_;
    QLabel* message_;
    QHBoxLayout* row_;
};

} // namespace keldra
