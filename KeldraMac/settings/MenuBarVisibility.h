#pragma once

#include <QObject>

namespace keldra {

class Defaults;

// Whether the menu-bar item is shown; the user's choice is kept in the defaults. Main thread only.
class MenuBarVisibility : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isVisible READ isVisible WRITE setVisible NOTIFY isVisibleChanged)

public:
    static constexpr char defaultsKey[] = "keldra.showMenuBarIcon";

    explicit MenuBarVisibility(Defaults& defaults, QObject* parent = nullptr);

    bool isVisible() const { return isVisible_; }
    void setVisible(bool visible);

signals:
    void isVisibleChanged(bool visible);

private:
    Defaults& defaults_;
    bool isVisible_ = true;
};

} // namespace keldra
