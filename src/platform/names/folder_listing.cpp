#include "platform/names/folder_listing.h"

#include <functional>
#include <utility>

namespace platform {
namespace {

constexpr std::size_t kFirstSlotCount = 16;

std::uint32_t TagOf(std::uint64_t slot) { return static_cast<std::uint32_t>(slot >> 32); }
std::size_t IndexOf(std::uint64_t slot) { return static_cast<std::size_t>(slot & 0xFFFFFFFFu) - 1; }
std::uint64_t MakeSlot(std::uint32_t tag, std::size_t index) {
  return static_cast<std::uint64_t>(tag) << 32 | static_cast<std::uint64_t>(index + 1);
}

}  // namespace

std::uint64_t FolderListing::Hash(std::string_view folded) {
  // The slot comes from the high half and the tag from the low half, so that names
  // sharing a slot still differ in their tags.
  std::uint64_t hash = std::hash<std::string_view>{}(folded);
  hash ^= hash >> 29;
  hash *= 0xBF58476D1CE4E5B9ull;  // spreads a hash that is weak in its high bits
  hash ^= hash >> 32;
  return hash;
}

void FolderListing::Reserve(std::size_t count) {
  entries_.reserve(count);
  std::size_t wanted = kFirstSlotCount;
  while (wanted < 2 * count) wanted *= 2;
  if (wanted > slots_.size()) Rehash(wanted);
}

void FolderListing::Rehash(std::size_t slot_count) {
  slots_.assign(slot_count, 0);
  for (std::size_t i = 0; i < entries_.size(); ++i)
    Place(MakeSlot(static_cast<std::uint32_t>(entries_[i].hash), i));
}

void FolderListing::Place(std::uint64_t slot) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = Home(entries_[IndexOf(slot)].hash);
  while (slots_[at] != 0) at = (at + 1) & mask;
  slots_[at] = slot;
}

const std::string* FolderListing::Find(std::string_view folded, std::string_view exact) const {
  // Lists name their files in much the order of a listing that was read in byte
  // order: the entry after the last one found is tried first.
  if (next_ < entries_.size()) {
    const Entry& entry = entries_[next_];
    if (entry.folded == folded && (entry.alone || entry.name == exact)) {
      ++next_;
      return &entry.name;
    }
  }
  if (slots_.empty()) return nullptr;
  const std::uint64_t hash = Hash(folded);
  const auto tag = static_cast<std::uint32_t>(hash);
  const std::size_t mask = slots_.size() - 1;
  std::size_t best = kNone;
  // Every entry of this folded spelling lies between the home slot and the next empty
  // one.
  for (std::size_t at = Home(hash); slots_[at] != 0; at = (at + 1) & mask) {
    if (TagOf(slots_[at]) != tag) continue;
    const std::size_t index = IndexOf(slots_[at]);
    const Entry& entry = entries_[index];
    if (entry.folded != folded) continue;
    if (entry.name == exact) {
      best = index;
      break;
    }
    if (best == kNone || entry.name < entries_[best].name) best = index;
  }
  if (best == kNone) return nullptr;
  next_ = best + 1;
  return &entries_[best].name;
}

void FolderListing::MarkAlike(std::string_view folded, std::uint64_t hash) {
  const auto tag = static_cast<std::uint32_t>(hash);
  const std::size_t mask = slots_.size() - 1;
  std::size_t count = 0;
  for (std::size_t at = Home(hash); slots_[at] != 0; at = (at + 1) & mask) {
    if (TagOf(slots_[at]) == tag && entries_[IndexOf(slots_[at])].folded == folded) ++count;
  }
  for (std::size_t at = Home(hash); slots_[at] != 0; at = (at + 1) & mask) {
    Entry& entry = entries_[IndexOf(slots_[at])];
    if (TagOf(slots_[at]) == tag && entry.folded == folded) entry.alone = count == 1;
  }
}

void FolderListing::Add(std::string folded, std::string name) {
  const std::uint64_t hash = Hash(folded);
  const auto tag = static_cast<std::uint32_t>(hash);
  bool alike = false;
  if (!slots_.empty()) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = Home(hash); slots_[at] != 0; at = (at + 1) & mask) {
      if (TagOf(slots_[at]) != tag) continue;
      const Entry& entry = entries_[IndexOf(slots_[at])];
      if (entry.folded != folded) continue;
      if (entry.name == name) return;
      alike = true;
    }
  }
  if (2 * (entries_.size() + 1) > slots_.size()) {
    Rehash(slots_.empty() ? kFirstSlotCount : slots_.size() * 2);
  }
  entries_.push_back(Entry{std::move(folded), std::move(name), hash, true});
  Place(MakeSlot(tag, entries_.size() - 1));
  if (alike) MarkAlike(entries_.back().folded, hash);
}

std::size_t FolderListing::SlotOf(std::size_t index) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = Home(entries_[index].hash);; at = (at + 1) & mask) {
    if (slots_[at] != 0 && IndexOf(slots_[at]) == index) return at;
  }
}

void FolderListing::Remove(std::string_view folded, std::string_view name) {
  if (slots_.empty()) return;
  const std::uint64_t hash = Hash(folded);
  const auto tag = static_cast<std::uint32_t>(hash);
  const std::size_t mask = slots_.size() - 1;
  std::size_t hole = Home(hash);
  for (;; hole = (hole + 1) & mask) {
    if (slots_[hole] == 0) return;  // not there
    if (TagOf(slots_[hole]) != tag) continue;
    const Entry& entry = entries_[IndexOf(slots_[hole])];
    if (entry.name == name && entry.folded == folded) break;
  }
  const std::size_t index = IndexOf(slots_[hole]);
  const bool alone = entries_[index].alone;

  // Close the hole: move back each later slot of the run that may live there (its home
  // does not lie cyclically between the hole and itself), so that no probe stops early.
  slots_[hole] = 0;
  for (std::size_t at = (hole + 1) & mask; slots_[at] != 0; at = (at + 1) & mask) {
    const std::size_t home = Home(entries_[IndexOf(slots_[at])].hash);
    const bool stays = hole <= at ? (hole < home && home <= at) : (hole < home || home <= at);
    if (stays) continue;
    slots_[hole] = slots_[at];
    slots_[at] = 0;
    hole = at;
  }

  // The last entry takes the removed one's place in the array.
  const std::size_t last = entries_.size() - 1;
  if (index != last) {
    slots_[SlotOf(last)] = MakeSlot(static_cast<std::uint32_t>(entries_[last].hash), index);
    entries_[index] = std::move(entries_[last]);
  }
  entries_.pop_back();
  if (!alone) MarkAlike(folded, hash);  // one left may be alone now
}

}  // namespace platform
