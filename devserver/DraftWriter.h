#pragma once

#include <string>
#include <vector>

namespace keldra::devserver {

// What a draft is written from: the kind of document, its title and the task it serves.
struct DraftRequest {
    std::string kind;
    std::string title;
    std::string taskTitle; // empty when the draft has no task
};

// The stand-in's writer in place of a model: the same request always gives the same paragraphs,
// and requests that differ in kind or titles give different ones. The Markdown text is the
// paragraphs joined by blank lines.
std::vector<std::string> draftParagraphs(const DraftRequest& request);
std::string draftText(const DraftRequest& request);

} // namespace keldra::devserver
