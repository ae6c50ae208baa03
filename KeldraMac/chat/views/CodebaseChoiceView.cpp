/*
 * Builds a fixed column of title, note, one clickable row per codebase and a Cancel button, all in
 * the constructor. The results leave through two callbacks kept as members; the click handlers
 * call them and do not hide or close the view themselves. An empty callback makes its click do
 * nothing.
 */
#include "chat/views/CodebaseChoiceView.h"

#include "chat/views/SkillViewParts.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/SystemColors.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace keldra {

namespace {

// A function rather than a stored colour, so that each call reads the colour current at that
// moment.
QColor choiceSecondaryText()
{
    return SystemColors::secondaryLabel().current();
}

} // namespace

CodebaseChoiceView::CodebaseChoiceView(std::vector<CodebaseChoice> choices,
                                       std::function<void(const CodebaseChoice&)> onChoose,
                                       std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent)
    , onChoose_(std::move(onChoose))
    , onCancel_(std::move(onCancel))
{
    setObjectName(QStringLiteral("codebase-choice"));
    setMinimumWidth(340);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    QLabel* title = Labels::plainText(QStringLiteral("codebase-choice-title"), Fonts::system(17, QFont::DemiBold), this);
    title->setText(tr("Which codebase should Codex read?"));
    layout->addWidget(title);
    QLabel* note = Labels::plainText(QStringLiteral("codebase-choice-note"), Fonts::system(12), this);
    note->setText(tr("This chat keeps your choice."));
    PaletteWidgets::followTextColour(*note, choiceSecondaryText);
    layout->addWidget(note);
    for (const CodebaseChoice& choice : choices) {
        auto* row = new skill_view_parts::PlainRowButton(this, &Palette::panelBackground, 8);
        // The id without braces gives each codebase's row its own object name, while the labels
        // inside share theirs between rows.
        row->setObjectName(QStringLiteral("codebase-choice-") + choice.id.toString(QUuid::WithoutBraces));
        // The row's visible text sits in child labels and the button is given none here, so the
        // name is set for accessibility.
        row->setAccessibleName(choice.name);
        auto* lines = new QVBoxLayout(row);
        lines->setContentsMargins(8, 8, 8, 8);
        lines->setSpacing(2);
        QLabel* name = skill_view_parts::rowLabel(QStringLiteral("codebase-choice-name"), Fonts::system(16), row);
        name->setText(choice.name);
        lines->addWidget(name);
        // Without a repository no second label is made, and the row is one line high instead of
        // keeping an empty line.
        if (choice.repository) {
            QLabel* repository =
                skill_view_parts::rowLabel(QStringLiteral("codebase-choice-repository"), Fonts::system(12), row);
            repository->setText(*choice.repository);
            PaletteWidgets::followTextColour(*repository, choiceSecondaryText);
            lines->addWidget(repository);
        }
        // The choice is captured by copy: the vector it comes from is a constructor parameter and
        // is gone before a click can arrive.
        connect(row, &QAbstractButton::clicked, this, [this, choice] {
            if (onChoose_)
                onChoose_(choice);
        });
        layout->addWidget(row);
    }
    auto* bottom = new QHBoxLayout;
    // The stretch takes the free width and pushes Cancel to the trailing edge.
    bottom->addStretch(1);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("codebase-choice-cancel"));
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (onCancel_)
            onCancel_();
    });
    bottom->addWidget(cancel);
    layout->addLayout(bottom);
}

void CodebaseChoiceView::keyPressEvent(QKeyEvent* event)
{
    // Keys the helper does not take go to the base class, which lets them travel on to the parent
    // widget.
    if (!skill_view_parts::cancelOnEscape(*event, onCancel_))
        QWidget::keyPressEvent(event);
}

void CodebaseChoiceView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::pageBackground());
}

} // namespace keldra
