/*
 * Keeps two flags and a callback shared by a plan step and its host, and emits changed only for
 * flags.
 */
#include "tasks/MiniPlanControl.h"

namespace keldra {

MiniPlanControl::MiniPlanControl(QObject* parent)
    : QObject(parent)
{
}

void MiniPlanControl::setCanWrite(bool canWrite)
{
    if (canWrite_ == canWrite)
        return;
    canWrite_ = canWrite;
    emit changed();
}

void MiniPlanControl::setIsWriting(bool writing)
{
    if (isWriting_ == writing)
        return;
    isWriting_ = writing;
    emit changed();
}

void MiniPlanControl::write() const
{
    write_();
}

void MiniPlanControl::setWrite(std::function<void()> write)
{
    // Must be callable, since write invokes it unchecked.
    write_ = std::move(write);
}

} // namespace keldra
