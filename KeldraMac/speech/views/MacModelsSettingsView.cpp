/*
 * Builds the Models settings pane and keeps it in step with two sources: the choices stored in
 * Defaults and the download state held by the whisper model manager. A pick is written to Defaults
 * first, and a deferred render then reads everything back through current(), so the controls are
 * drawn from stored values and not from the click. The last drawn state is kept in shown_: a
 * manager signal that leaves it equal redraws only the progress, while a difference rebuilds the
 * local model block. The cards must be built before the first render, which writes into widgets
 * they create.
 */
#include "speech/views/MacModelsSettingsView.h"

#include "core/Defaults.h"
#include "core/PlatformWords.h"
#include "speech/TranscriptionEngine.h"
#include "speech/WhisperModelManager.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/LayoutItems.h"
#include "ui/MacRadioRow.h"
#include "ui/MacSettingsCard.h"
#include "ui/MacSettingsPage.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/PlainButton.h"
#include "ui/RoundedFill.h"
#include "ui/Symbols.h"
#include "ui/SystemColors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldra {

namespace {

using Role = PaletteWidgets::Role;

// The provider text must equal ChatModel::provider exactly, because chatModelGroups() matches on
// it; a model whose provider is not in this table gets into no group and so never appears in the
// menu.
const struct {
    const char* title;
    const char* provider;
} chatModelMakers[] = {{"OpenAI", "openai"}, {"Anthropic", "anthropic"}, {"Google", "google"}};

const struct {
    const char* title;
    const char* subtitle;
    TranscriptionEngineType engine;
} engineChoices[] = {
    {"Keldra Cloud", "Server-based transcription", TranscriptionEngineType::cloud},
    {"Apple Speech (On-Device)", "Processed locally on your device", TranscriptionEngineType::appleSpeech},
    {"Local Whisper (On-Device)", "Metal-accelerated, fully on-device", TranscriptionEngineType::localWhisper},
};

QColor modelsGreen()
{
    return SystemColors::green().current();
}

QColor modelsOrange()
{
    return SystemColors::orange().current();
}

QColor modelsRed()
{
    return SystemColors::red().current();
}

// The fallback stands in when Defaults returns no value; it is not written back, so a setting
// nobody has picked keeps following the default.
QString storedModelsSetting(const char* key, const QString& fallback)
{
    return Defaults::shared().string(QString::fromLatin1(key)).value_or(fallback);
}

QString defaultLocalModelId()
{
    return WhisperModel::catalog().front().id;
}

// Callers must handle nullopt for a stored id without a catalogue entry: current() then leaves
// both model flags false and renderLocalBlock() shows no status row.
std::optional<WhisperModel> catalogueModel(const QString& id)
{
    for (const WhisperModel& model : WhisperModel::catalog())
        if (model.id == id)
            return model;
    return std::nullopt;
}

// A borderless pull-down: the label's row on a filled, outlined rounded rectangle; the menu opens
// under it.
PlainButton* modelsMenuButton(const QString& objectName, const QString& accessibleName, QMenu* menu, QWidget* parent)
{
    auto* button = new PlainButton(parent);
    button->setObjectName(objectName);
    button->setAccessibleName(accessibleName);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* fill = new RoundedFill(8, [] { return Palette::controlBackground(); });
    fill->setStroke([] { return Palette::border(); });
    auto* row = new QHBoxLayout(fill);
    row->setContentsMargins(12, 8, 12, 8);
    button->setContent(fill);
    // The button is the connection's sender and the menu its context, so the connection ends with
    // either one; the speech button is rebuilt while its menu lives on. The point (0, height) is
    // the button's lower left corner, turned into screen coordinates for popup(), which returns
    // without waiting for a choice.
    QObject::connect(button, &QAbstractButton::clicked, menu,
                     [button, menu] { menu->popup(button->mapToGlobal(QPoint(0, button->height()))); });
    return button;
}

// Replaces the label row of a menu button: the texts stacked 1 apart, a space, the chevron.
void setModelsMenuLabel(PlainButton& button, const std::vector<std::pair<QString, int>>& lines)
{
    QWidget* fill = button.content();
    if (auto* old = fill->findChild<QWidget*>(QStringLiteral("models-menu-label"), Qt::FindDirectChildrenOnly)) {
        // deleteLater() leaves the old row a child of the fill until the event loop runs. Without
        // its name a second call before then cannot find it again, and hidden it takes no room in
        // the layout.
        old->setObjectName(QString());
        old->hide();
        old->deleteLater();
    }
    auto* label = new QWidget(fill);
    label->setObjectName(QStringLiteral("models-menu-label"));
    auto* row = new QHBoxLayout(label);
    row->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    for (const auto& [text, size] : lines)
        texts->addWidget(PaletteWidgets::paragraph(QString(), text, Fonts::system(size),
                                                   size < 13 ? &Palette::secondaryText : &Palette::primaryText, label));
    row->addLayout(texts, 1);
    row->addWidget(PaletteWidgets::symbol(QStringLiteral("chevron.up.chevron.down"), 10, &Palette::secondaryText, label));
    fill->layout()->addWidget(label);
}

QLabel* modelsNote(const QString& text, QWidget* parent)
{
    return PaletteWidgets::paragraph(QString(), text, Fonts::system(12), &Palette::faintInk, parent);
}

} // namespace

