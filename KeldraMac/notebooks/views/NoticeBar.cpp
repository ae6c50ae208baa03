/*
 * Builds the bar that shows the editor's notice, with a Dismiss button and, if the notice names a
 * conflicting cell, two more to settle the conflict. The buttons act on the editor, and
 * NotebookStack replaces the header holding the bar when the notice changes.
 */
#include "notebooks/views/NoticeBar.h"

#include "core/Detached.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace keldra {

namespace {

// Handed to RoundedFill as a function, not as a finished colour, so the tint can be worked out
// again from the palette.
QColor noticeTint()
{
    QColor tint = Palette::orange();
    tint.setAlphaF(0.1f);
    return tint;
}

QPushButton* noticeButton(const QString& title, const QString& objectName, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setObjectName(objectName);
    button->setFont(Fonts::system(11));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

NoticeBar::NoticeBar(NotebookEditor::Notice notice, NotebookEditor& editor, std::vector<NotebookCellRow> cells,
                     QWidget* parent)
    : RoundedFill(8, noticeTint, parent), editor_(editor), cells_(std::move(cells))
{
    setObjectName(QStringLiteral("noticeBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    layout->addWidget(PaletteWidgets::symbol(QStringLiteral("exclamationmark.triangle"), 12, Palette::orange, this));
    QLabel* message = PaletteWidgets::text(QStringLiteral("noticeMessage"), Fonts::system(12), Palette::label, this);
    message->setText(notice.message);
    layout->addWidget(message);
    layout->addStretch(1);
    // Other notices carry no cell id and can only be dismissed.
    if (notice.conflictCellId)
        addConflictButtons(*layout, *notice.conflictCellId);
    QPushButton* dismiss = noticeButton(QStringLiteral("Dismiss"), QStringLiteral("dismissNotice"), this);
    dismiss->setFlat(true);
    connect(dismiss, &QPushButton::clicked, this, [this] { editor_.setNotice(std::nullopt); });
    layout->addWidget(dismiss);
}

void NoticeBar::addConflictButtons(QLayout& layout, const QString& cellId)
{
    QPushButton* discard = noticeButton(QStringLiteral("Discard my edit"), QStringLiteral("discardMyEdit"), this);
    // The id is captured by value, since the reference points into the constructor's notice, which
    // is gone by the time of a click.
    connect(discard, &QPushButton::clicked, this, [this, cellId] { editor_.discardEdit(cellId); });
    layout.addWidget(discard);
    QPushButton* save = noticeButton(QStringLiteral("Save mine over it"), QStringLiteral("saveMineOverIt"), this);
    connect(save, &QPushButton::clicked, this, [this, cellId] {
        // The editor outlives the bar, which may go as soon as the notice changes.
        NotebookEditor* editor = &editor_;
        // Copied out of the bar so that the task touches none of its members after it starts
        // waiting.
        std::vector<NotebookCellRow> cells = cells_;
        detach(editor, [editor, cellId, cells](Bound bound) -> QCoro::Task<void> {
            co_await bound(editor->saveMine(cellId, cells));
        }, QStringLiteral("NoticeBar"));
    });
    layout.addWidget(save);
}

} // namespace keldra
