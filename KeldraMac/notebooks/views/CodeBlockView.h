#pragma once

#include <QWidget>

#include <optional>

namespace keldra {

class BlockFoldHeader;
class SourceCodeBox;

// A fenced code block that is shown but not run: a header with its language, status and line
// count that unfolds the highlighted code. It starts folded.
class CodeBlockView : public QWidget {
    Q_OBJECT

public:
    CodeBlockView(QString language, QString code, std::optional<QString> status, QWidget* parent = nullptr);

    BlockFoldHeader* header() const { return header_; }
    SourceCodeBox* code() const { return code_; }

    // The language, or "code" without one, then the status after " · ".
    static QString title(const QString& language, const std::optional<QString>& status);
    // The pieces between line feeds, empty ones included, as "N lines".
    static QString lineCount(const QString& code);

private:
    QString language_;
    BlockFoldHeader* header_ = nullptr;
    SourceCodeBox* code_ = nullptr;
};

} // namespace keldra
