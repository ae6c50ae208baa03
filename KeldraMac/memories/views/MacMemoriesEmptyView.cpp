/*
 * Shows the page for starting a new memory: record, write a text note, import files, or record
 * from one of five templates. Recordings and notes go to AppState, files to the ImportCoordinator.
 * The chosen model lives in the defaults and the preferred microphone in the account, and the page
 * reads them back from there. Its AudioRecorder, created at first need, serves here to list and
 * select microphones. Picker changes end in refreshPickers(), and an appearance change runs
 * restyle().
 */
#include "memories/views/MacMemoriesEmptyView.h"

#include "api/models/MemoryType.h"
#include "app/AccountState.h"
#include "app/AppState.h"
#include "app/ContextPackDefinition.h"
#include "app/MacWindowDefaults.h"
#include "audio/AudioDevice.h"
#include "audio/AudioHardware.h"
#include "audio/AudioRecorder.h"
#include "chat/views/ChatModelMenu.h"
#include "imports/ImportCoordinator.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/MacNewItemHeader.h"
#include "ui/MacTemplateGroup.h"
#include "ui/MacTemplateRow.h"
#include "ui/NewItemPageFrame.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace keldra {

namespace {

// One template row. packId finds the pack that gives the label and symbol, and is part of the
// row's object name; type is what the recording starts with; tint is red, green and blue.
struct CaptureTemplate {
    const char* group;
    const char* packId;
    MemoryType type;
    const char* subtitle;
    std::array<int, 3> tint;
};

// Order matters: the constructor takes rows 0 to 2 for Meetings and 3 to 4 for Interviews by
// index. A row added or moved means new numbers in those makeGroup() calls.
const std::array<CaptureTemplate, 5> captureTemplates{{
    {"Meetings", "meeting-notes", MemoryType::meeting, "Decisions, discussion and who does what", {59, 125, 94}},
    {"Meetings", "1-1-notes", MemoryType::oneOnOne, "Updates, feedback and what each owes", {100, 116, 139}},
    {"Meetings", "standup", MemoryType::standup, "Done, next and blocked, by person", {13, 148, 136}},
    {"Interviews", "user-interview", MemoryType::userInterview, "Problems and workarounds, in their words",
        {91, 133, 121}},
    {"Interviews", "job-interview", MemoryType::jobInterview, "What was asked, learned and owed", {120, 113, 108}},
}};

// The landing page's column: at most 620 points wide, centred, padded 32 at the sides and 48 on top.

QList<QUrl> droppedLocalFiles(const QMimeData* data)
{
    // Null data or data without URLs gives an empty list, which the drag handlers take as nothing
    // to import. In a mixed drop only local files stay: two files and a web link give two entries.
    QList<QUrl> files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            files.push_back(url);
    }
    return files;
}

// A tool button that pops its menu up at once draws the menu's arrow over its text unless it
// makes room for it: the style adds that room only for a split button.
class LandingPickerButton : public QToolButton {
public:
    using QToolButton::QToolButton;

    QSize sizeHint() const override
    {
        QSize size = QToolButton::sizeHint();
        size.rwidth() += style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, this);
        return size;
    }
};

QToolButton* pickerButton(const QString& objectName, QWidget* parent)
{
    auto* button = new LandingPickerButton(parent);
    button->setObjectName(objectName);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setFont(Fonts::system(12));
    button->setIconSize(QSize(10, 10));
    button->setMenu(new QMenu(button));
    return button;
}

} // namespace

