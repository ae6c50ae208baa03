#pragma once

#include "chat/ChatModel.h"
#include "ui/SectionFolds.h"

#include <QWidget>

#include <memory>

class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace keldra {

class AppState;
class AudioHardware;
class AudioRecorder;
class Defaults;
class ImportCoordinator;
class MacTemplateGroup;

// The landing page of the memories section, shown while no memory is open: record, write a text
// note or import files, pick the microphone and the chat model, or start a recording from a
// capture template. Files dropped anywhere on it are imported.
class MacMemoriesEmptyView : public QWidget {
    Q_OBJECT

public:
    // Without hardware the sound server's is used; without a coordinator nothing is imported.
    MacMemoriesEmptyView(Defaults& defaults, AppState& appState, ImportCoordinator* imports = nullptr,
                         AudioHardware* hardware = nullptr, QWidget* parent = nullptr);
    ~MacMemoriesEmptyView() override;

    QString selectedModelId() const;
    void setSelectedModelId(const QString& modelId);
    // The stored model, else "gpt-6-sol", else the catalogue's first; the stored id is not rewritten.
    ChatModel selectedModel() const;

    // Made on first use; it only lists the microphones and holds the choice.
    AudioRecorder& recorder();
    const SectionFolds& folds() const { return folds_; }
    // The menus as they stand now.
    void buildMicrophoneMenu(QMenu& menu);
    void buildModelMenu(QMenu& menu);
    QToolButton* microphoneButton() const { return microphone_; }
    QToolButton* modelButton() const { return model_; }

protected:
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makePickers();
    MacTemplateGroup* makeGroup(const QString& title, int first, int count);
    void synchroniseMicrophone();
    void pickMicrophone(int index);
    void importChosenFiles();
    void toggleFold(const QString& title);
    void refreshPickers();
    void restyle();

    Defaults& defaults_;
    AppState& appState_;
    ImportCoordinator* imports_;
    AudioHardware* hardware_;
    std::unique_ptr<AudioRecorder> recorder_;
    SectionFolds folds_;
    QPushButton* record_ = nullptr;
    QToolButton* microphone_ = nullptr;
    QToolButton* model_ = nullptr;
    std::vector<MacTemplateGroup*> groups_;
};

} // namespace keldra
