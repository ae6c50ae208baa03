#pragma once

#include <memory>
#include <string>

struct archive;

namespace keldra::devserver {

// A tar written into memory entry by entry with fixed times, so the same entries give the same
// bytes, and so the same digest.
class StandInTar {
public:
    enum class Filter { none, gzip, xz };

    explicit StandInTar(Filter filter = Filter::none);
    ~StandInTar();
    StandInTar(const StandInTar&) = delete;
    StandInTar& operator=(const StandInTar&) = delete;

    void addFile(const std::string& name, unsigned perm, const std::string& bytes);
    void addFolder(const std::string& name, unsigned perm);
    void addLink(const std::string& name, const std::string& target);
    // The archive's bytes; nothing is added after.
    std::string finish();

private:
    std::string bytes_;
    std::unique_ptr<archive, int (*)(archive*)> writer_;

    void add(const std::string& name, unsigned type, unsigned perm, const std::string& bytes, const char* link);
};

} // namespace keldra::devserver