std::vector<MacModelsSettingsView::ChatModelGroup> MacModelsSettingsView::chatModelGroups()
{
    std::vector<ChatModelGroup> groups;
    for (const auto& maker : chatModelMakers) {
        ChatModelGroup group{QString::fromLatin1(maker.title), {}};
        for (const ChatModel& model : ChatModel::selectable())
            if (model.provider == QLatin1String(maker.provider))
                group.models.push_back(model);
        // If the second maker has no selectable model, the result holds the first and third groups
        // with no empty section between them. The test comes before the move, which takes the
        // models out of group.
        if (!group.models.empty())
            groups.push_back(std::move(group));
    }
    return groups;
}

MacModelsSettingsView::MacModelsSettingsView(QWidget* parent)
    : MacModelsSettingsView(WhisperModelManager::shared(), parent)
{
}

// Keeps only a pointer to the manager, which must therefore outlive the pane. The menus belong to
// the pane, not to the buttons that open them, so they survive each rebuild of the local block.
MacModelsSettingsView::MacModelsSettingsView(WhisperModelManager& manager, QWidget* parent)
    : QWidget(parent)
    , manager_(&manager)
    , chatMenu_(new QMenu(this))
    , speechMenu_(new QMenu(this))
{
    setObjectName(QStringLiteral("settings-models"));
    chatMenu_->setObjectName(QStringLiteral("models-chat-menu"));
    speechMenu_->setObjectName(QStringLiteral("models-speech-menu"));
    progressTimer_.setSingleShot(true);
    progressTimer_.setInterval(progressIntervalMs);
    connect(&progressTimer_, &QTimer::timeout, this, &MacModelsSettingsView::drawProgress);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    // Building the cards sets chatButton_, engineRows_ and localSlot_, which render() relies on.
    column->addWidget(makeChatCard());
    column->addWidget(makeTranscriptionCard());
    column->addStretch();
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(new MacSettingsPage(QStringLiteral("Models"), body, this));

    connect(&manager, &WhisperModelManager::changed, this, &MacModelsSettingsView::managerChanged);
    connect(&Appearance::shared(), &Appearance::changed, this, [this] {
        // Menu icons and the download button's style sheet have their colours fixed when they are
        // built. Clearing shown_ makes the next render rebuild the local block even though no
        // setting changed.
        shown_.reset();
        scheduleRender();
    });
    render();
}

QWidget* MacModelsSettingsView::makeChatCard()
{
    auto* card = new MacSettingsCard(QStringLiteral("AI MODELS"));
    QVBoxLayout& content = card->content();
    content.setSpacing(8);
    QLabel* heading = PaletteWidgets::text(QString(), Fonts::named(QStringLiteral("Charter-Bold"), 14),
                                           &Palette::primaryText, card);
    heading->setText(QStringLiteral("Default Chat Model"));
    content.addWidget(heading);
    chatButton_ = modelsMenuButton(QStringLiteral("models-chat-button"), QStringLiteral("Default chat model"),
                                   chatMenu_, card);
    content.addWidget(chatButton_);
    content.addWidget(modelsNote(QStringLiteral("New chats start with this model. You can change it from any chat."), card));
    return card;
}

