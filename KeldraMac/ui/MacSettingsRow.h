#pragma once

#include <QWidget>

class QLabel;

namespace keldra {

// A label on the leading side and its value on the trailing side, one line of a settings card.
class MacSettingsRow : public QWidget {
    Q_OBJECT

public:
    MacSettingsRow(QString label, QString value, QWidget* parent = nullptr);

    QString label() const;
    QString value() const;
    void setValue(const QString& value);

private:
    QLabel* label_;
    QLabel* value_;
};

} // namespace keldra
