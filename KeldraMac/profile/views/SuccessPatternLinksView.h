#pragma once

#include "api/models/APIAppliedPattern.h"

#include <QWidget>

#include <vector>

namespace keldra {

// The success patterns that shaped a suggested action, one line each: "Based on your Success
// Pattern · " and the pattern's explanation. Draws nothing for an empty list.
class SuccessPatternLinksView : public QWidget {
public:
    explicit SuccessPatternLinksView(std::vector<APIAppliedPattern> applied, QWidget* parent = nullptr);

    const std::vector<APIAppliedPattern>& applied() const { return applied_; }

private:
    std::vector<APIAppliedPattern> applied_;
};

} // namespace keldra
