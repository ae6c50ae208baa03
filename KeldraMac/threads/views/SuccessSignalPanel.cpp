/*
 * Builds a small dialog for adding detail to a thumbs-up or thumbs-down. The constructor fills the
 * widgets from the state and picks a starting target; after that selection_ follows the picker and
 * the editor holds the text. The outcome leaves through callbacks: Save passes the chosen target
 * and the text to onSave, while closing goes through reject(), which calls onDismiss and passes no
 * text.
 */
#include "threads/views/SuccessSignalPanel.h"

#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace keldra {

namespace {

// Any direction other than down gets the wording and symbol of the positive case.
bool isDown(const SuccessSignalState& state)
{
    return state.direction == SuccessSignalDirection::down;
}

// The option the state aims at, else the first; empty without options.
QString initialSelection(const SuccessSignalState& state, const std::vector<SuccessSignalTarget>& options)
{
    const auto aimed = std::find_if(options.begin(), options.end(), [&](const SuccessSignalTarget& option) {
        return option.kind == state.targetKind && option.ref == state.targetRef;
    });
    if (aimed != options.end())
        return aimed->id();
    return options.empty() ? QString() : options.front().id();
}

} // namespace

// selection_ is computed from the members, since both arguments have been moved from by then.
// state_ and options_ therefore have to be declared before it.
SuccessSignalPanel::SuccessSignalPanel(SuccessSignalState state, std::vector<SuccessSignalTarget> options,
                                       OnSave onSave, std::function<void()> onDismiss, QWidget* parent)
    : QDialog(parent), state_(std::move(state)), options_(std::move(options)), onSave_(std::move(onSave)),
      onDismiss_(std::move(onDismiss)), selection_(initialSelection(state_, options_))
{
    setWindowModality(Qt::WindowModal);
    setMinimumSize(minimumWidth, minimumHeight);
    setWindowTitle(isDown(state_) ? QStringLiteral("Didn't go well") : QStringLiteral("Went well"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(makeHeader());
    auto* saved = Labels::plainText(QStringLiteral("signal-panel-saved"), Fonts::system(13), this);
    saved->setText(QStringLiteral("Saved. Add detail if you like."));
    // HexArgb keeps the colour's alpha, which plain name() would drop. The value is fixed when the
    // panel is built.
    saved->setStyleSheet(QStringLiteral("color: %1").arg(Palette::mutedInk().name(QColor::HexArgb)));
    column->addWidget(saved);

    // With one option there is nothing to choose: selection_ already holds its id, and save() uses
    // that. With none it is empty.
    if (options_.size() >= 2) {
        auto* about = new QHBoxLayout;
        auto* aboutLabel = Labels::plainText(QStringLiteral("signal-panel-about"), Fonts::system(13), this);
        aboutLabel->setText(QStringLiteral("About"));
        about->addWidget(aboutLabel);
        picker_ = new QComboBox(this);
        picker_->setObjectName(QStringLiteral("signal-panel-target"));
        for (const SuccessSignalTarget& option : options_)
            picker_->addItem(option.title, option.id());
        // The index is set before the signal is connected, so the preselection does not run the
        // handler. findData() matches the id stored with each item, not its title.
        picker_->setCurrentIndex(picker_->findData(selection_));
        connect(picker_, &QComboBox::currentIndexChanged, this,
                [this] { selection_ = picker_->currentData().toString(); });
        about->addWidget(picker_, 1);
        column->addLayout(about);
    }

    const QString placeholder = isDown(state_) ? QStringLiteral("What didn't go well?") : QStringLiteral("What went well?");
    detail_ = new QPlainTextEdit(this);
    detail_->setObjectName(QStringLiteral("signal-panel-detail"));
    detail_->setPlaceholderText(placeholder);
    detail_->setAccessibleName(placeholder);
    // Loaded before textChanged is connected, so the stored detail does not go through clipText().
    detail_->setPlainText(state_.detail.value_or(QString()));
    const int line = detail_->fontMetrics().lineSpacing();
    // The editor may take three to six lines: a line spacing of 16 gives 60 to 108. Longer text
    // scrolls.
    detail_->setMinimumHeight(3 * line + 12);
    detail_->setMaximumHeight(6 * line + 12);
    connect(detail_, &QPlainTextEdit::textChanged, this, &SuccessSignalPanel::clipText);
    column->addWidget(detail_);
    column->addStretch(1);

    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    auto* saveButton = new QPushButton(QStringLiteral("Save"), this);
    saveButton->setObjectName(QStringLiteral("signal-panel-save"));
    // Save is pressed, never a Return: the dialog would otherwise make it its default on showing.
    saveButton->setAutoDefault(false);
    saveButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 6px; "
                                             "padding: 4px 14px; }")
                                  .arg(Palette::headingInk().name()));
    connect(saveButton, &QPushButton::clicked, this, &SuccessSignalPanel::save);
    footer->addWidget(saveButton);
    column->addLayout(footer);
}

