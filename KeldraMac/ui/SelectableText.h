#pragma once

#include "ui/MarkdownText.h"
#include "ui/PaletteWidgets.h"

#include <QTextCursor>

#include <optional>

namespace keldra {

// Plain text to read and select (with the pointer or, once clicked, with the keys), wrapped at its
// width and as tall as its lines, with extra space between them. Nothing in it is taken for markup.
// Assistive technology reads it as static text named by the text.
class SelectableText : public MarkdownText {
    Q_OBJECT

public:
    SelectableText(const QString& objectName, const QString& text, const QFont& font, PaletteWidgets::Role ink,
                   qreal lineSpacing, QWidget* parent = nullptr);

    const QString& text() const { return inputs().content; }
    QColor ink() const { return ink_(); }

protected:
    void writeDocument(const MarkdownDocumentBuilder& builder, QTextDocument& document) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::optional<QTextCursor::MoveOperation> keyboardMove(const QKeyEvent& event) const;

    PaletteWidgets::Role ink_;
};

} // namespace keldra
