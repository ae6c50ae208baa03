#pragma once

#include "api/models/TaskActionType.h"
#include "ui/SectionFolds.h"

#include <QString>
#include <QWidget>

#include <utility>
#include <vector>

namespace keldra {

class AppState;
class MacTemplateGroup;

// The start page of documents, shown in the work and write sections while no document is open: a
// blank document, or one of the kinds by category, each drafted the way that kind is written.
class MacDocumentsEmptyView : public QWidget {
    Q_OBJECT

public:
    struct Category {
        QString title;
        std::vector<TaskActionType> types;
    };

    explicit MacDocumentsEmptyView(AppState& appState, QWidget* parent = nullptr);

    static const std::vector<Category>& categories();
    const SectionFolds& folds() const { return folds_; }

private:
    QWidget* makeHeader();
    MacTemplateGroup* makeGroup(const Category& category);
    void toggleFold(const QString& title);
    void restyle();

    AppState& appState_;
    SectionFolds folds_;
    std::vector<std::pair<QString, MacTemplateGroup*>> groups_;
};

} // namespace keldra