QWidget* MacModelsSettingsView::makeTranscriptionCard()
{
    auto* card = new MacSettingsCard(QStringLiteral("TRANSCRIPTION"));
    QVBoxLayout& content = card->content();
    content.setSpacing(8);
    for (const auto& choice : engineChoices) {
        const QString value = transcription_settings::rawValue(choice.engine);
        auto* row = new MacRadioRow(PlatformWords::local(QString::fromLatin1(choice.title)),
                                    PlatformWords::local(QString::fromLatin1(choice.subtitle)), false,
                                    [this, value] { choose(engineKey, value); }, card);
        row->setObjectName(QStringLiteral("models-engine-") + value);
        // render() compares this property with the stored engine; a stored value that matches none
        // leaves every row unselected.
        row->setProperty("engine", value);
        engineRows_.push_back(row);
        content.addWidget(row);
    }
    localSlot_ = new QVBoxLayout;
    localSlot_->setContentsMargins(0, 0, 0, 0);
    content.addLayout(localSlot_);
    content.addSpacing(4);
    content.addWidget(modelsNote(QStringLiteral("On-device keeps audio local. Cloud offers highest accuracy."), card));
    return card;
}

// Takes a fresh snapshot from Defaults and the manager. Comparing it with the last one decides
// between a progress redraw and a rebuild, which is why the progress itself is left out: with it,
// each step of a download would replace the block, Cancel link included.
MacModelsSettingsView::Shown MacModelsSettingsView::current() const
{
    Shown shown;
    shown.engine = storedModelsSetting(engineKey, transcription_settings::rawValue(TranscriptionEngineType::cloud));
    shown.chatModel = storedModelsSetting(chatModelKey, ChatModel::defaultId());
    shown.localModel = storedModelsSetting(WhisperModel::selectionKey, defaultLocalModelId());
    if (const std::optional<WhisperModel> model = catalogueModel(shown.localModel)) {
        shown.downloaded = manager_->isDownloaded(*model);
        shown.downloading = manager_->isDownloading(*model);
    }
    // Asked without a model, this is what disables the Download button when the chosen model is
    // not the one being fetched.
    shown.anyDownloading = manager_->isDownloading();
    shown.error = manager_->downloadError();
    return shown;
}

void MacModelsSettingsView::choose(const char* key, const QString& value)
{
    Defaults::shared().setString(QString::fromLatin1(key), value);
    scheduleRender();
}

void MacModelsSettingsView::managerChanged()
{
    // Progress alone redraws the bar and percentage at a bounded rate; anything else, the block.
    if (shown_ && current() == *shown_) {
        // A running timer is left alone: restarting it on each signal would push the redraw back
        // for as long as signals keep coming. With signals 10 ms apart, the first starts the 100
        // ms wait and those that follow within it share one redraw, which reads the progress at
        // that moment.
        if (!progressTimer_.isActive())
            progressTimer_.start();
        return;
    }
    scheduleRender();
}

void MacModelsSettingsView::scheduleRender()
{
    // Deferred: the click that changed the state may come from a control the render replaces.
    if (std::exchange(renderPending_, true))
        return;
    // Requests made before the event loop gets here share one render. With the pane as context,
    // the call is dropped if the pane is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before render(), so that a request made while rendering queues another pass
        // instead of being lost.
        renderPending_ = false;
        render();
    });
}

// The chat menu and the radio rows are refreshed on every pass, the local block only when the
// snapshot differs, so a render without a change keeps the progress widgets and the speech menu as
// they are.
void MacModelsSettingsView::render()
{
    const Shown shown = current();
    renderChatMenu(shown.chatModel);
    for (MacRadioRow* row : engineRows_)
        row->setSelected(row->property("engine").toString() == shown.engine);
    if (!shown_ || shown != *shown_) {
        renderLocalBlock(shown);
        shown_ = shown;
    }
    // Freshly built progress widgets are still blank, so they are filled here without waiting for
    // the next manager signal.
    drawProgress();
}

