#pragma once

#include <QPushButton>

namespace keldra {

// A button drawn as a text link in the accent colour.
class LinkButton : public QPushButton {
    Q_OBJECT

public:
    LinkButton(const QString& title, qreal pointSize, QWidget* parent = nullptr);

private:
    void restyle();
};

} // namespace keldra
