#pragma once
// A map that holds at most a fixed number of entries, dropping the least recently used
// one to make room: for caches of folders, where an installation uses a handful at a
// time and a scan of a few dozen entries to find the oldest costs nothing.
//
// With a transparent Hash and KeyEqual (both naming `is_transparent`), Find and Peek take
// anything that they compare with a key, a std::string_view for a std::string key, so
// that asking costs no key of its own.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>

namespace platform {

template <typename Key, typename Value, typename Hash = std::hash<Key>,
          typename KeyEqual = std::equal_to<Key>>
class BoundedLru {
 public:
  explicit BoundedLru(std::size_t capacity) : capacity_(capacity) {}

  /// The value of `key`, now the most recently used; null when absent.
  template <typename K>
  Value* Find(const K& key) {
    auto it = slots_.find(key);
    if (it == slots_.end()) return nullptr;
    it->second.last_use = ++clock_;
    return &it->second.value;
  }

  /// The value of `key` without counting as a use; null when absent.
  template <typename K>
  Value* Peek(const K& key) {
    auto it = slots_.find(key);
    return it == slots_.end() ? nullptr : &it->second.value;
  }

  /// Sets `key` to `value`, the most recently used; when that would exceed the
  /// capacity, the least recently used other entry goes first.
  Value& Put(const Key& key, Value value) {
    auto it = slots_.find(key);
    if (it == slots_.end() && slots_.size() >= capacity_ && !slots_.empty()) {
      slots_.erase(std::min_element(slots_.begin(), slots_.end(), [](const auto& a, const auto& b) {
        return a.second.last_use < b.second.last_use;
      }));
    }
    Slot& slot = slots_[key];
    slot.last_use = ++clock_;
    slot.value = std::move(value);
    return slot.value;
  }

  /// True when `key` was there.
  bool Erase(const Key& key) { return slots_.erase(key) != 0; }

  std::size_t size() const { return slots_.size(); }

 private:
  struct Slot {
    std::uint64_t last_use = 0;
    Value value{};
  };

  std::size_t capacity_;
  std::uint64_t clock_ = 0;
  std::unordered_map<Key, Slot, Hash, KeyEqual> slots_;
};

}  // namespace platform
