// The thumbnails made lately, so that a folder visited again shows at once.
// A thumbnail is kept under its file's path, size and modification time: a
// file written anew (a capture saved again under its name) no longer matches
// and is made again. The oldest used entries go first once the cache is full.
//
// One thread (the user-interface thread) uses it; it takes no locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "imaging/core/thumbnail_maker.h"

namespace imaging {

struct ThumbnailKey {
  std::string path;
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;

  bool operator==(const ThumbnailKey&) const = default;
  // The key of the file as it is now; nothing when it cannot be looked at.
  static std::optional<ThumbnailKey> Of(const std::string& path);
};

class ThumbnailCache {
 public:
  // About 100 KB a thumbnail: the default holds a few folders' worth.
  static constexpr std::size_t kDefaultCapacity = 128;

  explicit ThumbnailCache(std::size_t capacity = kDefaultCapacity) : capacity_(capacity) {}

  // The thumbnail kept for exactly this key; an entry of the path with
  // another size or time is dropped.
  std::optional<Thumbnail> Find(const ThumbnailKey& key);
  // Keeps a thumbnail (drawn or unreadable; "not drawn" is not kept),
  // replacing what the path had.
  void Store(const ThumbnailKey& key, const Thumbnail& thumbnail);
  // Drops what is kept for the path.
  void Forget(const std::string& path);
  std::size_t Size() const { return entries_.size(); }

 private:
  struct Entry {
    ThumbnailKey key;
    Thumbnail thumbnail;
  };
  using Entries = std::list<Entry>;

  std::size_t capacity_;
  Entries entries_;  // most recently used first
  std::unordered_map<std::string, Entries::iterator> by_path_;
};

}  // namespace imaging
