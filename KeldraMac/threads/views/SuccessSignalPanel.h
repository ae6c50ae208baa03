#pragma once

#include "threads/SuccessSignalState.h"
#include "threads/SuccessSignalTarget.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QPlainTextEdit;

namespace keldra {

// The sheet that opens after a thumb is given: what the signal is about and an optional detail.
// It holds only the choice and the text being typed, filled from the state each time it is made;
// Save hands both to onSave, closing hands nothing but onDismiss.
class SuccessSignalPanel : public QDialog {
    Q_OBJECT

public:
    using OnSave = std::function<void(std::optional<SuccessSignalTarget>, QString)>;

    static constexpr int minimumWidth = 420;
    static constexpr int minimumHeight = 300;

    SuccessSignalPanel(SuccessSignalState state, std::vector<SuccessSignalTarget> options, OnSave onSave,
                       std::function<void()> onDismiss, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {480, 340}; }

    // The id of the chosen option; empty without options.
    QString selection() const { return selection_; }
    QString text() const;

    void save();

protected:
    void reject() override;

private:
    QWidget* makeHeader();
    void clipText();

    SuccessSignalState state_;
    std::vector<SuccessSignalTarget> options_;
    OnSave onSave_;
    std::function<void()> onDismiss_;
    QString selection_;
    QComboBox* picker_ = nullptr;
    QPlainTextEdit* detail_ = nullptr;
};

} // namespace keldra
