/*
 * Draws the launch screen for the data move and turns its buttons into calls on the gate. Each
 * state change throws away the middle part of the page and builds it again from the gate's state
 * and payload, while the logo and the stretches around it stay. The add helpers append to the
 * current content column, so they work only after rebuild() has made one. Buttons start a detached
 * run on the gate or open the folder panel; the screen changes when the gate next reports a state,
 * not when a button is pressed.
 */
#include "launch/views/StorageTransitionView.h"

#include "core/Detached.h"
#include "core/PlatformWords.h"
#include "launch/DirectLaunch.h"
#include "launch/DirectQuitCoordinator.h"
#include "ui/Fonts.h"
#include "ui/LaunchLogo.h"
#include "ui/ProgressSpinner.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <functional>
#include <optional>

namespace keldra {

namespace {

constexpr int pageSpacing = 24;
constexpr int pageMargin = 40;
constexpr int logoWidth = 140;
// Both the fixed width of the content and the width at which addWrapped() measures its labels; the
// two must agree or wrapped text gets the wrong height.
constexpr int contentWidth = 460;
constexpr QSize buttonSize(300, 44);
constexpr qreal buttonRadius = 16;

// About 52, 74, 64 out of 255. It fills the page and is also the text colour of the prominent
// button, whose label then looks cut out of the white.
QColor background()
{
    return QColor::fromRgbF(0.204f, 0.29f, 0.251f);
}

QColor white(double opacity)
{
    QColor color(Qt::white);
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

// QAbstractButton handles clicks, keys and the pressed state but draws nothing, so paintEvent()
// has to paint the whole button.
class ActionButton : public QAbstractButton {
public:
    ActionButton(const QString& title, bool prominent, QWidget* parent)
        : QAbstractButton(parent), prominent_(prominent)
    {
        setText(title);
        setAccessibleName(title);
        setFixedSize(buttonSize);
        setFont(Fonts::system(15, QFont::DemiBold));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), buttonRadius, buttonRadius);
        // A press dims the prominent button from 1 to 0.85 and brightens the other from 0.15 to
        // 0.25, so each moves visibly against the dark page.
        painter.fillPath(shape, prominent_ ? white(isDown() ? 0.85 : 1) : white(isDown() ? 0.25 : 0.15));
        painter.setPen(prominent_ ? background() : QColor(Qt::white));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    bool prominent_;
};

// The wording is adapted before the count goes in. A count of 1 gives "(1 file)" and 3 gives "(3
// files)".
QString conflictsBody(qsizetype count)
{
    return PlatformWords::local(QStringLiteral("Both the App Store version and this version have data on this Mac (%1 %2). "
                                               "Choose which to keep. The other is kept, not deleted."))
        .arg(count)
        .arg(count == 1 ? QStringLiteral("file") : QStringLiteral("files"));
}

} // namespace

StorageTransitionView::StorageTransitionView(DirectLaunch& launch, QWidget* parent)
    : QWidget(parent), launch_(launch)
{
    setObjectName(QStringLiteral("storage-transition"));
    page_ = new QVBoxLayout(this);
    page_->setContentsMargins(pageMargin, pageMargin, pageMargin, pageMargin);
    page_->setSpacing(pageSpacing);
    page_->addStretch(1);
    page_->addWidget(LaunchLogo::label(logoWidth, this), 0, Qt::AlignHCenter);
    // Has to run between the logo and the second stretch: the content then lands at index 2, after
    // the first stretch and the logo, and the two stretches keep the page centred vertically.
    rebuild();
    page_->addStretch(1);
    connect(&launch_, &DirectLaunch::stateChanged, this, &StorageTransitionView::rebuild);
}

QAbstractButton* StorageTransitionView::actionButton(const QString& title, bool prominent, QWidget* parent)
{
    return new ActionButton(title, prominent, parent);
}

// The content widget and labels paint no background of their own, so this colour shows behind
// them.
void StorageTransitionView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), background());
}