// imports and hardware may be null: importing then does nothing, and the recorder uses the
// system's hardware. The header and pickers must be built before restyle() and refreshPickers(),
// which use their buttons.
MacMemoriesEmptyView::MacMemoriesEmptyView(Defaults& defaults, AppState& appState, ImportCoordinator* imports,
                                           AudioHardware* hardware, QWidget* parent)
    : QWidget(parent)
    , defaults_(defaults)
    , appState_(appState)
    , imports_(imports)
    , hardware_(hardware)
{
    setObjectName(QStringLiteral("landing-import-drop-area"));
    setAcceptDrops(true);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("landing-content"));
    auto* column = new QVBoxLayout;
    column->setSpacing(24);
    column->addWidget(makeHeader());
    column->addWidget(makePickers(), 0, Qt::AlignHCenter);
    column->addWidget(makeGroup(QStringLiteral("Meetings"), 0, 3));
    column->addWidget(makeGroup(QStringLiteral("Interviews"), 3, 2));
    QLabel* hint = Labels::plainText(QStringLiteral("landing-drop-hint"), Fonts::system(11), content);
    hint->setText(tr("Drop recordings, notes or transcriptions anywhere on this page to import them."));
    hint->setAlignment(Qt::AlignHCenter);
    hint->setWordWrap(true);
    column->addWidget(hint);
    column->addStretch(1);
    // restyle() looks up the scroll area and the content by their object names; under another name
    // their backgrounds would no longer be switched off.
    NewItemPageFrame::install(*this, content, column, QStringLiteral("landing-scroll"));

    connect(&Appearance::shared(), &Appearance::changed, this, &MacMemoriesEmptyView::restyle);
    restyle();
    refreshPickers();
}

// Defined here because destroying recorder_ needs the complete AudioRecorder type.
MacMemoriesEmptyView::~MacMemoriesEmptyView() = default;

QWidget* MacMemoriesEmptyView::makeHeader()
{
    record_ = new QPushButton(tr("Record"));
    record_->setObjectName(QStringLiteral("quick-capture"));
    record_->setToolTip(tr("Record an ad hoc meeting or a voice memo"));
    connect(record_, &QPushButton::clicked, this, [this] { appState_.startRecording(std::nullopt); });

    textNote_ = new QPushButton(tr("Text Note"));
    textNote_->setObjectName(QStringLiteral("new-text-note"));
    textNote_->setToolTip(tr("Write it down. Keldra remembers it like a meeting."));
    // The click itself only makes an id and opens a tab under it; it stores no note.
    connect(textNote_, &QPushButton::clicked, this, [this] {
        const QString id = appState_.account().makeTrackingId();
        appState_.openTab(MacSection::memories, id, tr("Untitled note"), MacViewHint::default_);
    });

    import_ = new QPushButton(tr("Import") + QChar(0x2026));
    import_->setObjectName(QStringLiteral("landing-choose-files"));
    import_->setToolTip(tr("Import recordings, notes or transcriptions"));
    connect(import_, &QPushButton::clicked, this, &MacMemoriesEmptyView::importChosenFiles);

    for (QPushButton* button : {record_, textNote_, import_})
        button->setCursor(Qt::PointingHandCursor);
    return new MacNewItemHeader(QStringLiteral("timelapse"), tr("New Memory"),
        tr("Record a meeting or a voice memo, write a note, or import files. Keldra remembers each one."),
        {record_, textNote_, import_}, this);
}

QWidget* MacMemoriesEmptyView::makePickers()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(24);
    const auto picker = [&](const QString& title, QToolButton* button) {
        auto* pair = new QHBoxLayout;
        pair->setSpacing(6);
        QLabel* label = Labels::plainText(QString(), Fonts::system(12), row);
        label->setText(title);
        label->setProperty("landingPickerLabel", true);
        pair->addWidget(label);
        pair->addWidget(button);
        layout->addLayout(pair);
    };
    microphone_ = pickerButton(QStringLiteral("landing-microphone"), row);
    // buildMicrophoneMenu() only appends, so without clear() each opening would list the devices
    // once more.
    connect(microphone_->menu(), &QMenu::aboutToShow, this, [this] {
        microphone_->menu()->clear();
        buildMicrophoneMenu(*microphone_->menu());
    });
    model_ = pickerButton(QStringLiteral("landing-model"), row);
    connect(model_->menu(), &QMenu::aboutToShow, this, [this] {
        model_->menu()->clear();
        buildModelMenu(*model_->menu());
    });
    picker(tr("Microphone"), microphone_);
    picker(tr("Model"), model_);
    return row;
}