QWidget* SuccessSignalPanel::makeHeader()
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    const bool down = isDown(state_);
    auto* symbol = new QLabel(header);
    const QString symbolName = down ? QStringLiteral("hand.thumbsdown.fill") : QStringLiteral("hand.thumbsup.fill");
    symbol->setPixmap(Symbols::icon(symbolName, 15, Palette::headingInk()).pixmap(15, 15));
    auto* title = Labels::plainText(QStringLiteral("signal-panel-title"), Fonts::system(15, QFont::DemiBold), header);
    title->setText(down ? QStringLiteral("Didn't go well") : QStringLiteral("Went well"));
    title->setStyleSheet(QStringLiteral("color: %1").arg(Palette::headingInk().name()));
    auto* close = new QToolButton(header);
    close->setObjectName(QStringLiteral("signal-panel-close"));
    close->setAutoRaise(true);
    close->setFixedSize(28, 28);
    close->setIcon(Symbols::icon(QStringLiteral("xmark"), 13, Palette::mutedInk()));
    close->setAccessibleName(QStringLiteral("Close"));
    close->setToolTip(QStringLiteral("Keeps the thumb as it is"));
    close->setAccessibleDescription(QStringLiteral("Keeps the thumb as it is"));
    // Escape takes the same path, as QDialog also answers it with reject().
    connect(close, &QToolButton::clicked, this, &SuccessSignalPanel::reject);
    row->addWidget(symbol);
    row->addWidget(title);
    row->addStretch(1);
    row->addWidget(close);
    return header;
}

QString SuccessSignalPanel::text() const
{
    return detail_->toPlainText();
}

// An empty or unknown selection_ finds no option and is passed on as an empty optional. The text
// goes out even when it is empty. This method does not close the panel itself.
void SuccessSignalPanel::save()
{
    const auto chosen = std::find_if(options_.begin(), options_.end(),
                                     [this](const SuccessSignalTarget& option) { return option.id() == selection_; });
    std::optional<SuccessSignalTarget> target;
    if (chosen != options_.end())
        target = *chosen;
    if (onSave_)
        onSave_(std::move(target), text());
}

void SuccessSignalPanel::reject()
{
    // The callback runs while the dialog is still open, and the base call follows on the same
    // object, so the callback must not delete the panel directly.
    if (onDismiss_)
        onDismiss_();
    QDialog::reject();
}

// Typing or pasting past the limit keeps its first characters.
void SuccessSignalPanel::clipText()
{
    const QString typed = detail_->toPlainText();
    const QString clipped = SuccessSignalState::clippedDetail(typed);
    // Equal lengths mean nothing was cut. Without this return, setPlainText() would clear the undo
    // history and move the cursor on each keystroke.
    if (clipped.size() == typed.size())
        return;
    // setPlainText() emits textChanged, which would call this method again. It also puts the
    // cursor at the start, hence the move to the end.
    const QSignalBlocker blocker(detail_);
    detail_->setPlainText(clipped);
    detail_->moveCursor(QTextCursor::End);
}

} // namespace keldra
