#pragma once

#include "imports/ImportMenuChoice.h"
#include "launcher/views/LauncherModeMenu.h"

#include <vector>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace keldra {

class LauncherController;
class LauncherHighlight;
class LauncherRowStagger;
struct LauncherAnimation;

// One kind of file Import offers.
struct LauncherImportKind {
    ImportMenuChoice choice;
    QString title;
    QString subtitle;
    QString icon;
    QString idSuffix;

    static const std::vector<LauncherImportKind>& all();
    // The kinds whose "title subtitle", lower-cased, holds the trimmed, lower-cased query.
    static std::vector<LauncherImportKind> filtered(const QString& query);
};

// Import: a filter field over the kinds of file, and the one picked handed to the file choice.
class LauncherImportView : public LauncherModeView {
    Q_OBJECT

public:
    explicit LauncherImportView(LauncherController& launcher, QWidget* parent = nullptr);

    int selectedIndex() const { return selectedIndex_; }
    QLineEdit* field() const { return field_; }
    LauncherRowStagger& stagger() const { return *stagger_; }
    bool handleKey(QKeyEvent& event) override;
    void focusField() override;
    void openSelected();

private:
    void render();
    void showSelection(const LauncherAnimation* animation);

    LauncherController& launcher_;
    QLineEdit* field_;
    LauncherRowStagger* stagger_;
    QWidget* list_;
    QVBoxLayout* rows_;
    LauncherHighlight* highlight_;
    std::vector<QAbstractButton*> rowButtons_;
    QLabel* noMatch_;
    int selectedIndex_ = 0;
    int shownCount_ = -1;
};

// The one row shown while nobody is signed in: it brings the main window and its sign-in screen.
class LauncherSignInView : public LauncherModeView {
    Q_OBJECT

public:
    explicit LauncherSignInView(LauncherController& launcher, QWidget* parent = nullptr);

    bool handleKey(QKeyEvent& event) override;
    void focusField() override;
    void signIn();

private:
    LauncherController& launcher_;
};

} // namespace keldra
