#pragma once

#include <QWidget>

namespace keldra {

// The start page of documents, shown in the work and write sections while no document is open.
class MacDocumentsEmptyView : public QWidget {
    Q_OBJECT

public:
    explicit MacDocumentsEmptyView(QWidget* parent = nullptr);
};

} // namespace keldra
