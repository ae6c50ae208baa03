#pragma once

#include <QObject>

#include <functional>

namespace keldra {

// What a host that presents its own write control reads from an embedded plan step, and how it
// starts the step's writing. Setting a flag to the value it holds notifies nobody. Main thread only.
class MiniPlanControl : public QObject {
    Q_OBJECT

public:
    explicit MiniPlanControl(QObject* parent = nullptr);

    bool canWrite() const { return canWrite_; }
    void setCanWrite(bool canWrite);
    bool isWriting() const { return isWriting_; }
    void setIsWriting(bool writing);
    // Starts the step's primary action; does nothing until a step takes the control.
    void write() const;
    void setWrite(std::function<void()> write);

signals:
    void changed();

private:
    bool canWrite_ = false;
    bool isWriting_ = false;
    std::function<void()> write_ = [] {};
};

} // namespace keldra
