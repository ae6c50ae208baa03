#pragma once

#include <QWidget>

namespace keldra {

// The list of the work section.
class MacWorkListView : public QWidget {
    Q_OBJECT

public:
    explicit MacWorkListView(QWidget* parent = nullptr);
};

} // namespace keldra
