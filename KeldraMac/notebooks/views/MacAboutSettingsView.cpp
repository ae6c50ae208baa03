/*
 * Builds the About settings pane as one card of rows, and the sheet that shows the bundled fixture
 * document. The pane's constructor reads the version, the platform and the alpha flag once, and
 * adds the alpha rows when that flag is on. Those rows hold a toggle that writes its state
 * straight to Defaults and a button that opens the sheet. The pane keeps a pointer to the open
 * sheet until it finishes, so a second one cannot open beside it.
 */
#include "notebooks/views/MacAboutSettingsView.h"

#include "core/Defaults.h"
#include "core/PlatformWords.h"
#include "core/ServerEnvironment.h"
#include "notebooks/views/BlockDocumentView.h"
#include "ui/Fonts.h"
#include "ui/MacSettingsCard.h"
#include "ui/MacSettingsPage.h"
#include "ui/MacSettingsRow.h"
#include "ui/MacToggleRow.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringDecoder>
#include <QVBoxLayout>

// The fixture document is compiled into the features' static library: registered by hand.
static void registerBlockFixtureResources()
{
    // The initialiser of a static local runs on the first call alone, so repeated calls do not
    // register the resources again.
    static const bool registered = [] {
        // The macro declares a function of the global namespace, so this must stay outside keldra:
        // inside a namespace the name would not link.
        Q_INIT_RESOURCE(BlockFixtures);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace keldra {

namespace {

constexpr char aboutAlphaKey[] = "keldra_update_alpha";

// The card's items are set apart in the palette's divider colour.
QWidget* aboutDivider(QWidget* parent)
{
    return PaletteWidgets::divider(&Palette::faintHairline, parent);
}

// An item of the alpha part: its own padding, 16 at the sides and 12 above and below.
QHBoxLayout* paddedRow()
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(16, 12, 16, 12);
    return row;
}

} // namespace

BlockFixturesSheet::BlockFixturesSheet(QWidget* parent)
    : QDialog(parent)
    , document_(new BlockDocumentView(fixtureDocument(), {}, nullptr, this))
{
    setWindowTitle(QStringLiteral("Block fixtures"));
    setMinimumSize(760, 640);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 12, 12, 12);
    QLabel* title = PaletteWidgets::text(QStringLiteral("fixtures.title"), Fonts::system(13, QFont::DemiBold), &Palette::ink, this);
    title->setText(QStringLiteral("Block fixtures"));
    header->addWidget(title);
    header->addStretch();
    auto* done = new QPushButton(QStringLiteral("Done"), this);
    done->setObjectName(QStringLiteral("fixtures.done"));
    // Return presses this button, wherever the focus is among the sheet's plain controls.
    done->setDefault(true);
    done->setAutoDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    header->addWidget(done);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(header);
    column->addWidget(PaletteWidgets::divider(&Palette::separator, this));
    // The stretch gives the document the height that the header and divider leave.
    column->addWidget(document_, 1);
}

QString BlockFixturesSheet::fixtureDocument(const QString& path)
{
    // Must come before the file is opened: the default path lies in the resource system, where
    // nothing is found until the resources are registered.
    registerBlockFixtureResources();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        // A decoder object, because it remembers whether it met invalid bytes. QString::fromUtf8
        // would put replacement characters in their place without a word.
        QStringDecoder decoder(QStringDecoder::Utf8);
        QString text = decoder(bytes);
        if (!decoder.hasError())
            return text;
    }
    // Reached both when the file cannot be opened and when its bytes are not valid UTF-8. The note
    // is Markdown itself, so the sheet renders it like the real document.
    return QStringLiteral("# Block fixtures\n\nThe fixture document is missing from this build.");
}

MacAboutSettingsView::MacAboutSettingsView(QWidget* parent)
    : QWidget(parent)
{
    auto* card = new MacSettingsCard(QStringLiteral("ABOUT"));
    QVBoxLayout& items = card->content();
    items.setSpacing(0);
    items.addWidget(new MacSettingsRow(QStringLiteral("Version"), versionText(), card));
    items.addWidget(aboutDivider(card));
    items.addWidget(new MacSettingsRow(QStringLiteral("Platform"), PlatformWords::local(QStringLiteral("macOS")), card));
    // Read once, here: turning the flag on later shows the alpha rows when a new pane is built.
    if (Defaults::shared().boolValue(QString::fromLatin1(aboutAlphaKey)))
        addAlphaItems(items);

    MacSettingsPage::fillWithCard(*this, QStringLiteral("About"), card);
}

QString MacAboutSettingsView::versionText()
{
    return appShortVersion() + QStringLiteral(" (") + appBuildNumber() + u')';
}

void MacAboutSettingsView::addAlphaItems(QVBoxLayout& items)
{
    // The layout must already be installed on the card, as parentWidget() gives null for a layout
    // that belongs to no widget.
    QWidget* card = items.parentWidget();
    items.addWidget(aboutDivider(card));
    items.addWidget(new MacSettingsRow(QStringLiteral("Channel"), QStringLiteral("website (alpha)"), card));
    items.addWidget(aboutDivider(card));
    items.addWidget(new MacSettingsRow(QStringLiteral("Environment"), server_environment::label(server_environment::current()), card));

    items.addWidget(aboutDivider(card));
    auto* toggle = new MacToggleRow(QStringLiteral("Show every document as blocks"), QString(), card);
    toggle->setObjectName(QStringLiteral("about.blockPreview"));
    toggle->setTitleFont(Fonts::system(13));
    // Set before the signal is connected, so showing the stored value does not write it back.
    toggle->setOn(Defaults::shared().boolValue(QString::fromLatin1(blockPreviewKey)));
    connect(toggle, &MacToggleRow::toggled, this,
            [](bool on) { Defaults::shared().setBool(QString::fromLatin1(blockPreviewKey), on); });
    QHBoxLayout* toggleRow = paddedRow();
    toggleRow->addWidget(toggle);
    items.addLayout(toggleRow);

    items.addWidget(aboutDivider(card));
    QHBoxLayout* fixtures = paddedRow();
    QLabel* explanation = PaletteWidgets::text(QStringLiteral("about.fixturesNote"), Fonts::system(13), &Palette::ink, card);
    explanation->setText(QStringLiteral("Every block kind, to check the viewer in light and dark mode"));
    explanation->setWordWrap(true);
    fixtures->addWidget(explanation, 1);
    auto* show = new QPushButton(QStringLiteral("Show block fixtures"), card);
    show->setObjectName(QStringLiteral("about.showFixtures"));
    connect(show, &QPushButton::clicked, this, &MacAboutSettingsView::showBlockFixtures);
    fixtures->addWidget(show);
    items.addLayout(fixtures);
}

void MacAboutSettingsView::showBlockFixtures()
{
    // While a sheet is open a further call does nothing.
    if (sheet_)
        return;
    sheet_ = new BlockFixturesSheet(window());
    // The sheet deletes itself once closed, so sheet_ has to be cleared when it finishes.
    // Otherwise it would keep pointing at a deleted dialog and the check above would stop the
    // sheet from opening again. The finished signal comes for accept and reject alike.
    sheet_->setAttribute(Qt::WA_DeleteOnClose);
    sheet_->setWindowModality(Qt::WindowModal);
    connect(sheet_, &QDialog::finished, this, [this] { sheet_ = nullptr; });
    // Returns at once and leaves the event loop running; the result arrives through finished.
    sheet_->open();
}

} // namespace keldra
