#pragma once

#include <string>

namespace keldra::sphinx {

// The files pocketsphinx decodes with: an acoustic model folder, a language model and a
// pronunciation dictionary.
struct SphinxModelSet {
    std::string acousticModel;
    std::string languageModel;
    std::string dictionary;

    // Debian's US English set (pocketsphinx-en-us).
    static SphinxModelSet debianEnglish();
    // A model file on the pocketsphinx build is a small text of "hmm", "lm" and "dict" lines, each
    // naming a path (relative ones are read from the file's folder); a missing line keeps the Debian
    // English file. Lines starting with "#" and unknown lines are ignored.
    static SphinxModelSet fromManifest(const std::string& manifestPath, const std::string& manifestText);
};

} // namespace keldra::sphinx
