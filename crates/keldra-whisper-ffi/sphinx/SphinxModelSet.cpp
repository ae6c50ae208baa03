/*
 * Builds the set of model paths, starting from Debian's English files and letting a manifest
 * override them one by one. The text is passed in already read; nothing here checks that a path
 * exists.
 */
#include "SphinxModelSet.h"

#include <sstream>

namespace keldra::sphinx {

namespace {

std::string resolved(const std::string& path, const std::string& folder)
{
    return path.empty() || path.front() == '/' ? path : folder + '/' + path;
}

} // namespace

SphinxModelSet SphinxModelSet::debianEnglish()
{
    const std::string root = "/usr/share/pocketsphinx/model/en-us/";
    return {root + "en-us", root + "en-us.lm.bin", root + "cmudict-en-us.dict"};
}

SphinxModelSet SphinxModelSet::fromManifest(const std::string& manifestPath, const std::string& manifestText)
{
    const std::size_t slash = manifestPath.rfind('/');
    // A slash at position 0 leaves an empty folder, which still works: "/set.txt" with "hmm en"
    // gives "" + '/' + "en", so "/en".
    const std::string folder = slash == std::string::npos ? "." : manifestPath.substr(0, slash);
    SphinxModelSet set = debianEnglish();
    std::istringstream lines(manifestText);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string key;
        std::string value;
        // White space ends the value, so a path cannot contain spaces. If a key is repeated, the
        // later line wins.
        fields >> key >> value;
        if (value.empty()) {
            continue;
        }
        if (key == "hmm") {
            set.acousticModel = resolved(value, folder);
        } else if (key == "lm") {
            set.languageModel = resolved(value, folder);
        } else if (key == "dict") {
            set.dictionary = resolved(value, folder);
        }
    }
    return set;
}

} // namespace keldra::sphinx
