/*
 * Runs Create New as two stacked widgets, the tiles and the task stage, of which one is visible at
 * a time. Whether stage_ holds a deliverable decides which is shown, which field has the focus and
 * how keys are read. Typing in the filter rebuilds the tiles; opening a document tile moves to the
 * task stage, and other tiles go to the controller at once. The task line is written to the
 * controller's draft first and rendered back from it, so the draft is the source and the field its
 * copy.
 */
#include "launcher/views/LauncherCreateView.h"

#include "app/AccountState.h"
#include "audio/AudioDevice.h"
#include "launcher/LauncherController.h"
#include "launcher/views/LauncherCreateGroupHeader.h"
#include "launcher/views/LauncherCreateTile.h"
#include "launcher/views/LauncherHighlight.h"
#include "launcher/views/LauncherMotion.h"
#include "launcher/views/LauncherRowStagger.h"
#include "recording/views/MacMicrophoneMenu.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/PlainButton.h"
#include "ui/Symbols.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace keldra {

namespace {

// Both key-cap buttons use this name for their title label; titleOf searches inside one button, so
// the two don't clash.
const QString keyTitleName = QStringLiteral("launcher-task-button-title");

// A key-cap row: the key's cap, then the title; the whole row takes the click and is read as the title.
PlainButton* keyCapButton(const QString& objectName, const QString& key, const QString& title, QWidget* parent)
{
    auto* button = new PlainButton(parent);
    button->setObjectName(objectName);
    button->setAccessibleName(title);
    auto* face = new QWidget(button);
    auto* row = new QHBoxLayout(face);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(launcher_parts::keyCap(key, Palette::mutedInk(), face), 0, Qt::AlignVCenter);
    QLabel* shown = Labels::plainText(keyTitleName, Fonts::system(13), face);
    shown->setText(title);
    row->addWidget(shown, 0, Qt::AlignVCenter);
    button->setContent(face);
    return button;
}

QLabel* titleOf(PlainButton& button)
{
    return button.findChild<QLabel*>(keyTitleName);
}

// The button must come from keyCapButton: the title found in it is used without a null check.
void emphasise(PlainButton& button, bool emphasised)
{
    QLabel* title = titleOf(button);
    title->setFont(Fonts::system(13, emphasised ? QFont::DemiBold : QFont::Normal));
    Labels::setTextColor(*title, emphasised ? Palette::deepInk() : Palette::mutedInk());
}

// Agrees with the trimming in planAction, so the plan button is enabled just when there is a line
// to plan.
bool isBlankLine(const QString& text)
{
    return text.trimmed().isEmpty();
}

} // namespace