// Builds the rows from first to first + count - 1 of captureTemplates; the range is not checked
// and must lie inside the table. The title is also the key under which folds_ and groups_ know the
// group.
MacTemplateGroup* MacMemoriesEmptyView::makeGroup(const QString& title, int first, int count)
{
    std::vector<QWidget*> rows;
    for (int index = first; index < first + count; ++index) {
        const CaptureTemplate& shape = captureTemplates[static_cast<size_t>(index)];
        // A null pack makes the row fall back to a plain symbol and label; it still records with
        // its own type.
        const ContextPackDefinition* pack = ContextPackDefinition::byId(QString::fromLatin1(shape.packId));
        const QColor tint(shape.tint[0], shape.tint[1], shape.tint[2]);
        auto* row = new MacTemplateRow(pack ? pack->symbol : QStringLiteral("note.text"), Color(tint),
            pack ? pack->label : tr("Text note"), tr(shape.subtitle), QStringLiteral("mic.fill"),
            [this, type = shape.type] { appState_.startRecording(type); });
        row->setObjectName(QStringLiteral("landing-template-") + QString::fromLatin1(shape.packId));
        rows.push_back(row);
    }
    auto* group = new MacTemplateGroup(title, folds_.isOpen(title), [this, title] { toggleFold(title); }, rows, this);
    group->setObjectName(QStringLiteral("landing-group-") + title.toLower());
    groups_.emplace_back(title, group);
    return group;
}

// folds_ holds the state and the widget follows it, so the state is switched first and then read
// back for the group with this title.
void MacMemoriesEmptyView::toggleFold(const QString& title)
{
    folds_.toggle(title);
    for (const auto& [groupTitle, group] : groups_) {
        if (groupTitle == title)
            group->setOpen(folds_.isOpen(title));
    }
}

// No copy is kept here, so a choice written to the same defaults elsewhere is seen at the next
// read.
QString MacMemoriesEmptyView::selectedModelId() const
{
    return mac_window_defaults::selectedChatModel.read(defaults_);
}

// Stored first, since refreshPickers() reads the model back from the defaults; in the other order
// the button would show the old one.
void MacMemoriesEmptyView::setSelectedModelId(const QString& modelId)
{
    mac_window_defaults::selectedChatModel.write(defaults_, modelId);
    refreshPickers();
}

ChatModel MacMemoriesEmptyView::selectedModel() const
{
    return ChatModel::resolve(selectedModelId());
}

// Creates the recorder at the first call and keeps it. The constructor does not call this, so the
// page can be built without one.
AudioRecorder& MacMemoriesEmptyView::recorder()
{
    if (!recorder_)
        recorder_ = std::make_unique<AudioRecorder>(hardware_ ? *hardware_ : AudioHardware::system());
    return *recorder_;
}

void MacMemoriesEmptyView::buildMicrophoneMenu(QMenu& menu)
{
    AudioRecorder& devices = recorder();
    const std::optional<AudioDevice>& selected = devices.selectedDevice();
    for (int index = 0; index < static_cast<int>(devices.availableDevices().size()); ++index) {
        const AudioDevice& device = devices.availableDevices()[static_cast<size_t>(index)];
        QAction* item = menu.addAction(chat_model_menu::choiceIcon(selected && selected->id == device.id),
                                      Labels::menuText(device.name));
        item->setIconVisibleInMenu(true);
        // The action keeps the index, not the device. The list may have become shorter by the time
        // of the click, so pickMicrophone() checks the range again.
        connect(item, &QAction::triggered, this, [this, index] { pickMicrophone(index); });
    }
}

void MacMemoriesEmptyView::buildModelMenu(QMenu& menu)
{
    chat_model_menu::fill(menu, ChatModel::all(), selectedModel().id,
                          [this](const QString& id) { setSelectedModelId(id); });
}

// The preferred microphone is stored even when the recorder cannot take it.
void MacMemoriesEmptyView::pickMicrophone(int index)
{
    AudioRecorder& devices = recorder();
    if (index < 0 || index >= static_cast<int>(devices.availableDevices().size()))
        return;
    // A copy, so the device stays valid even if selecting it changes the list.
    const AudioDevice device = devices.availableDevices()[static_cast<size_t>(index)];
    // Stored before the selection, so a throw below does not lose it and synchroniseMicrophone()
    // can try again at the next showing.
    appState_.account().setPreferredRecordingDeviceUID(device.uid);
    try {
        devices.selectDevice(device);
    } catch (...) {
        // The previous selection stays.
    }
    // Shows what the recorder really has selected: after a failed switch the button keeps the old
    // name.
    refreshPickers();
}

