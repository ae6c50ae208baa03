#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace keldra {

class SuccessPatternsViewModel;

// The success patterns of the account in front, shown according to the model's phase; a hidden
// phase shows nothing.
class SuccessPatternsSection : public QWidget {
    Q_OBJECT

public:
    using OpenThread = std::function<void(const QString& threadId)>;

    SuccessPatternsSection(SuccessPatternsViewModel& model, OpenThread onOpenThread, QWidget* parent = nullptr);

private:
    void render();

    QPointer<SuccessPatternsViewModel> model_;
    OpenThread onOpenThread_;
};

} // namespace keldra
