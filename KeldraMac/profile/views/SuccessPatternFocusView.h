#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QLabel;

namespace keldra {

class APIClient;
class SuccessPatternsViewModel;

// A sheet showing one success pattern, opened with its evidence, through a review model of its own:
// reviews made here reach the backend and no other model. When the pattern is no longer in the
// list, a line says so under the section.
class SuccessPatternFocusView : public QDialog {
    Q_OBJECT

public:
    using OpenThread = std::function<void(const QString& threadId)>;

    static inline const QString goneText = QStringLiteral("This pattern is no longer in your profile.");

    // Without a client nothing is requested and the section stays on its placeholder.
    SuccessPatternFocusView(QString patternId, std::shared_ptr<APIClient> client, OpenThread onOpenThread,
                            QWidget* parent = nullptr);

    SuccessPatternsViewModel& model() const { return *model_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void renderGone();

    QString patternId_;
    std::shared_ptr<APIClient> client_;
    SuccessPatternsViewModel* model_;
    QLabel* gone_;
    bool started_ = false;
};

} // namespace keldra