// The members are built in the order the class declares them, which lets the later ones take
// tiles_, grid_ and task_ as parents. grid_ starts without a parent and is owned by the scroll
// area once setWidget takes it.
LauncherCreateView::LauncherCreateView(LauncherController& launcher, LauncherServices services, QWidget* parent)
    : LauncherModeView(parent)
    , launcher_(launcher)
    , services_(std::move(services))
    , tiles_(new QWidget(this))
    , tilesField_(launcher_parts::field(QStringLiteral("launcher-create-field"), QStringLiteral("Create new…"),
                                        QStringLiteral("Create New"), tiles_))
    , stagger_(new LauncherRowStagger(this))
    , list_(new QScrollArea(tiles_))
    , grid_(new QWidget)
    , sections_(new QVBoxLayout(grid_))
    , tileHighlight_(new LauncherHighlight(12, grid_))
    , noMatch_(launcher_parts::noMatchLine(tiles_))
    , task_(new QWidget(this))
    , back_(new PlainButton(task_))
    , taskField_(launcher_parts::field(QStringLiteral("launcher-task-field"), QStringLiteral("What needs doing?"), QString(), task_))
    , failure_(Labels::plainText(QStringLiteral("launcher-task-failure"), Fonts::system(12), task_))
    , plan_(keyCapButton(QStringLiteral("launcher-task-plan"), QStringLiteral("⏎"), QStringLiteral("Plan it"), task_))
    , blank_(keyCapButton(QStringLiteral("launcher-task-blank"), QStringLiteral("Ctrl+⏎"), QString(), task_))
{
    setObjectName(QStringLiteral("launcher-create"));
    setAccessibleName(QStringLiteral("Create New"));
    tiles_->setObjectName(QStringLiteral("launcher-create-tiles"));
    task_->setObjectName(QStringLiteral("launcher-create-task"));

    auto* tilesColumn = new QVBoxLayout(tiles_);
    tilesColumn->setContentsMargins(0, 0, 0, 0);
    tilesColumn->setSpacing(0);
    tilesColumn->addWidget(
        launcher_parts::headerRow(tiles_, modeButton(launcher_, LauncherMode::create, tiles_), tilesField_));
    tilesColumn->addWidget(launcher_parts::divider(tiles_));
    sections_->setContentsMargins(16, 16, 16, 16);
    sections_->setSpacing(16);
    list_->setObjectName(QStringLiteral("launcher-create-list"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setWidgetResizable(true);
    list_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    list_->viewport()->setAutoFillBackground(false);
    list_->setWidget(grid_);
    grid_->setAutoFillBackground(false);
    tilesColumn->addWidget(list_);
    tilesColumn->addWidget(noMatch_);

    back_->setObjectName(QStringLiteral("launcher-task-back"));
    back_->setToolTip(QStringLiteral("Back to Create New"));
    back_->setAccessibleName(QStringLiteral("Back to Create New"));
    // Creates the three labels of the chip, which renderTask fills; it has to come before
    // syncStage can show the task stage.
    back_->setContent(backFace());
    Labels::setTextColor(*failure_, Palette::red());
    failure_->setText(QStringLiteral("⚠ Couldn't start the plan. Your line is still here."));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(16);
    buttons->addWidget(plan_);
    buttons->addWidget(blank_);
    buttons->addStretch();
    QLabel* hint = Labels::plainText(QStringLiteral("launcher-task-hint"), Fonts::system(11), task_);
    hint->setText(QStringLiteral("More context goes in the plan."));
    Labels::setTextColor(*hint, Palette::faintInk());
    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 16, 16, 16);
    body->setSpacing(8);
    body->addWidget(failure_);
    body->addLayout(buttons);
    body->addWidget(hint);
    auto* taskColumn = new QVBoxLayout(task_);
    taskColumn->setContentsMargins(0, 0, 0, 0);
    taskColumn->setSpacing(0);
    taskColumn->addWidget(launcher_parts::headerRow(task_, back_, taskField_));
    taskColumn->addWidget(launcher_parts::divider(task_));
    taskColumn->addLayout(body);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tiles_);
    layout->addWidget(task_);

    // The old index may lie past the end of the new results, so each change of the filter selects
    // the first tile again.
    connect(tilesField_, &QLineEdit::textChanged, this, [this] {
        selectedIndex_ = 0;
        renderTiles();
    });
    // textEdited fires for the user's edits and not for setText, so the text that renderTask puts
    // in the field isn't written back as a draft.
    connect(taskField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!stage_)
            return;
        const QString line = singleLine(text);
        // Saved before renderTask, which would otherwise put the previous draft back over what was
        // just typed.
        launcher_.setTaskDraft(line, *stage_);
        if (line != text)
            taskField_->setText(line);
        renderTask();
    });
    connect(taskField_, &QLineEdit::returnPressed, this, &LauncherCreateView::submitPlan);
    connect(back_, &QAbstractButton::clicked, this, &LauncherCreateView::backToTiles);
    connect(plan_, &QAbstractButton::clicked, this, &LauncherCreateView::submitPlan);
    connect(blank_, &QAbstractButton::clicked, this, &LauncherCreateView::createBlank);
    connect(&launcher_, &LauncherController::presentationChanged, this, &LauncherCreateView::syncStage);
    // The tiles are ready before the stage is settled, and built_ is set last so that this first
    // showStage doesn't fade in.
    renderTiles();
    syncStage();
    built_ = true;
}

// Worked out afresh from the field's text on each call. An index into the result fits tileButtons_
// as long as the items come in the order note, voice, document, because renderTiles adds its tiles
// section by section.
std::vector<LauncherCreateItem> LauncherCreateView::filtered() const
{
    return launcher_create::filteredItems(LauncherCreateItem::all(), tilesField_->text());
}