void MacModelsSettingsView::renderChatMenu(const QString& storedId)
{
    // An id the lookup does not know is shown as its raw text. The tick follows
    // ChatModel::currentId() instead, so label and tick come from separate answers about the same
    // stored id.
    const std::optional<ChatModel> named = ChatModel::lookup(storedId);
    setModelsMenuLabel(*chatButton_, {{named ? named->name : storedId, 13}});
    const QString chosen = ChatModel::currentId(storedId);
    // Drops the old actions along with their connections. This would happen inside an action's own
    // triggered signal if choose() rendered directly.
    chatMenu_->clear();
    for (const ChatModelGroup& group : chatModelGroups()) {
        chatMenu_->addSection(group.title);
        for (const ChatModel& model : group.models) {
            const bool current = model.id == chosen;
            const QString symbol = current ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle");
            QAction* item = chatMenu_->addAction(
                Symbols::icon(symbol, 13, current ? Palette::accent() : Palette::secondaryText()), model.name);
            item->setObjectName(model.id);
            item->setData(symbol);
            connect(item, &QAction::triggered, this, [this, id = model.id] { choose(chatModelKey, id); });
        }
    }
}

void MacModelsSettingsView::renderLocalBlock(const Shown& shown)
{
    // Block and menu are emptied before the engine is checked, so switching to another engine
    // leaves neither behind.
    discardWidget(localBlock_);
    speechMenu_->clear();
    if (shown.engine != transcription_settings::rawValue(TranscriptionEngineType::localWhisper))
        return;
    localBlock_ = new QWidget(this);
    localBlock_->setObjectName(QStringLiteral("models-local-block"));
    auto* block = new QVBoxLayout(localBlock_);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(8);
    block->addWidget(PaletteWidgets::divider(&Palette::separator, localBlock_));
    QLabel* caption = PaletteWidgets::text(QString(), Fonts::system(12, QFont::DemiBold), &Palette::primaryText,
                                           localBlock_);
    caption->setText(QStringLiteral("Model"));
    block->addWidget(caption);

    for (const WhisperModel& model : WhisperModel::catalog()) {
        const bool present = manager_->isDownloaded(model);
        QAction* item = present ? speechMenu_->addAction(Symbols::icon(QStringLiteral("checkmark.circle.fill"), 13,
                                                                       modelsGreen()),
                                                         model.displayName)
                                : speechMenu_->addAction(model.displayName);
        item->setObjectName(model.id);
        item->setData(present ? QStringLiteral("checkmark.circle.fill") : QString());
        connect(item, &QAction::triggered, this, [this, id = model.id] { choose(WhisperModel::selectionKey, id); });
    }
    PlainButton* speechButton = modelsMenuButton(QStringLiteral("models-speech-button"), QStringLiteral("Speech model"),
                                                 speechMenu_, localBlock_);
    // A stored id with no catalogue entry leaves the label with its chevron alone and no status
    // row, but the menu still offers the known models to pick from.
    const std::optional<WhisperModel> chosen = catalogueModel(shown.localModel);
    setModelsMenuLabel(*speechButton, chosen ? std::vector<std::pair<QString, int>>{{chosen->displayName, 13},
                                                                                    {chosen->subtitle, 11}}
                                             : std::vector<std::pair<QString, int>>{});
    block->addWidget(speechButton);
    if (chosen)
        block->addWidget(makeStatusRow(*chosen, shown, localBlock_));
    localSlot_->addWidget(localBlock_);
}

