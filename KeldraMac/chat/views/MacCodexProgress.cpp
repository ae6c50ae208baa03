/*
 * Shows and refreshes a panel that follows the chat model's streaming state. The model's signals
 * lead to follow(), which alone decides visibility and runs the timer. While the panel shows,
 * ticks and changes of host, sessions or clock lead to redraw(), which reads everything afresh and
 * hands the lines to showLines() and from there to layOutFold(). The setters skip the redraw while
 * the panel is hidden, since showing it redraws anyway.
 */
#include "chat/views/MacCodexProgress.h"

#include "chat/ChatStreamController.h"
#include "chat/ChatViewModel.h"
#include "codebase/CodebaseDesignCapability.h"
#include "core/Clock.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/LayoutItems.h"
#include "ui/LineLimitedLabel.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/ProgressSpinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace keldra {

namespace {

constexpr int codexPadding = 12;
constexpr int codexSpacing = 4;
constexpr int codexHeaderSpacing = 8;
constexpr int codexLineIndent = 24;
constexpr int codexLineHeightLimit = 4;
constexpr qreal codexRadius = 8;
constexpr std::chrono::seconds codexTick{1};
// Lines written just before the answer's start still belong to it.
constexpr std::chrono::seconds codexLineLead{2};

const QString codexHideTitle = QStringLiteral("Hide");
const QString codexShowTitle = QStringLiteral("Show what Codex is doing");

} // namespace

bool MacCodexProgress::isCodexTool(const QString& toolName)
{
    static const QSet<QString> names{QStringLiteral("askCodex"), QStringLiteral("codingAgentHandoff")};
    return names.contains(toolName);
}

QString MacCodexProgress::elapsedText(Timestamp startedAt, Timestamp now)
{
    // The cast drops fractions of a second, and the clamp turns a start later than now into zero,
    // so a clock set back shows no negative time. With 125 seconds gone, 125 / 60 is 2 and 125 %
    // 60 is 5, which gives "2:05"; 3725 seconds give "62:05".
    const long long seconds = std::max<long long>(0, std::chrono::duration_cast<std::chrono::seconds>(now - startedAt).count());
    return QString::asprintf("%lld:%02lld", seconds / 60, seconds % 60);
}

MacCodexProgress::MacCodexProgress(ChatViewModel& chat, std::vector<QString> sessionIDs, QWidget* parent)
    : QWidget(parent)
    , chat_(chat)
    , sessionIDs_(std::move(sessionIDs))
    , clock_(&Clock::system())
{
    setObjectName(QStringLiteral("codex-progress"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(codexPadding, codexPadding, codexPadding, codexPadding);
    stack->setSpacing(codexSpacing);
    stack->setAlignment(Qt::AlignTop | Qt::AlignLeading);

    auto* header = new QHBoxLayout;
    header->setSpacing(codexHeaderSpacing);
    spinner_ = PaletteWidgets::spinner(&Palette::secondaryLabel, 12, this);
    label_ = PaletteWidgets::text(QStringLiteral("codex-progress-label"), Fonts::system(16), &Palette::label, this);
    elapsed_ = PaletteWidgets::equalDigits(QStringLiteral("codex-progress-elapsed"), Fonts::system(12), &Palette::tertiaryLabel, this);
    fold_ = new QPushButton(codexHideTitle, this);
    fold_->setObjectName(QStringLiteral("codex-progress-fold"));
    fold_->setFlat(true);
    fold_->setCursor(Qt::PointingHandCursor);
    fold_->setFont(Fonts::system(12));
    // A plain, borderless title in the secondary label colour.
    const auto restyleFold = [this] {
        fold_->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; background: transparent; color: %1; }")
                                 .arg(Palette::secondaryLabel().name(QColor::HexArgb)));
    };
    restyleFold();
    // The style sheet holds the colour as fixed text, so it has to be written again whenever the
    // appearance changes.
    connect(&Appearance::shared(), &Appearance::changed, fold_, restyleFold);
    connect(fold_, &QPushButton::clicked, this, &MacCodexProgress::toggle);
    header->addWidget(spinner_, 0, Qt::AlignVCenter);
    header->addWidget(label_, 0, Qt::AlignVCenter);
    header->addWidget(elapsed_, 0, Qt::AlignVCenter);
    header->addStretch(1);
    header->addWidget(fold_, 0, Qt::AlignVCenter);
    stack->addLayout(header);

    lineList_ = new QWidget(this);
    lineList_->setObjectName(QStringLiteral("codex-progress-lines"));
    lineLayout_ = new QVBoxLayout(lineList_);
    lineLayout_->setContentsMargins(codexLineIndent, 0, 0, 0);
    lineLayout_->setSpacing(codexSpacing);
    lineLayout_->setAlignment(Qt::AlignTop);
    stack->addWidget(lineList_);

    ticker_.setInterval(codexTick);
    // The tick only redraws; showing and hiding wait for the model's signals connected below.
    connect(&ticker_, &QTimer::timeout, this, &MacCodexProgress::redraw);
    // One slot serves all four because follow() rereads the whole state and does not care which
    // signal came. A change of progress alone leaves the visibility as it is and renews the label
    // ahead of the next tick. The list compiles only while the four signals share one signature.
    for (auto change : {&ChatViewModel::isStreamingChanged, &ChatViewModel::activeToolNameChanged,
             &ChatViewModel::activeProgressChanged, &ChatViewModel::streamStartedAtChanged})
        connect(&chat_, change, this, &MacCodexProgress::follow);
    // paintEvent() reads the palette itself, so a new appearance needs nothing but a repaint.
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    // Hidden until the chat's answer is one Codex works on.
    hide();
    // A chat that is already streaming when the panel is made may send no further signal for a
    // while, so its present state is read here.
    follow();
}