QString LauncherCreateView::singleLine(const QString& text)
{
    QString line;
    line.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Covers line feed, vertical tab, form feed, carriage return, next line, and the Unicode
        // line and paragraph separators.
        const bool isBreak = (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
        if (!isBreak) {
            line.append(text[i]);
            continue;
        }
        line.append(u' ');
        // Skips the second half of a CR LF pair: "a\r\nb" gives "a b", while "a\n\nb" gives two
        // spaces.
        if (c == 0x0D && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
    }
    return line;
}

// Settles the stage once for each showing: on the task stage of a document whose plan failed,
// otherwise on the tiles.
void LauncherCreateView::syncStage()
{
    if (syncedPresentation_ == launcher_.presentationID())
        return;
    // Recorded before anything else changes, so a nested call for the same showing returns at
    // once.
    syncedPresentation_ = launcher_.presentationID();
    const std::optional<LauncherDeliverable> failure = launcher_.taskFailure();
    if (!failure) {
        failedType_.reset();
        showStage(std::nullopt);
        return;
    }
    // The failure is taken from the controller, so a later showing without a new one opens on the
    // tiles.
    launcher_.setTaskFailure(std::nullopt);
    // Set before showStage, because renderTask compares it with the stage to decide whether the
    // failure line shows.
    failedType_ = failure;
    showStage(failure);
}

// Does its work even when the stage stays the same, so the task is rendered again and the field
// gets the focus back; the fade alone needs a real change.
void LauncherCreateView::showStage(std::optional<LauncherDeliverable> stage)
{
    const bool changed = stage != stage_;
    // Comes first: renderTask reads stage_ without a check, and focusField picks the field by it.
    stage_ = stage;
    tiles_->setVisible(!stage_);
    task_->setVisible(stage_.has_value());
    if (stage_)
        renderTask();
    if (changed && built_)
        LauncherMotion::fadeIn(stage_ ? *task_ : *tiles_, LauncherMotion::chosen(LauncherMotion::switchSpring()));
    focusField();
    emit heightChanged();
}

// Builds one section: its header, then rows of five cells. Seven items give a full row and a
// second one with two tiles and three fillers. firstIndex is the place of the section's first item
// in the whole filtered list, so the stagger runs on from one section to the next.
QWidget* LauncherCreateView::section(LauncherCreateGroup group, const std::vector<LauncherCreateItem>& items, int firstIndex)
{
    auto* box = new QWidget(grid_);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new LauncherCreateGroupHeader(group, group == LauncherCreateGroup::voice ? microphoneMenu() : nullptr, box));
    auto* rows = new QVBoxLayout;
    rows->setSpacing(8);
    for (int start = 0; start < int(items.size()); start += tileColumns) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        for (int cell = 0; cell < tileColumns; ++cell) {
            const int i = start + cell;
            if (i >= int(items.size())) {
                // A short row's empty cells keep its tiles as wide as a full row's.
                auto* filler = new QWidget(box);
                filler->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
                row->addWidget(filler, 1);
                continue;
            }
            const LauncherCreateItem& item = items[size_t(i)];
            auto* tile = new LauncherCreateTile(item, box);
            // The item is captured by copy, since the vector it comes from is gone once
            // renderTiles returns.
            connect(tile, &QAbstractButton::clicked, this, [this, item] { open(item); });
            tileButtons_.push_back(tile);
            stagger_->enter(*tile, item.id, firstIndex + i);
            row->addWidget(tile, 1);
        }
        rows->addLayout(row);
    }
    column->addLayout(rows);
    return box;
}

// Gives null when the account or the audio service is missing, and the Voice header is then made
// without a menu.
QWidget* LauncherCreateView::microphoneMenu()
{
    if (!services_.account || !services_.audio)
        return nullptr;
    AccountState* account = services_.account;
    // The devices are read afresh each time the Voice section is made.
    auto* microphone = new MacMicrophoneMenu(
        AudioDevice::inputDevices(*services_.audio), account->preferredRecordingDeviceUID(),
        QStringLiteral("launcher-microphone"),
        [account](const AudioDevice& device) { account->setPreferredRecordingDeviceUID(device.uid); }, *services_.audio);
    // Quiet beside the section's title, in the secondary ink.
    microphone->setInk(&Palette::mutedInk);
    // The menu is the connection's context object, so the connection ends when the menu is
    // destroyed and can't reach a menu from an earlier render.
    connect(account, &AccountState::preferredRecordingDeviceUIDChanged, microphone, [this, microphone, account] {
        microphone->setValues(AudioDevice::inputDevices(*services_.audio), account->preferredRecordingDeviceUID());
    });
    return microphone;
}

