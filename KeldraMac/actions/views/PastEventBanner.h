#pragma once

#include <QWidget>

namespace keldra {

// A warning line above an event that starts before now. It only warns: the event can still be added.
class PastEventBanner : public QWidget {
    Q_OBJECT

public:
    static const QString text;

    explicit PastEventBanner(QWidget* parent = nullptr);
};

} // namespace keldra
