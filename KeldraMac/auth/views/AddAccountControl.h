#pragma once

#include "core/ServerEnvironment.h"

#include <QPushButton>

#include <optional>

class QLabel;
class QMenu;

namespace keldra {

class ProgressSpinner;

// "Add Account": a plain button, or with alpha updates on a menu of the server environments.
class AddAccountControl : public QPushButton {
    Q_OBJECT

public:
    explicit AddAccountControl(QWidget* parent = nullptr);

    // Whether the control offers the environments; read from the user's defaults on every render.
    void setOffersEnvironments(bool offers);
    void setAdding(bool adding);
    bool isAdding() const;
    QMenu* environmentMenu() const { return menu_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // No environment: sign in against the configured server.
    void addRequested(std::optional<ServerEnvironment> environment);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void activate();
    void restyle();

    bool offersEnvironments_ = false;
    ProgressSpinner* progress_;
    QLabel* icon_;
    QLabel* title_;
    QMenu* menu_;
};

} // namespace keldra
