/*
 * The list shows one row per option, a further row for the user's own words, and a text field for
 * those words. The pick, the words and the choice to write them decide together which row is
 * marked and whether the field shows. User actions and setState both change these values first,
 * then make the rows anew and refresh the field. The owner's callbacks hear of the user's picks
 * and edits.
 */
#include "ui/ChoiceList.h"

#include "ui/AccessibilityHiding.h"
#include "ui/ButtonAccessible.h"
#include "ui/Fonts.h"
#include "ui/LayoutItems.h"
#include "ui/LineLimitedLabel.h"
#include "ui/Palette.h"
#include "ui/ProgressSpinner.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace keldra {

namespace {

// Plain text keeps markup in an option's words from being interpreted, and letting the mouse
// through leaves clicks on the label to the row under it.
QLabel* rowLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// A row leaves the arrow keys to the view under it: exclusive buttons would otherwise move the
// pick, and save it, on an arrow.
class ChoiceRow : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
            // An ignored key event goes on to the parent widget.
            event->ignore();
            return;
        default:
            QPushButton::keyPressEvent(event);
        }
    }
};

} // namespace

ChoiceList::ChoiceList(Texts texts, bool autofocus, std::function<void(const QString&)> onPick,
                       std::function<void(const QString&)> onOwnWords, QWidget* parent)
    : QWidget(parent)
    , texts_(std::move(texts))
    , autofocus_(autofocus)
    , onPick_(std::move(onPick))
    , onOwnWords_(std::move(onOwnWords))
    , rows_(new QVBoxLayout)
    , field_(new QPlainTextEdit(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    rows_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(rows_);
    field_->setObjectName(QStringLiteral("stance-text"));
    field_->setPlaceholderText(texts_.placeholder);
    field_->setAccessibleName(texts_.placeholder);
    field_->setFont(Fonts::system(13));
    field_->setTabChangesFocus(true);
    field_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(field_, &QPlainTextEdit::textChanged, this, [this] {
        fitField();
        const QString words = field_->toPlainText();
        // Text that setState puts in the field is already in ownWords_ by now, so it is not
        // reported back to the owner as an edit.
        if (words == ownWords_)
            return;
        ownWords_ = words;
        onOwnWords_(words);
    });
    column->addWidget(field_);
    fitField();
    rebuildRows();
}

// Without options the field is all there is, so it shows. With options a pick hides it, even if
// words were written before; without a pick it shows once the user chose it or when there are
// words.
bool ChoiceList::showsOwnWords() const
{
    return options_.empty() || (!picked_ && (ownWordsChosen_ || !ownWords_.isEmpty()));
}

void ChoiceList::setState(std::vector<ChoiceOption> options, bool isLoading, std::optional<QString> picked,
                          const QString& ownWords)
{
    // Compared before the members are overwritten below. Unchanged rows are kept, so a refresh
    // does not replace them under the user's pointer or focus.
    const bool rowsChanged = options != options_ || isLoading != isLoading_ || picked != picked_;
    options_ = std::move(options);
    isLoading_ = isLoading;
    picked_ = std::move(picked);
    if (ownWords != ownWords_) {
        // Set before the field's text, because setPlainText emits textChanged at once and its
        // handler compares against this member.
        ownWords_ = ownWords;
        field_->setPlainText(ownWords);
    }
    if (rowsChanged)
        rebuildRows();
    // Runs even when the rows stay, since new words alone can make the field appear or go.
    showField();
}

QPushButton* ChoiceList::row(const QString& title, const QString& summary, bool isSelected, const QString& name)
{
    auto* button = new ChoiceRow(rowsHolder_);
    button->setObjectName(name);
    button->setFlat(true);
    // Exclusive, so that the checked row moves with the pick; read as a button that says whether it
    // is selected.
    button->setCheckable(true);
    // Exclusiveness works among buttons with the same parent, so each row must be a direct child
    // of rowsHolder_.
    button->setAutoExclusive(true);
    button->setChecked(isSelected);
    // ButtonAccessible reads this property for the selected state.
    button->setProperty("selected", isSelected);
    ButtonAccessible::describe(*button);
    button->setAccessibleName(title);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; padding: 4px 0; }"));
    auto* line = new QHBoxLayout(button);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(8);
    auto* mark = new QLabel(button);
    mark->setObjectName(QStringLiteral("choice-mark"));
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    mark->setPixmap(Symbols::pixmap(isSelected ? QStringLiteral("record.circle.fill") : QStringLiteral("circle"), 13,
                                    isSelected ? Palette::accent() : Palette::tertiaryLabel(), mark->devicePixelRatioF()));
    // The mark draws the checked state that the row reads out itself.
    accessibility::setHidden(mark, true);
    line->addWidget(mark, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(rowLabel(title, Fonts::system(13, isSelected ? QFont::DemiBold : QFont::Normal), Palette::label(), button));
    if (!summary.isEmpty()) {
        const QFont small = Fonts::system(12);
        if (isSelected) {
            texts->addWidget(rowLabel(summary, small, Palette::secondaryLabel(), button));
        } else {
            // Two lines at the row's own width; the tooltip holds the rest.
            auto* cut = new LineLimitedLabel(2, button);
            cut->setObjectName(QStringLiteral("choice-summary"));
            cut->setFont(small);
            cut->setAttribute(Qt::WA_TransparentForMouseEvents);
            QPalette palette = cut->palette();
            palette.setColor(QPalette::WindowText, Palette::secondaryLabel());
            cut->setPalette(palette);
            cut->setFullText(summary);
            texts->addWidget(cut);
        }
        button->setToolTip(summary);
        button->setAccessibleDescription(summary);
    }
    line->addLayout(texts, 1);
    // A push button's own size hint comes from its text and icon, not from a layout inside it;
    // without this minimum the row could be squeezed below its labels.
    button->setMinimumHeight(line->sizeHint().height());
    return button;
}

void ChoiceList::rebuildRows()
{
    // Every pick makes the rows anew; a row with the focus hands it to the one in its place.
    std::optional<qsizetype> focusedRow;
    // The focus is looked up before the old rows are discarded. It is kept as an index among the
    // buttons: with three options the own-words row is index 3.
    if (rowsHolder_) {
        const QList<QPushButton*> rows = rowsHolder_->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly);
        for (qsizetype index = 0; index < rows.size(); ++index) {
            if (rows[index]->hasFocus())
                focusedRow = index;
        }
        discardWidget(rowsHolder_);
    }
    rowsHolder_ = new QWidget(this);
    auto* column = new QVBoxLayout(rowsHolder_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    if (isLoading_ && options_.empty()) {
        auto* loading = new QWidget(rowsHolder_);
        loading->setObjectName(QStringLiteral("stance-loading"));
        auto* line = new QHBoxLayout(loading);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        line->addWidget(new ProgressSpinner(Palette::secondaryLabel(), loading, 12));
        line->addWidget(rowLabel(texts_.loadingText, Fonts::system(13), Palette::secondaryLabel(), loading));
        line->addStretch();
        column->addWidget(loading);
    }
    for (const ChoiceOption& option : options_) {
        QPushButton* button = row(option.title, option.summary, picked_ == option.id, QStringLiteral("stance-option"));
        // Connected only after row() has set the checked state, so building a picked row does not
        // count as a pick. The option is captured by value, because setState may replace options_
        // while the row still exists.
        answerRow(button, [this, option] { pick(option); });
        column->addWidget(button);
    }
    // Without options there is nothing to choose between, and the field stands alone.
    if (!options_.empty()) {
        QPushButton* own = row(texts_.ownWordsTitle, QString(), showsOwnWords(), QStringLiteral("stance-own-words"));
        answerRow(own, [this] { chooseOwnWords(); });
        column->addWidget(own);
    }
    rows_->addWidget(rowsHolder_);
    const QList<QPushButton*> rows = rowsHolder_->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly);
    // If the list became shorter than the old index, the focus is not restored.
    if (focusedRow && *focusedRow < rows.size() && isVisible()) {
        // A child added to a visible parent stays hidden until it is shown, and a hidden row
        // cannot take the focus at once.
        rowsHolder_->show();
        // The focus follows the pick, as it does among radio buttons; a cleared pick leaves it in place.
        const auto selected = std::find_if(rows.begin(), rows.end(), [](const QPushButton* row) { return row->isChecked(); });
        (selected != rows.end() ? *selected : rows[*focusedRow])->setFocus(Qt::OtherFocusReason);
    }
}

