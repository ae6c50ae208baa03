#pragma once

#include <QRgb>
#include <QString>

namespace keldra {

// One formula as drawn: TeX, display or inline, the size of its em in pixels and its colour.
struct MathsKey {
    QString tex;
    bool display = false;
    qreal em = 0;
    QRgb color = 0;

    bool operator==(const MathsKey& other) const;
};

size_t qHash(const MathsKey& key, size_t seed = 0);

} // namespace keldra
