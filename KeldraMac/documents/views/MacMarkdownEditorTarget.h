#pragma once

#include "documents/MacEditorCommandTarget.h"

#include <QPointer>

class QPlainTextEdit;
class QTextCursor;
class QTextEdit;

namespace keldra {

// A plain-text Markdown editor as a router's target: formats put Markdown marks around the
// selection or before its lines, and the editor's document serves undo and redo. Both Qt text
// views share the document model, so one target serves either.
class MacMarkdownEditorTarget final : public MacEditorCommandTarget {
    Q_OBJECT

public:
    explicit MacMarkdownEditorTarget(QPlainTextEdit& editor);
    explicit MacMarkdownEditorTarget(QTextEdit& editor);

    void apply(MarkdownFormat format) override;
    void resignFocus() override;
    bool replaceEditorText(const QString& markdown) override;

private:
    QTextCursor cursor() const;
    bool isReadOnly() const;
    void setCursor(const QTextCursor& cursor);
    void setReadOnly(bool readOnly);

    QPointer<QPlainTextEdit> plain_;
    QPointer<QTextEdit> rich_;
};

} // namespace keldra
