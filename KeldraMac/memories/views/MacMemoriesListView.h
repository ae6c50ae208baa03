#pragma once

#include <QWidget>

namespace keldra {

// The list of the memories section.
class MacMemoriesListView : public QWidget {
    Q_OBJECT

public:
    explicit MacMemoriesListView(QWidget* parent = nullptr);
};

} // namespace keldra