// A row that becomes checked answers at once: so does a screen reader's toggle, which clicks
// nothing. The checked row's own click changes no state, so the click answers that one; a click
// that checked its row arrives after the rows were made again, and was answered already.
void ChoiceList::answerRow(QPushButton* button, std::function<void()> choose)
{
    connect(button, &QPushButton::toggled, this, [choose](bool checked) {
        if (checked)
            choose();
    });
    connect(button, &QPushButton::clicked, this, [this, button, choose] {
        // Clicking an unchecked row first emits toggled, which rebuilds the rows and replaces
        // rowsHolder_; the clicked that follows finds the old parent and stops here. Without this
        // test the second call would take the new pick straight back.
        if (button->parentWidget() == rowsHolder_)
            choose();
    });
}

void ChoiceList::showField()
{
    const bool shows = showsOwnWords();
    // Under the options the field lines up with their titles.
    field_->setStyleSheet(options_.empty() ? QString() : QStringLiteral("QPlainTextEdit { margin-left: 24px; }"));
    // isHidden tells the field's own flag, not whether its window is on screen. A field that
    // already shows is therefore not appearing, and later refreshes do not pull the focus to it.
    const bool appearing = shows && field_->isHidden();
    field_->setVisible(shows);
    if (appearing && autofocus_)
        field_->setFocus();
}

void ChoiceList::fitField()
{
    // An empty field is one line high, and from the sixth line on it scrolls. With a line spacing
    // of 16 and a margin of 4, three lines give 48 + 8 + 6 = 62.
    const int lines = std::clamp(field_->document()->lineCount(), 1, 5);
    field_->setFixedHeight(lines * field_->fontMetrics().lineSpacing() + 2 * int(field_->document()->documentMargin()) + 6);
}

void ChoiceList::pick(const ChoiceOption& option)
{
    // Choosing the option already picked clears the pick, which the owner hears as an empty
    // string.
    const std::optional<QString> next = picked_ == option.id ? std::nullopt : std::optional<QString>(option.id);
    picked_ = next;
    ownWordsChosen_ = false;
    rebuildRows();
    showField();
    // Called last, when the list is already in its new state: an owner that answers through
    // setState with the same pick causes no second rebuild.
    onPick_(next.value_or(QString()));
}

void ChoiceList::chooseOwnWords()
{
    ownWordsChosen_ = true;
    // Remembered before the reset, so that the owner hears of a cleared pick only if there was
    // one.
    const bool hadPick = picked_.has_value();
    picked_.reset();
    rebuildRows();
    showField();
    if (hadPick)
        onPick_(QString());
    // Comes after rebuildRows, which may have given the focus to a row. Unlike in showField, it
    // does not depend on autofocus_, since the user has just asked to write.
    field_->setFocus();
}

} // namespace keldra
