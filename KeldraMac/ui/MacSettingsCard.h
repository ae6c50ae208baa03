#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace keldra {

// A card of a settings page: its header exactly as given (callers pass capitals) above its
// content, on a filled rounded rectangle with a thin outline, the full width of the page.
class MacSettingsCard : public QWidget {
    Q_OBJECT

public:
    explicit MacSettingsCard(QString header, QWidget* parent = nullptr);

    const QString& header() const { return header_; }
    // The content column, aligned to the leading edge, 12 apart unless the caller changes it.
    QVBoxLayout& content() const { return *content_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString header_;
    QLabel* headerLabel_;
    QVBoxLayout* content_;
};

} // namespace keldra
