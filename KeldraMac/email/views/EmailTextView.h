#pragma once

#include <QString>
#include <QTextBrowser>

#include <functional>

class QMenu;

namespace keldra {

// Read-only, selectable text of an email as tall as its content at its width (a fixed height
// that follows the width): it follows no link and loads no
// resource. A press on an anchor hands the anchor's text (never a URL: "keldra-email-link://17"
// would read as the host 0.0.0.17) to onAnchor; the context menu is asked of onMenu for the block
// under the pointer. Blocks with a quote depth get their quote bars.
class EmailTextView : public QTextBrowser {
    Q_OBJECT

public:
    explicit EmailTextView(QWidget* parent = nullptr);

    std::function<void(const QString& anchor)> onAnchor;
    // The menu of the block holding this position of the document; none for no menu.
    std::function<QMenu*(int position, QWidget* parent)> onMenu;

    QVariant loadResource(int type, const QUrl& name) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHeight();
    void paintQuoteBars();

    QString pressedAnchor_;
};

} // namespace keldra
