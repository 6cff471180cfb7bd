#pragma once
// The names of one folder, found by their case-folded spelling.
//
// One lookup per name and per call makes this the hottest table of an install: two
// lookups per file, each right after a file system call has pushed the table out of
// the processor's caches. So it is one flat array of slots (hash tag and entry
// number, eight bytes each, probed in a row) over one array of entries, and a miss
// usually costs one cache line; a node-based map costs a division and two or three
// scattered loads.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class FolderListing {
 public:
  /// Room for `count` names without growing.
  void Reserve(std::size_t count);

  /// Adds the entry `name` whose folded spelling is `folded`; a name already there
  /// is not added twice.
  void Add(std::string folded, std::string name);

  /// Removes the entry `name` (folded to `folded`) when it is there.
  void Remove(std::string_view folded, std::string_view name);

  /// The entry that a lookup of `exact` (folded to `folded`) finds: `exact` itself when
  /// it is an entry, else the least in byte order of those that fold the same; null
  /// when none does. Valid until the next change.
  ///
  ///   entries "ABC", "Abc", "abc":  abc => abc,  aBC => ABC,  abd => null
  const std::string* Find(std::string_view folded, std::string_view exact) const;

  /// Number of entries.
  std::size_t size() const { return entries_.size(); }

  /// Calls `visit` with each entry's name, in the order they were added.
  template <typename Visit>
  void ForEachName(Visit visit) const {
    for (const Entry& entry : entries_) visit(entry.name);
  }

 private:
  struct Entry {
    std::string folded;
    std::string name;
    std::uint64_t hash;  ///< the slot from its high half, the tag from its low half
    bool alone;          ///< no other entry folds to the same spelling
  };
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  static std::uint64_t Hash(std::string_view folded);
  std::size_t Home(std::uint64_t hash) const { return (hash >> 32) & (slots_.size() - 1); }
  /// The slot that holds entry `index`.
  std::size_t SlotOf(std::size_t index) const;
  /// Lays every entry into `slot_count` empty slots.
  void Rehash(std::size_t slot_count);
  void Place(std::uint64_t slot);
  /// Sets `alone` on every entry that folds to `folded`.
  void MarkAlike(std::string_view folded, std::uint64_t hash);

  std::vector<Entry> entries_;
  /// tag << 32 | (entry index + 1); 0 is an empty slot. A power of two in size, at
  /// most half full, probed linearly.
  std::vector<std::uint64_t> slots_;
  mutable std::size_t next_ = 0;  ///< the entry after the one found last
};

}  // namespace platform
