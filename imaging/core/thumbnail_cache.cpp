/*
 * Keeps thumbnails in a list ordered by last use, with a map from path to list position, so that
 * finding, promoting and evicting need no walk through the list. Both containers change together
 * and hold one entry per path.
 */
#include "imaging/core/thumbnail_cache.h"

#include <sys/stat.h>

namespace imaging {

std::optional<ThumbnailKey> ThumbnailKey::Of(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    return std::nullopt;
  }
  ThumbnailKey key;
  key.path = path;
  key.size = static_cast<std::uint64_t>(info.st_size);
  key.modified_ns =
      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  return key;
}

std::optional<Thumbnail> ThumbnailCache::Find(const ThumbnailKey& key) {
  const auto it = by_path_.find(key.path);
  if (it == by_path_.end()) {
    return std::nullopt;
  }
  if (!(it->second->key == key)) {
    // The list entry goes first, while the map still holds the iterator to it.
    entries_.erase(it->second);
    by_path_.erase(it);
    return std::nullopt;
  }
  // Splicing relinks the node without copying it, so the iterator in the map stays valid.
  entries_.splice(entries_.begin(), entries_, it->second);
  return entries_.front().thumbnail;
}

void ThumbnailCache::Store(const ThumbnailKey& key, const Thumbnail& thumbnail) {
  if (thumbnail.status == Thumbnail::Status::kNotDrawn || capacity_ == 0) {
    return;
  }
  // Otherwise emplace would keep the path's old iterator.
  Forget(key.path);
  entries_.push_front(Entry{key, thumbnail});
  by_path_.emplace(key.path, entries_.begin());
  while (entries_.size() > capacity_) {
    // The path is read from the last entry, so this must come before the pop.
    by_path_.erase(entries_.back().key.path);
    entries_.pop_back();
  }
}

void ThumbnailCache::Forget(const std::string& path) {
  const auto it = by_path_.find(path);
  if (it == by_path_.end()) {
    return;
  }
  entries_.erase(it->second);
  by_path_.erase(it);
}

}  // namespace imaging
