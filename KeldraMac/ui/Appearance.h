#pragma once

#include <QObject>

#include <optional>

namespace keldra {

// Whether views draw in the light or the dark appearance. Follows the application palette unless
// the user's preference overrides it; views repaint on changed().
class Appearance : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isDark READ isDark NOTIFY changed)

public:
    static Appearance& shared();

    bool isDark() const;
    // nullopt follows the system; true or false forces dark or light.
    void setOverride(std::optional<bool> dark);

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Appearance();
    bool systemIsDark() const;
    void update();

    std::optional<bool> override_;
    bool dark_ = false;
};

} // namespace keldra
