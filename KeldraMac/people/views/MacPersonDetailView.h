#pragma once

#include <QString>
#include <QWidget>

namespace keldra {

// The screen of one person, known by their address.
class MacPersonDetailView : public QWidget {
    Q_OBJECT

public:
    explicit MacPersonDetailView(QString address, QWidget* parent = nullptr);

    const QString& address() const { return address_; }

private:
    QString address_;
};

} // namespace keldra