// The first state that applies wins: downloaded, downloading, failed, not downloaded. An error
// held by the manager is thus shown only when the chosen model is neither present nor on its way.
QWidget* MacModelsSettingsView::makeStatusRow(const WhisperModel& model, const Shown& shown, QWidget* parent)
{
    auto* status = new QWidget(parent);
    status->setObjectName(QStringLiteral("models-status"));
    auto* row = new QHBoxLayout(status);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(8);
    const auto addText = [&](const QString& text, const QFont& font, Role colour) {
        QLabel* label = PaletteWidgets::text(QStringLiteral("models-status-text"), font, colour, status);
        label->setText(text);
        row->addWidget(label);
        return label;
    };
    if (shown.downloaded) {
        row->addWidget(PaletteWidgets::symbol(QStringLiteral("checkmark.circle.fill"), 14, &modelsGreen, status));
        addText(QStringLiteral("Downloaded"), Fonts::system(12), &Palette::secondaryText);
        row->addStretch();
        QPushButton* remove = PaletteWidgets::link(QStringLiteral("models-delete"), QStringLiteral("Delete"), Fonts::system(12), &modelsRed, status);
        // Captures a copy of the model, because the reference leads to a local of
        // renderLocalBlock() that is gone by the time of a click. The render is requested here as
        // well, so the row updates without depending on a signal from the manager; a double
        // request folds into one.
        connect(remove, &QPushButton::clicked, this, [this, model] {
            manager_->deleteModel(model);
            scheduleRender();
        });
        row->addWidget(remove);
        return status;
    }
    if (shown.downloading) {
        auto* stack = new QVBoxLayout;
        stack->setSpacing(4);
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        QLabel* title = PaletteWidgets::text(QStringLiteral("models-status-text"), Fonts::system(12),
                                             &Palette::secondaryText, status);
        title->setText(QStringLiteral("Downloading…"));
        line->addWidget(title);
        line->addStretch();
        // Held in a QPointer like the bar, so both turn null when the block is destroyed and
        // drawProgress() then does nothing.
        percentage_ = PaletteWidgets::text(QStringLiteral("models-percentage"), Fonts::system(12, QFont::Medium),
                                           &Palette::primaryText, status);
        line->addWidget(percentage_);
        QPushButton* cancel = PaletteWidgets::link(QStringLiteral("models-cancel"), QStringLiteral("Cancel"), Fonts::system(12), &modelsRed, status);
        connect(cancel, &QPushButton::clicked, this, [this] { manager_->cancelDownload(); });
        line->addWidget(cancel);
        stack->addLayout(line);
        progressBar_ = new QProgressBar(status);
        progressBar_->setObjectName(QStringLiteral("models-progress"));
        progressBar_->setRange(0, 1000);
        progressBar_->setTextVisible(false);
        progressBar_->setFixedHeight(6);
        progressBar_->setAccessibleName(QStringLiteral("Download progress"));
        stack->addWidget(progressBar_);
        row->addLayout(stack, 1);
        return status;
    }
    const bool failed = shown.error.has_value();
    if (failed) {
        row->addWidget(PaletteWidgets::symbol(QStringLiteral("exclamationmark.triangle.fill"), 13, &modelsOrange, status));
        QLabel* error = PaletteWidgets::paragraph(QStringLiteral("models-error"), *shown.error, Fonts::system(11),
                                                  &modelsRed, status);
        error->setMaximumHeight(2 * error->fontMetrics().lineSpacing());
        row->addWidget(error, 1);
    } else {
        row->addWidget(PaletteWidgets::symbol(QStringLiteral("arrow.down.circle"), 14, &Palette::secondaryText, status));
        addText(QStringLiteral("Not downloaded"), Fonts::system(12), &Palette::secondaryText);
        row->addStretch();
    }
    auto* download = new QPushButton(failed ? QStringLiteral("Retry") : QStringLiteral("Download"), status);
    download->setObjectName(QStringLiteral("models-download"));
    download->setCursor(Qt::PointingHandCursor);
    download->setFont(Fonts::system(12, QFont::Medium));
    // A download of the chosen model itself has returned above, so here the flag can only mean a
    // different one.
    download->setEnabled(!shown.anyDownloading);
    download->setToolTip(shown.anyDownloading ? QStringLiteral("Another model is downloading")
                                              : QStringLiteral("Download this model"));
    download->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                                           " padding: 4px 8px } QPushButton:disabled { background: %2 }")
                                .arg(Palette::accent().name(), Palette::faintInk().name()));
    connect(download, &QPushButton::clicked, this, [this, model] { manager_->download(model); });
    row->addWidget(download);
    return status;
}

void MacModelsSettingsView::drawProgress()
{
    if (!progressBar_ || !percentage_)
        return;
    // A progress of 0.4567 puts the bar at 457 of 1000 and the text at 46%. The bar's share is
    // clamped to the range 0 to 1 before scaling.
    const double progress = manager_->downloadProgress();
    progressBar_->setValue(int(std::lround(std::clamp(progress, 0.0, 1.0) * 1000)));
    percentage_->setText(QString::asprintf("%.0f%%", progress * 100));
    ++progressRedraws_;
}

} // namespace keldra
