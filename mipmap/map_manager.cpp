// Opening maps: read the file, decode it, build its pyramid once, and keep every map object
// until the process ends (the renderer never closes a map).
#include "mipmap/map_manager.h"

#include "mipmap/map_error.h"

#include <exception>
#include <new>
#include <utility>

namespace mipmap {

std::shared_ptr<const Pyramid> MapManagerImpl::load(const std::string &name, std::string &reason)
{
    MapFile file(name.c_str());
    if (!file.ok()) {
        reason = file.reason();
        return nullptr;
    }
    const auto cached = cache_.find(name);
    if (cached != cache_.end() && cached->second.identity == file.identity())
        return cached->second.pyramid;

    std::vector<std::uint8_t> bytes;
    if (!file.read_all(bytes)) {
        reason = file.reason();
        return nullptr;
    }
    Image image;
    if (!decode_map(name, bytes, image, reason))
        return nullptr;
    bytes = {};
    auto pyramid = std::make_shared<const Pyramid>(std::move(image));
    cache_[name] = {file.identity(), pyramid};
    return pyramid;
}

Map *MapManagerImpl::OpenMap(const char *name, float depth)
{
    if (!name || !*name) {
        set_map_error("(no name)", "no map file named");
        return nullptr;
    }
    std::string reason;
    try {
        const std::lock_guard lock(mutex_);
        auto pyramid = load(name, reason);
        if (pyramid) {
            maps_.push_back(std::make_unique<MapHandle>(std::move(pyramid), depth));
            return maps_.back().get();
        }
    } catch (const std::bad_alloc &) {
        reason = "out of memory";
    } catch (const std::exception &e) {
        reason = e.what();
    }
    set_map_error(name, reason);
    return nullptr;
}

std::size_t MapManagerImpl::cached_files() const
{
    const std::lock_guard lock(mutex_);
    return cache_.size();
}

} // namespace mipmap

MapManager *GetMapManager()
{
    // The one manager of the process: its maps live until the process ends.
    static mipmap::MapManagerImpl manager;
    return &manager;
}
