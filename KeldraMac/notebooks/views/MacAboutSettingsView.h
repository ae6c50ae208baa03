#pragma once

#include <QDialog>
#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace keldra {

class BlockDocumentView;
class MacToggleRow;

// A document holding every block kind, rendered by the block viewer, to check it in light and dark.
class BlockFixturesSheet : public QDialog {
    Q_OBJECT

public:
    explicit BlockFixturesSheet(QWidget* parent = nullptr);

    // The bundled fixture document, or a short note when the file is missing or not UTF-8.
    static QString fixtureDocument(const QString& path = QStringLiteral(":/block-fixtures.md"));
    BlockDocumentView& document() const { return *document_; }

private:
    BlockDocumentView* document_;
};

// The "About" settings pane: the version and platform, and for alpha users the channel, the
// backend environment and two aids for the block viewer. The values are read when it is built.
class MacAboutSettingsView : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* blockPreviewKey = "macBlockPreviewAllTypes";

    explicit MacAboutSettingsView(QWidget* parent = nullptr);

    // "1.0.0 (1)" from the program's information keys.
    static QString versionText();
    BlockFixturesSheet* fixturesSheet() const { return sheet_; }
    void showBlockFixtures();

private:
    void addAlphaItems(QVBoxLayout& items);

    BlockFixturesSheet* sheet_ = nullptr;
};

} // namespace keldra
