#pragma once

#include <QWidget>

class QLabel;

namespace keldra {

class ActionNoticeLine;
class ActionSurfaceViewModel;

// The model's notice, then its error in red, each only while the model has it. Empty, it takes
// no room.
class ActionMessages : public QWidget {
    Q_OBJECT

public:
    explicit ActionMessages(ActionSurfaceViewModel& viewModel, QWidget* parent = nullptr);

    ActionNoticeLine* noticeLine() const { return notice_; }
    QLabel* errorLabel() const { return error_; }

private:
    void refresh();

    ActionSurfaceViewModel& viewModel_;
    ActionNoticeLine* notice_;
    QLabel* error_;
};

} // namespace keldra
