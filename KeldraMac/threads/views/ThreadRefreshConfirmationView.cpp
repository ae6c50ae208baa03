#include "threads/views/ThreadRefreshConfirmationView.h"

#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldra {

namespace {

QLabel* makeLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

ThreadRefreshConfirmationView::ThreadRefreshConfirmationView(std::optional<ThreadRefreshInfo> info, bool isRunning,
                                                             std::function<void()> onCancel,
                                                             std::function<void(ThreadRefreshChoice)> onContinue,
                                                             QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("thread-refresh-confirmation"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);

    auto* heading = new QVBoxLayout;
    heading->setSpacing(4);
    heading->addWidget(makeLabel(tr("Refresh Threads"), Fonts::named(QStringLiteral("Charter-Bold"), 20),
                                 Palette::primaryText(), this));
    heading->addWidget(makeLabel(
        tr("Choose what to refresh. Both run in the background, and you can keep using Keldra."),
        Fonts::system(13), Palette::mutedInk(), this));
    layout->addLayout(heading);

    auto* options = new QVBoxLayout;
    options->setSpacing(8);
    for (ThreadRefreshChoice choice : {ThreadRefreshChoice::latest, ThreadRefreshChoice::historical})
        options->addWidget(makeOption(choice));
    layout->addLayout(options);

    if (const QString text = notice(info, isRunning); !text.isEmpty()) {
        QLabel* label = makeLabel(text, Fonts::system(13), isRunning ? Palette::primaryText() : Palette::mutedInk(), this);
        label->setObjectName(isRunning ? QStringLiteral("thread-refresh-running") : QString());
        layout->addWidget(label);
    }

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("thread-refresh-cancel"));
    connect(cancel, &QPushButton::clicked, this, [onCancel = std::move(onCancel)] { onCancel(); });
    auto* proceed = new QPushButton(tr("Continue"), this);
    proceed->setObjectName(QStringLiteral("thread-refresh-continue"));
    proceed->setDefault(true);
    proceed->setEnabled(!isRunning);
    connect(proceed, &QPushButton::clicked, this,
            [this, onContinue = std::move(onContinue)] { onContinue(choice_); });
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    buttons->addWidget(proceed);
    layout->addLayout(buttons);
    applyChoice();
}

QAbstractButton* ThreadRefreshConfirmationView::makeOption(ThreadRefreshChoice choice)
{
    auto* button = new QPushButton(title(choice) + u'\n' + description(choice), this);
    button->setObjectName(QStringLiteral("thread-refresh-choice-") + thread_refresh_choice::toRaw(choice));
    button->setCheckable(true);
    button->setAutoExclusive(true);
    button->setStyleSheet(QStringLiteral("text-align: left; padding: 12px;"));
    connect(button, &QPushButton::clicked, this, [this, choice] { setChoice(choice); });
    options_.emplace_back(choice, button);
    return button;
}

void ThreadRefreshConfirmationView::setChoice(ThreadRefreshChoice choice)
{
    choice_ = choice;
    applyChoice();
}

void ThreadRefreshConfirmationView::applyChoice()
{
    for (const auto& [kind, button] : options_)
        button->setChecked(kind == choice_);
}

QString ThreadRefreshConfirmationView::title(ThreadRefreshChoice choice)
{
    return choice == ThreadRefreshChoice::latest ? tr("Get latest threads") : tr("Enhance historical threads");
}

QString ThreadRefreshConfirmationView::description(ThreadRefreshChoice choice)
{
    return choice == ThreadRefreshChoice::latest
               ? tr("Add what is new since the last refresh.")
               : tr("Re-read older history and correct existing Threads. Slower and costs more.");
}

QString ThreadRefreshConfirmationView::notice(const std::optional<ThreadRefreshInfo>& info, bool isRunning)
{
    const QString ending = tr(" already running. It will finish on its own; you can start another afterwards.");
    if (isRunning) {
        if (info && info->running)
            return u'\u201C' + title(*info->running) + u'\u201D' + tr(" is") + ending;
        return tr("A refresh is") + ending;
    }
    if (!info)
        return tr("Details are unavailable right now. You can still continue.");
    return {};
}

} // namespace keldra