// Brings the recorder in line with the account's preferred microphone. The list is refreshed
// first, so that a device plugged in meanwhile can be found. When the preferred one is absent, the
// preference is kept for a later showing.
void MacMemoriesEmptyView::synchroniseMicrophone()
{
    AudioRecorder& devices = recorder();
    devices.refreshAvailableDevices();
    if (const auto& preferred = appState_.account().preferredRecordingDeviceUID()) {
        const auto& listed = devices.availableDevices();
        const auto found = std::find_if(listed.begin(), listed.end(),
            [&preferred](const AudioDevice& device) { return device.uid == *preferred; });
        if (found != listed.end()) {
            try {
                devices.selectDevice(*found);
            } catch (...) {
                // The recorder keeps its own choice.
            }
        }
    }
    refreshPickers();
}

void MacMemoriesEmptyView::importChosenFiles()
{
    // Without a coordinator or an account key the file chooser does not open.
    if (!imports_ || !imports_->accountKey())
        return;
    if (imports_->ensureMainWindow)
        imports_->ensureMainWindow();
    const QList<QUrl> files = imports_->chooseFiles(std::nullopt);
    if (!files.isEmpty())
        imports_->importFiles(files, std::nullopt);
}

// Reads recorder_ directly instead of calling recorder(), so a refresh never creates one. Without
// a recorder, or without a selection in it, the button reads Default.
void MacMemoriesEmptyView::refreshPickers()
{
    const std::optional<AudioDevice> device = recorder_ ? recorder_->selectedDevice() : std::nullopt;
    microphone_->setText(device ? Labels::menuText(device->name) : tr("Default"));
    const ChatModel model = selectedModel();
    model_->setText(model.shortName);
    model_->setIcon(chat_model_menu::badge(model.provider));
}

void MacMemoriesEmptyView::restyle()
{
    // The page paints the background itself; the scroll viewport and the content stay unfilled so
    // that it shows through.
    setAutoFillBackground(true);
    QPalette page = palette();
    page.setColor(QPalette::Window, Palette::pageBackground());
    setPalette(page);
    if (auto* scroll = findChild<QScrollArea*>(QStringLiteral("landing-scroll")))
        scroll->viewport()->setAutoFillBackground(false);
    if (auto* content = findChild<QWidget*>(QStringLiteral("landing-content")))
        content->setAutoFillBackground(false);
    const QColor accent = Palette::accent();
    // The colour is drawn into the icon, so icons are made again at each appearance change.
    record_->setIcon(Symbols::icon(QStringLiteral("mic.fill"), 13, Qt::white));
    // The pressed shade divides the accent's brightness by 1.15: a value of 230 becomes 200.
    record_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                                          " padding: 5px 12px; font-weight: 600; }"
                                          "QPushButton:pressed { background: %2; }")
                               .arg(accent.name(), accent.darker(115).name()));
    textNote_->setIcon(Symbols::icon(QStringLiteral("square.and.pencil"), 13, Palette::label()));
    import_->setIcon(Symbols::icon(QStringLiteral("square.and.arrow.down"), 13, Palette::label()));
    for (QLabel* label : findChildren<QLabel*>()) {
        if (label->property("landingPickerLabel").toBool() || label->objectName() == QLatin1String("landing-drop-hint"))
            Labels::setTextColor(*label, Palette::mutedInk());
    }
    if (model_)
        model_->setIcon(chat_model_menu::badge(selectedModel().provider));
}

// Synchronises at every showing, as microphones can come and go while the page is hidden.
void MacMemoriesEmptyView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    synchroniseMicrophone();
}

// Qt sends no drop for a drag that was not accepted on entering, so drags without a local file end
// here.
void MacMemoriesEmptyView::dragEnterEvent(QDragEnterEvent* event)
{
    if (imports_ && !droppedLocalFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

// Takes the files from the drop's own data and accepts it only once they are handed over; other
// drops stay unaccepted.
void MacMemoriesEmptyView::dropEvent(QDropEvent* event)
{
    const QList<QUrl> files = droppedLocalFiles(event->mimeData());
    if (!imports_ || files.isEmpty())
        return;
    imports_->importFiles(files, std::nullopt);
    event->acceptProposedAction();
}

} // namespace keldra
