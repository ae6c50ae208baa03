#include "notebooks/views/HighlightedCodeView.h"

#include "notebooks/views/HighlightedCode.h"
#include "ui/Appearance.h"
#include "ui/MarkdownStyle.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QScrollBar>
#include <QtMath>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

namespace keldra {

HighlightedCodeView::HighlightedCodeView(QString code, QString language, qreal pointSize, QWidget* parent)
    : RoundedPanel(Palette::sourceBackground, 1.0, parent), code_(std::move(code)), language_(std::move(language))
{
    setObjectName(QStringLiteral("highlightedCode"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    text_ = new QTextEdit(this);
    text_->setObjectName(QStringLiteral("highlightedCodeText"));
    text_->setReadOnly(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text_->setFrameShape(QFrame::NoFrame);
    text_->setLineWrapMode(QTextEdit::NoWrap);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    text_->setFont(monospacedFont(pointSize));
    text_->document()->setDocumentMargin(12);
    text_->viewport()->setAutoFillBackground(false);
    text_->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
    layout->addWidget(text_);
    PaletteWidgets::followTextColour(*text_, Palette::label);
    write();
    connect(&Appearance::shared(), &Appearance::changed, this, &HighlightedCodeView::write);
}

void HighlightedCodeView::write()
{
    QTextDocument& document = *text_->document();
    document.clear();
    QTextCursor cursor(&document);
    highlightedCode(code_, language_, Appearance::shared().isDark()).write(cursor);
    fitHeight();
}

void HighlightedCodeView::resizeEvent(QResizeEvent* event)
{
    RoundedPanel::resizeEvent(event);
    fitHeight();
}

void HighlightedCodeView::fitHeight()
{
    const QSizeF ideal = text_->document()->size();
    const bool scrolls = ideal.width() > text_->viewport()->width() && text_->viewport()->width() > 0;
    const int bar = scrolls ? text_->horizontalScrollBar()->sizeHint().height() : 0;
    setFixedHeight(qCeil(ideal.height()) + bar);
}

} // namespace keldra
