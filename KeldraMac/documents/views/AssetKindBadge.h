#pragma once

#include <QString>
#include <QWidget>

namespace keldra {

// A kind drawn as a round badge: its symbol in white over the kind's two colours.
class AssetKindBadge : public QWidget {
    Q_OBJECT

public:
    explicit AssetKindBadge(int side, QWidget* parent = nullptr);

    const QString& kind() const { return kind_; }
    // Any case: the badge lower-cases it.
    void setKind(const QString& kind);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString kind_;
};

} // namespace keldra