void MacCodexProgress::setCodebase(CodebaseDesignCapability* codebase)
{
    codebase_ = codebase;
    // Hosts are objects of their own; the guard tells when one is gone.
    codebaseHost_ = dynamic_cast<QObject*>(codebase);
    // Remembers whether a QObject stood behind the pointer at all. For a host of another kind the
    // guard is null from the start and says nothing about its lifetime.
    codebaseIsObject_ = codebaseHost_ != nullptr;
    if (showing_)
        redraw();
}

CodebaseDesignCapability* MacCodexProgress::codebase() const
{
    // A destroyed QObject host leaves the flag true and the guard null, so the answer is null and
    // redraw() shows no lines. A host of another kind is returned as it was set and must stay
    // alive until it is replaced.
    return codebaseIsObject_ && !codebaseHost_ ? nullptr : codebase_;
}

void MacCodexProgress::setSessionIDs(std::vector<QString> sessionIDs)
{
    if (sessionIDs == sessionIDs_)
        return;
    sessionIDs_ = std::move(sessionIDs);
    if (showing_)
        redraw();
}

void MacCodexProgress::setClock(const Clock& clock)
{
    clock_ = &clock;
    if (showing_)
        redraw();
}

void MacCodexProgress::follow()
{
    const std::optional<QString>& tool = chat_.activeToolName();
    // The tool is tested before it is dereferenced, and the start instant is required because
    // redraw() dereferences it. A Codex answer without a start yet stays hidden until a later
    // signal brings one.
    const bool show = chat_.isStreaming() && tool && isCodexTool(*tool) && chat_.streamStartedAt();
    // Only a change touches the timer: starting a running QTimer again restarts its interval, so
    // frequent progress signals would keep pushing the next tick back.
    if (show != showing_) {
        showing_ = show;
        setVisible(show);
        // The schedule starts when the panel does and runs only while it shows.
        if (show)
            ticker_.start();
        else
            ticker_.stop();
    }
    if (showing_)
        redraw();
}

void MacCodexProgress::redraw()
{
    // The method is public and may be called while hidden, when there may be no start instant to
    // read.
    if (!showing_)
        return;
    const Timestamp startedAt = *chat_.streamStartedAt();
    const Timestamp now = clock_->now();

    std::vector<CodexLogLine> lines;
    if (CodebaseDesignCapability* host = codebase())
        lines = host->codexLines(sessionIDs_, startedAt - codexLineLead);
    // Keeps the tail in its order: of 11 lines the first 3 go and the last 8 stay. Without the
    // size check, a shorter list would make the end of the erased range lie before its beginning.
    if (lines.size() > std::size_t(shownLineLimit))
        lines.erase(lines.begin(), lines.end() - shownLineLimit);

    std::optional<QString> label = codexStageLabel(chat_.activeProgress());
    // A stage label drawn from the progress wins; otherwise the text comes from the tool's name.
    label_->setText(label ? *label : toolStatusLabel(chat_.activeToolName().value_or(QString())));
    elapsed_->setText(elapsedText(startedAt, now));
    showLines(std::move(lines));
}

void MacCodexProgress::showLines(std::vector<CodexLogLine> lines)
{
    // Labels are rebuilt only when the lines differ, so a tick that brings nothing new leaves the
    // widgets in place.
    if (lines != lines_) {
        lines_ = std::move(lines);
        discardLayoutItems(*lineLayout_);
        for (const CodexLogLine& line : lines_) {
            auto* text = new LineLimitedLabel(codexLineHeightLimit, lineList_);
            text->setObjectName(QStringLiteral("codex-progress-line"));
            text->setFont(Fonts::system(12));
            PaletteWidgets::followTextColour(*text, &Palette::secondaryLabel);
            text->setFullText(line.text);
            lineLayout_->addWidget(text);
        }
    }
    // This runs even for unchanged lines: an empty first batch equals the empty lines_ and skips
    // the block above, yet the fold button still has to be hidden.
    layOutFold();
}

void MacCodexProgress::toggle()
{
    // No redraw is needed, because the labels are kept up to date while folded. The choice also
    // outlasts hiding and holds for the next answer.
    expanded_ = !expanded_;
    layOutFold();
}

void MacCodexProgress::layOutFold()
{
    // With no lines there is nothing to fold: neither the button nor the list shows.
    const bool hasLines = !lines_.empty();
    fold_->setVisible(hasLines);
    fold_->setText(expanded_ ? codexHideTitle : codexShowTitle);
    lineList_->setVisible(hasLines && expanded_);
}

void MacCodexProgress::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), codexRadius, codexRadius);
    painter.fillPath(shape, Palette::panelBackground());
}

} // namespace keldra
