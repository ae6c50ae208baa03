#pragma once

#include <QLabel>

#include <utility>
#include <vector>

namespace keldra {

// Plain, wrapped text that shows at most a number of lines at its width, the last one ended with
// an ellipsis when more would follow. The whole text stays in fullText() and the tooltip, and is what
// a selectable label copies.
class LineLimitedLabel : public QLabel {
    Q_OBJECT

public:
    LineLimitedLabel(int lineLimit, QWidget* parent = nullptr);

    const QString& fullText() const { return fullText_; }
    void setFullText(const QString& text);

    // The text as it shows in `lines` lines of `width` in the font.
    static QString fitted(const QString& text, const QFont& font, int width, int lines);

    // Measured on the whole text, so that a layout asks the right height before the label has its
    // width.
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // A cut text does not stand for itself (a command would not run): copying any of it gives the
    // whole text.
    bool isCut() const { return text() != fullText_; }
    bool copiesWhole(QKeyEvent* event) const;
    void fit();
    int textHeight(int innerWidth) const;

    int lineLimit_;
    QString fullText_;
    // A layout pass asks the height at a few widths many times over; each answer lays the text out,
    // so the last few are kept until the text or the font changes.
    mutable std::vector<std::pair<int, int>> heightsByWidth_;
};

} // namespace keldra