void StorageTransitionView::rebuild()
{
    // Later: a button of the old content may be the one whose click changed the state.
    if (content_) {
        // Deletion waits for the event loop, so the old content is hidden at once; otherwise both
        // would show and take up space together until then.
        content_->hide();
        content_->deleteLater();
    }
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("storage-transition.content"));
    content_->setFixedWidth(contentWidth);
    contentColumn_ = new QVBoxLayout(content_);
    contentColumn_->setContentsMargins(0, 0, 0, 0);
    contentColumn_->setSpacing(pageSpacing);
    // On a rebuild the old content is still in the layout here. The new one takes index 2 and
    // pushes the hidden one to 3, which leaves the layout when it is deleted.
    page_->insertWidget(2, content_, 0, Qt::AlignHCenter);

    // What the payload means depends on the state: in conflicts its size is the number of files,
    // and in failed its first entry is the reason.
    const QStringList& payload = launch_.statePayload();
    using State = DirectLaunch::State;
    switch (launch_.state()) {
    // Neither state needs words or a decision, so both show just the spinner.
    case State::preparing:
    case State::ready:
        addSpinner();
        break;
    case State::moving:
        addTitle(QStringLiteral("Moving your Keldra data"));
        addBody(PlatformWords::local(QStringLiteral("Keldra is bringing over your notes, recordings and settings from "
                                                    "the App Store version. Your originals stay where they are.")),
                15, 0.75, QStringLiteral("body"));
        addSpinner();
        break;
    case State::needsAccess:
        addTitle(QStringLiteral("Keldra needs your permission"));
        // The folders are the ones this program looks in and writes to here.
        addBody(PlatformWords::local(QStringLiteral("macOS didn't let Keldra read the App Store version's data. Choose "
                                                    "its folder (%1) to move it. Nothing is deleted from it."))
                    .arg(PlatformWords::folder(launch_.chooseFolderStart())),
                15, 0.75, QStringLiteral("body"));
        addButton(QStringLiteral("Choose Folder\u2026"), true, [this] { chooseFolder(); });
        // The answer passed to the gate is empty when the user has decided nothing, true to keep
        // this version's data and false to use the App Store version's. Starting without the old
        // data therefore sends the same true as "Keep This Version's Data" does in a conflict.
        addButton(QStringLiteral("Try Again"), false, [this] { runWith(std::nullopt); });
        addButton(QStringLiteral("Start Without It"), false, [this] { runWith(true); });
        addBody(PlatformWords::local(QStringLiteral("Starting without it leaves the App Store version's data untouched. "
                                                    "Recordings that were never uploaded stay only there.")),
                12, 0.5, QStringLiteral("footnote"));
        break;
    case State::conflicts:
        addTitle(PlatformWords::local(QStringLiteral("This Mac already has Keldra data")));
        addBody(conflictsBody(payload.size()), 15, 0.75, QStringLiteral("body"));
        addButton(PlatformWords::local(QStringLiteral("Use the App Store Version's Data")), true, [this] { runWith(false); });
        addButton(QStringLiteral("Keep This Version's Data"), false, [this] { runWith(true); });
        addBody(PlatformWords::local(QStringLiteral("Using the App Store version's data moves this version's files "
                                                    "into a folder named \u201creplaced\u201d inside %1."))
                    .arg(PlatformWords::folder(launch_.transitionFolder())),
                12, 0.5, QStringLiteral("footnote"));
        break;
    case State::failed:
        addTitle(QStringLiteral("Keldra couldn't move your data"));
        // value(0) gives an empty string for an empty payload, where at(0) would be out of range.
        // The reason is joined on outside local(), so only the fixed sentence is adapted.
        addBody(payload.value(0)
                    + PlatformWords::local(QStringLiteral(" Nothing was changed, and the App Store version's data is "
                                                          "untouched.")),
                15, 0.75, QStringLiteral("body"));
        addButton(QStringLiteral("Try Again"), true, [this] { runWith(std::nullopt); });
        addButton(QStringLiteral("Choose Folder\u2026"), false, [this] { chooseFolder(); });
        addButton(QStringLiteral("Quit Keldra"), false, [] { DirectQuitCoordinator::requestTermination(); });
        break;
    }
    // A child made while its parent is already on screen starts hidden, so a rebuild has to show
    // it.
    content_->show();
}