// Rebuilds every section from the filter. An empty section is left out with its header, and the
// line for no match shows when nothing is left.
void LauncherCreateView::renderTiles()
{
    // These are plain pointers to tiles inside the sections, so they are dropped before the
    // sections are cleared.
    tileButtons_.clear();
    launcher_parts::clear(*sections_);
    const std::vector<LauncherCreateItem> items = filtered();
    for (LauncherCreateGroup group : {LauncherCreateGroup::note, LauncherCreateGroup::voice, LauncherCreateGroup::document}) {
        std::vector<LauncherCreateItem> ofGroup;
        // The section's first place in the filtered list. For a note, two voice items and a
        // document, the voice section starts at 1 and the document section at 3.
        int first = -1;
        for (int i = 0; i < int(items.size()); ++i) {
            if (items[size_t(i)].group != group)
                continue;
            if (first < 0)
                first = i;
            ofGroup.push_back(items[size_t(i)]);
        }
        if (ofGroup.empty())
            continue;
        QWidget* box = section(group, ofGroup, first);
        sections_->addWidget(box);
        // Shown now, not on the layout's next turn, so the grid's height counts it.
        box->show();
    }
    noMatch_->setText(QStringLiteral("Nothing called \"") + tilesField_->text() + QStringLiteral("\""));
    noMatch_->setVisible(items.empty());
    // No animation here: the tiles are new, so there is no earlier place among them to glide from.
    showSelection(nullptr);
    // A new number of tiles changes the grid's height; moving the selection does not.
    const bool resized = shownCount_ >= 0 && shownCount_ != int(items.size());
    // The count starts at -1, so the first render sets the height without a spring. Going from 8
    // tiles to 3 springs; going from 3 to another 3 doesn't.
    shownCount_ = int(items.size());
    // Content 300 high gets a list of 300; content 600 high is held at 440 and scrolls.
    LauncherMotion::resize(*list_, std::min(maximumListHeight, sections_->totalSizeHint().height()),
                           resized ? LauncherMotion::chosen(LauncherMotion::listSpring()) : nullptr,
                           [this] { emit heightChanged(); });
}

// Brings the tiles' selected flags, the highlight and the scroll position in line with
// selectedIndex_. With no tile at that index the highlight is given null and nothing is scrolled.
void LauncherCreateView::showSelection(const LauncherAnimation* animation)
{
    LauncherCreateTile* selected = nullptr;
    for (size_t i = 0; i < tileButtons_.size(); ++i) {
        tileButtons_[i]->setSelected(int(i) == selectedIndex_);
        if (int(i) == selectedIndex_)
            selected = tileButtons_[i];
    }
    tileHighlight_->follow(selected, animation);
    if (!selected)
        return;
    // Laid out now, so that the tile's place is known before the list scrolls it into view, as
    // little as that takes.
    grid_->resize(list_->viewport()->width(), std::max(list_->viewport()->height(), grid_->sizeHint().height()));
    sections_->activate();
    list_->ensureWidgetVisible(selected, 0, 0);
}

QWidget* LauncherCreateView::backFace()
{
    // The chevron, the deliverable's symbol and its name on a capsule of its tint.
    auto* face = new QFrame;
    face->setObjectName(QStringLiteral("launcher-task-back-face"));
    auto* row = new QHBoxLayout(face);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(4);
    backChevron_ = new QLabel(face);
    backChevron_->setFixedSize(10, 10);
    backSymbol_ = new QLabel(face);
    backSymbol_->setFixedSize(11, 11);
    backName_ = Labels::plainText(QStringLiteral("launcher-task-back-name"), Fonts::system(12, QFont::Medium), face);
    for (QLabel* part : {backChevron_, backSymbol_, backName_})
        row->addWidget(part, 0, Qt::AlignVCenter);
    return face;
}

// Repaints the chip for the deliverable on show; the labels made by backFace are reused, not
// replaced.
void LauncherCreateView::showBackChip(const LauncherDeliverable& deliverable)
{
    const QColor tint = launcher_deliverable::tint(deliverable);
    const qreal ratio = backChevron_->devicePixelRatioF();
    backChevron_->setPixmap(
        Symbols::pixmap(QStringLiteral("chevron.left"), QRectF(0, 0, 10, 10), Symbols::Weight::semibold, tint, ratio));
    backSymbol_->setPixmap(Symbols::pixmap(launcher_deliverable::symbol(deliverable), 11, tint, ratio));
    backName_->setText(launcher_deliverable::displayName(deliverable));
    Labels::setTextColor(*backName_, tint);
    QWidget* face = back_->content();
    // Sized after the name has changed, since the corner radius below comes from the face's
    // height.
    face->adjustSize();
    QColor wash = tint;
    wash.setAlphaF(0.1);
    // Half the height as radius makes the capsule: a face 24 high gets 12px. HexArgb keeps the
    // wash's alpha in the colour string, and the object name in the selector keeps the background
    // off the labels inside.
    face->setStyleSheet(QStringLiteral("QFrame#launcher-task-back-face { border: none; border-radius: %1px; background: %2; }")
                            .arg(QString::number(face->sizeHint().height() / 2), wash.name(QColor::HexArgb)));
}

