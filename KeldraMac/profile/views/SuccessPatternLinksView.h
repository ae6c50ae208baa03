#pragma once

#include "api/models/APIAppliedPattern.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace keldra {

class APIClient;
class SuccessPatternFocusView;

// The success patterns that shaped a suggested action, one link each: "Based on your Success
// Pattern · " and the pattern's explanation. A link opens the pattern in a sheet; following a
// Thread from the sheet closes it first. Draws nothing for an empty list.
class SuccessPatternLinksView : public QWidget {
    Q_OBJECT

public:
    using OpenThread = std::function<void(const QString& threadId)>;

    SuccessPatternLinksView(std::vector<APIAppliedPattern> applied, std::shared_ptr<APIClient> client,
                            OpenThread onOpenThread, QWidget* parent = nullptr);

    const std::vector<APIAppliedPattern>& applied() const { return applied_; }
    // The sheet showing, if any.
    SuccessPatternFocusView* opened() const;

private:
    void open(const APIAppliedPattern& pattern);
    void render();

    std::vector<APIAppliedPattern> applied_;
    std::shared_ptr<APIClient> client_;
    OpenThread onOpenThread_;
    QPointer<SuccessPatternFocusView> opened_;
};

} // namespace keldra
