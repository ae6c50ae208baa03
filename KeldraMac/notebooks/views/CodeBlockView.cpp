/*
 * Builds a foldable block around code that is only displayed. The code box is made first and
 * handed to BlockFoldHeader, whose content holder is then laid out under the header, so this
 * layout never takes the box directly. The two static helpers supply the texts of the header's
 * labels.
 */
#include "notebooks/views/CodeBlockView.h"

#include "notebooks/views/BlockFoldHeader.h"
#include "notebooks/views/SourceCodeBox.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/RevealClip.h"

#include <QVBoxLayout>

namespace keldra {

CodeBlockView::CodeBlockView(QString language, QString code, std::optional<QString> status, QWidget* parent)
    : QWidget(parent), language_(std::move(language))
{
    setObjectName(QStringLiteral("codeBlock"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    code_ = new SourceCodeBox(code, language_, 12, this);
    header_ = new BlockFoldHeader(QStringLiteral("chevron.left.forwardslash.chevron.right"), 11, code_, this);
    header_->addLabel(QStringLiteral("codeBlockTitle"), title(language_, status), Fonts::system(12, QFont::Medium),
                      Palette::secondaryLabel);
    header_->addLabel(QStringLiteral("codeBlockLines"), lineCount(code), Fonts::system(11), Palette::tertiaryLabel);
    const auto name = [this](bool expanded) {
        header_->setAccessibleName((expanded ? tr("Hide the ") : tr("Show the ")) + language_ + tr(" code"));
    };
    // Called once by hand because the signal only reports later changes; false matches the folded
    // start.
    name(false);
    connect(header_, &BlockFoldHeader::expandedChanged, this, name);
    layout->addWidget(header_);
    layout->addWidget(header_->contentHolder());
}

// For example, "swift" with the status "failed" gives "swift · failed".
QString CodeBlockView::title(const QString& language, const std::optional<QString>& status)
{
    const QString name = language.isEmpty() ? QStringLiteral("code") : language;
    return status ? name + QStringLiteral(" · ") + *status : name;
}

// A final line feed starts one more piece: "a\nb\n" has two line feeds and gives "3 lines".
QString CodeBlockView::lineCount(const QString& code)
{
    return QString::number(code.count(u'\n') + 1) + QObject::tr(" lines");
}

} // namespace keldra
