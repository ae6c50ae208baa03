#include "codebase/views/CodebaseViews.h"

#include "codebase/CodebaseDesignController.h"
#include "codebase/views/CodebaseStepSection.h"
#include "codebase/views/OpenPanelPicker.h"

namespace keldra::CodebaseViews {

void install(CodebaseDesignController& controller, QWidget* window)
{
    controller.setPicker(std::make_unique<OpenPanelPicker>(window));
    CodebaseDesignCapability::ViewFactory factory;
    factory.stepSection = [&controller](CodebaseDesignCapability&, const CodebaseStepContext& context, QWidget* parent) {
        return static_cast<QWidget*>(new CodebaseStepSection(controller, context, parent));
    };
    controller.setViewFactory(std::move(factory));
}

} // namespace keldra::CodebaseViews