// Must be called with a stage set. Brings the chip, field, failure line and buttons in line with
// the deliverable and its draft.
void LauncherCreateView::renderTask()
{
    const LauncherDeliverable deliverable = *stage_;
    const QString name = launcher_deliverable::displayName(deliverable);
    showBackChip(deliverable);
    taskField_->setAccessibleName(name + QStringLiteral(", What needs doing?"));
    const QString draft = launcher_.taskDraft(deliverable).value_or(QString());
    // setText moves the cursor to the end, so an unchanged field is left alone; otherwise typing
    // in the middle of the line would throw the cursor out of place.
    if (taskField_->text() != draft)
        taskField_->setText(draft);
    // An empty failedType_ equals no deliverable, so the line shows just for the document whose
    // plan failed.
    failure_->setVisible(failedType_ == deliverable);
    const bool blank = isBlankLine(draft);
    plan_->setEnabled(!blank);
    emphasise(*plan_, !blank);
    const QString blankTitle = QStringLiteral("Blank ") + name.toLower();
    titleOf(*blank_)->setText(blankTitle);
    blank_->setAccessibleName(blankTitle);
    emphasise(*blank_, false);
}

// A document tile doesn't create anything yet; it leads to the task stage. The item is taken by
// value, so it stays valid even if the tile whose click handler holds it is destroyed meanwhile.
void LauncherCreateView::open(LauncherCreateItem item)
{
    if (const auto* document = std::get_if<launcher_action::NewDocument>(&item.action)) {
        showStage(LauncherDeliverable{document->type});
        return;
    }
    launcher_.perform(item.action);
}

void LauncherCreateView::openSelected()
{
    const std::vector<LauncherCreateItem> items = filtered();
    // With no matches the index is still 0, and this check makes Return do nothing.
    if (selectedIndex_ >= 0 && selectedIndex_ < int(items.size()))
        open(items[size_t(selectedIndex_)]);
}

// Forgets the failure but leaves the draft with the controller, so opening the same document again
// brings the line back.
void LauncherCreateView::backToTiles()
{
    failedType_.reset();
    showStage(std::nullopt);
}

// None on the tiles or for a blank line. The trimming applies to the action alone; the draft keeps
// its spaces.
std::optional<LauncherAction> LauncherCreateView::planAction() const
{
    if (!stage_)
        return std::nullopt;
    const QString line = launcher_.taskDraft(*stage_).value_or(QString()).trimmed();
    if (line.isEmpty())
        return std::nullopt;
    return launcher_action::PlanTask{*stage_, line};
}

// Return in the field comes here even while the plan button is disabled, so planAction's answer is
// what stops a blank line.
void LauncherCreateView::submitPlan()
{
    const std::optional<LauncherAction> action = planAction();
    if (!action)
        return;
    failedType_.reset();
    launcher_.perform(*action);
}

// Goes straight to the controller. Passing the same action through open would just show the task
// stage again. Any typed line is left out of the action.
void LauncherCreateView::createBlank()
{
    if (stage_)
        launcher_.perform(launcher_action::NewDocument{stage_->type});
}

// Returns true when the key has been dealt with. On the task stage, Escape goes back to the tiles,
// and the arrows are not taken.
bool LauncherCreateView::handleKey(QKeyEvent& event)
{
    const bool ctrl = event.modifiers() & Qt::ControlModifier;
    if (stage_) {
        if ((event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) && ctrl) {
            createBlank();
            return true;
        }
        if (event.key() == Qt::Key_Escape) {
            backToTiles();
            return true;
        }
        // Tests the untrimmed draft, so Backspace on a line holding one space deletes that space,
        // and the next one goes back.
        if (event.key() == Qt::Key_Backspace && launcher_.taskDraft(*stage_).value_or(QString()).isEmpty()) {
            backToTiles();
            return true;
        }
        // Left to the field, whose returnPressed signal leads a plain Return to submitPlan.
        return false;
    }
    static const std::map<int, LauncherGridMove> moves{{Qt::Key_Left, LauncherGridMove::left},
                                                       {Qt::Key_Right, LauncherGridMove::right},
                                                       {Qt::Key_Up, LauncherGridMove::up},
                                                       {Qt::Key_Down, LauncherGridMove::down}};
    if (const auto move = moves.find(event.key()); move != moves.end()) {
        const std::vector<LauncherCreateItem> items = filtered();
        if (!items.empty()) {
            selectedIndex_ = launcher_create::gridTarget(move->second, selectedIndex_, items, tileColumns);
            showSelection(LauncherMotion::chosen(LauncherMotion::selectionSpring()));
        }
        // The arrow counts as handled even when the filter leaves no tiles to move among.
        return true;
    }
    return closeOrOpen(event, launcher_, [this] { openSelected(); });
}

void LauncherCreateView::focusField()
{
    field()->setFocus();
}

} // namespace keldra
