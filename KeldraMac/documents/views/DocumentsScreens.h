#pragma once

namespace keldra {

class ScreenRegistry;

// Puts the documents' start screen (of the work and write sections) and a document's screen into the registry.
void registerDocumentsScreens(ScreenRegistry& registry);

} // namespace keldra
