// The map manager: opens map files, keeps one pyramid per file and hands out map objects.
#pragma once

#include "mipmap/map_file.h"
#include "mipmap/map_handle.h"
#include "mipmap/mipmap.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace mipmap {

class MapManagerImpl final : public MapManager {
public:
    MapManagerImpl() = default;
    ~MapManagerImpl() = default;

    /// Opens under the manager's lock. A name opened before reuses its pyramid while the file
    /// keeps its identity (device, inode, size, modification time); a changed file is read
    /// again, and maps opened before keep the pyramid they had.
    Map *OpenMap(const char *name, float depth) override;

    /// Number of files whose pyramid is kept for reuse.
    std::size_t cached_files() const;

private:
    std::shared_ptr<const Pyramid> load(const std::string &name, std::string &reason);

    struct CacheEntry {
        FileIdentity identity;
        std::shared_ptr<const Pyramid> pyramid;
    };
    mutable std::mutex mutex_;
    std::unordered_map<std::string, CacheEntry> cache_;
    std::vector<std::unique_ptr<MapHandle>> maps_;
};

} // namespace mipmap
