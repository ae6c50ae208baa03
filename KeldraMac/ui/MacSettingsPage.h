#pragma once

#include <QWidget>

class QLabel;

namespace keldra {

// The frame every settings page shares: the title bar, a divider, and the page's content in a
// vertical scroll area, in a column at most 520 wide that keeps to the leading edge.
class MacSettingsPage : public QWidget {
    Q_OBJECT

public:
    // The page takes ownership of the content; a page without content shows only its frame.
    explicit MacSettingsPage(QString title, QWidget* content = nullptr, QWidget* parent = nullptr);

    // Fills `pane` with a page titled `title` whose content is `card` above the free space.
    static MacSettingsPage* fillWithCard(QWidget& pane, QString title, QWidget* card);

    const QString& title() const { return title_; }
    QWidget* content() const { return content_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    QString title_;
    QWidget* content_;
    QLabel* titleLabel_;
};

} // namespace keldra
