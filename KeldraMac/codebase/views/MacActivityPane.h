#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class QStackedLayout;

namespace keldra {

class ShapeSyncManager;

// The settings window's Activity page: "Pipelines" (the workers view) and "Codex", one at a time.
// The Codex tab is made anew each time it is chosen.
class MacActivityPane : public QWidget {
    Q_OBJECT

public:
    enum class Tab { pipelines, codex };

    // `pipelines` makes the workers view; none leaves that tab empty.
    MacActivityPane(std::function<QWidget*(QWidget* parent)> pipelines, std::shared_ptr<ShapeSyncManager> sync,
                    QWidget* parent = nullptr);

    Tab tab() const { return tab_; }
    void setTab(Tab tab);

private:
    std::function<QWidget*(QWidget*)> pipelines_;
    std::shared_ptr<ShapeSyncManager> sync_;
    Tab tab_ = Tab::pipelines;
    QWidget* content_ = nullptr;
    QStackedLayout* stack_ = nullptr;
};

} // namespace keldra
