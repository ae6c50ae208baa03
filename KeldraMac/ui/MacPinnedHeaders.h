#pragma once

#include <QObject>
#include <QString>

#include <map>

namespace keldra {

// Where the home list's group headers are: for each group (by its section's raw value) the top of
// its header in the list's scroll coordinates (0 the visible top, negative above it), and the
// height of a header. The list writes it from its geometry; the pinned header reads it.
class MacPinnedHeaders : public QObject {
    Q_OBJECT

public:
    using Tops = std::map<QString, double>;

    explicit MacPinnedHeaders(QObject* parent = nullptr);

    const Tops& tops() const { return tops_; }
    // Tells observers only when the dictionary differs.
    void setTops(Tops tops);
    // Changes one entry in place, which always tells observers.
    void setTop(const QString& key, double top);
    double height() const { return height_; }
    // Tells observers only when the height differs.
    void setHeight(double height);

signals:
    void topsChanged();
    void heightChanged();

private:
    Tops tops_;
    double height_ = 0;
};

} // namespace keldra
