#pragma once

#include <QLabel>

namespace keldra {

// A plain text wrapped in lines that stand `spacing` points further apart than the font's: rich
// text only for that, with the words escaped so they stay plain. The text layout adds the distance
// under the last line too; the paragraph ends at that line. Read by its text.
class SpacedParagraph : public QLabel {
public:
    SpacedParagraph(const QString& text, int spacing, QWidget* parent = nullptr);

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int spacing_;
};

} // namespace keldra
