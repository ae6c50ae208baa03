#pragma once

#include <QLabel>

namespace keldra {

// The small orange capsule saying that what is shown may no longer match the code; the caller
// gives the words ("stale", "may be out of date").
class ValidityBadge : public QLabel {
public:
    explicit ValidityBadge(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace keldra
