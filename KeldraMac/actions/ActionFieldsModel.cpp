/*
 * Holds the abstract model's destructor, defined out of line.
 */
#include "actions/ActionFieldsModel.h"

namespace keldra {

ActionFieldsModel::~ActionFieldsModel() = default;

} // namespace keldra