void StorageTransitionView::addTitle(const QString& text)
{
    auto* label = new QLabel(text, content_);
    label->setObjectName(QStringLiteral("storage-transition.title"));
    label->setTextFormat(Qt::PlainText);
    label->setFont(Fonts::named(QStringLiteral("Charter-Bold"), 24));
    label->setStyleSheet(QStringLiteral("color: white"));
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    // Comes last, because the height is measured from the label's text, font and word wrap as they
    // are at that moment.
    addWrapped(label);
}

void StorageTransitionView::addWrapped(QLabel* label)
{
    // The column is centred, so its layout asks no height for its width: each wrapped line is given room.
    label->setMinimumHeight(label->heightForWidth(contentWidth));
    contentColumn_->addWidget(label);
}

void StorageTransitionView::addBody(const QString& text, int pointSize, double opacity, const QString& name)
{
    auto* label = new QLabel(text, content_);
    label->setObjectName(QStringLiteral("storage-transition.") + name);
    label->setTextFormat(Qt::PlainText);
    // The size also picks the typeface: 15 is body text in Charter, and any other size, such as
    // the 12 of the footnotes, uses the system font.
    label->setFont(pointSize == 15 ? Fonts::named(QStringLiteral("Charter-Roman"), pointSize) : Fonts::system(pointSize));
    // The opacity travels in the colour's alpha, written first: 0.75 gives #bfffffff and 0.5 gives
    // #80ffffff.
    label->setStyleSheet(QStringLiteral("color: %1").arg(white(opacity).name(QColor::HexArgb)));
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    addWrapped(label);
}

void StorageTransitionView::addSpinner()
{
    auto* spinner = new ProgressSpinner(Qt::white, content_);
    spinner->setObjectName(QStringLiteral("storage-transition.spinner"));
    contentColumn_->addWidget(spinner, 0, Qt::AlignHCenter);
}

void StorageTransitionView::addButton(const QString& title, bool prominent, const std::function<void()>& action)
{
    QAbstractButton* button = actionButton(title, prominent, content_);
    // The view is the context object, so the connection ends with it and an action that captured
    // the view cannot run after it is gone.
    connect(button, &QAbstractButton::clicked, this, action);
    contentColumn_->addWidget(button, 0, Qt::AlignHCenter);
}

void StorageTransitionView::chooseFolder()
{
    QFileDialog panel(window(), QString(), launch_.chooseFolderStart());
    panel.setFileMode(QFileDialog::Directory);
    panel.setOption(QFileDialog::ShowDirsOnly);
    // Hidden folders are listed too, since on a Mac places such as the user's Library are hidden
    // by default.
    panel.setFilter(QDir::AllDirs | QDir::Hidden | QDir::NoDotAndDotDot);
    panel.setLabelText(QFileDialog::LookIn, launch_.chooseFolderMessage());
    panel.setWindowTitle(launch_.chooseFolderMessage());
    panel.setLabelText(QFileDialog::Accept, QStringLiteral("Move My Data"));
    // Cancelling starts no run and leaves the gate's state alone, so the same choices are still on
    // the screen.
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return;
    const QString chosen = panel.selectedFiles().constFirst();
    // The task captures the gate and its own copy of the path, not the view, so it needs nothing
    // from this screen once started.
    DirectLaunch* launch = &launch_;
    detach(launch, [launch, chosen](Bound) { return launch->runWithChosenFolder(chosen); },
           QStringLiteral("StorageTransition"));
}

// The gate outlives the screen: a run started here goes on when a state change replaces it.
void StorageTransitionView::runWith(std::optional<bool> keepCurrent)
{
    DirectLaunch* launch = &launch_;
    detach(launch, [launch, keepCurrent](Bound) { return launch->run(keepCurrent); }, QStringLiteral("StorageTransition"));
}

} // namespace keldra
