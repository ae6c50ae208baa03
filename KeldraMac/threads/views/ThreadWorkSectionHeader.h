#pragma once

#include <QWidget>

namespace keldra {

// The header of the Thread's linked work: a hammer on the accent wash and "WORK".
class ThreadWorkSectionHeader : public QWidget {
    Q_OBJECT

public:
    explicit ThreadWorkSectionHeader(QWidget* parent = nullptr);
};

} // namespace keldra
