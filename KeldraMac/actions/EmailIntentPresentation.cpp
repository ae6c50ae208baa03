/*
 * Builds the item's key from the model's ids; items without a model share the empty key and
 * compare equal.
 */
#include "actions/EmailIntentPresentation.h"

#include "actions/ActionSurfaceViewModel.h"

namespace keldra {

QString EmailIntentPresentation::id() const
{
    if (!model)
        return {};
    return model->taskId() + model->actionId().value_or(QString());
}

} // namespace keldra
