#pragma once

#include <stdexcept>

namespace sandcell {

// A runtime record ("prepared.json", a manifest) that is not valid JSON of its form: a key is
// missing or a value has the wrong type.
class RuntimeRecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace sandcell
