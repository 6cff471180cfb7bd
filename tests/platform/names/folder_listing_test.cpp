// The table of one folder's names by folded spelling, against a plain model.

#include <algorithm>
#include <cctype>
#include <random>
#include <set>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "platform/names/folder_listing.h"

namespace {

using platform::FolderListing;

std::string Fold(std::string name) {
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

std::string Found(const FolderListing& listing, const std::string& asked) {
  const std::string* found = listing.Find(Fold(asked), asked);
  return found != nullptr ? *found : "<none>";
}

TEST(FolderListingTest, ExactSpellingFirstThenLeastInByteOrder) {
  FolderListing listing;
  for (const char* name : {"abc", "Abc", "ABC", "aBc", "pic.jpg"}) listing.Add(Fold(name), name);
  listing.Add(Fold("abc"), "abc");  // twice is once
  EXPECT_EQ(listing.size(), 5u);
  const std::pair<const char*, const char*> cases[] = {
      {"abc", "abc"},         {"ABC", "ABC"},     {"aBc", "aBc"}, {"abC", "ABC"},
      {"PIC.JPG", "pic.jpg"}, {"abcd", "<none>"}, {"", "<none>"},
  };
  for (const auto& [asked, found] : cases) EXPECT_EQ(Found(listing, asked), found) << asked;

  listing.Remove(Fold("ABC"), "ABC");
  EXPECT_EQ(Found(listing, "abC"), "Abc");
  listing.Remove(Fold("nothing"), "nothing");  // not there: no change
  listing.Remove(Fold("abc"), "ABc");          // folds the same, but no such entry
  EXPECT_EQ(listing.size(), 4u);
  EXPECT_EQ(FolderListing().Find("A", "a"), nullptr);
}

// Random adds and removes over a small alphabet, so that many names fold alike and the
// probe runs are long and wrap around the table's end; after each step every name
// answers as a plain set of entries says it must.
TEST(FolderListingTest, AgreesWithAPlainModelThroughAddsAndRemoves) {
  std::mt19937 random(20261215);
  const std::string letters = "aAbB";
  auto random_name = [&] {
    std::string name(1 + random() % 3, 'a');
    for (char& c : name) c = letters[random() % letters.size()];
    return name;
  };
  // Every name the alphabet can spell, so that misses are asked too.
  std::set<std::string> every;
  for (int i = 0; i < 2000; ++i) every.insert(random_name());

  FolderListing listing;
  std::set<std::string> model;
  for (int step = 0; step < 3000; ++step) {
    const std::string name = random_name();
    if (random() % 3 == 0) {
      listing.Remove(Fold(name), name);
      model.erase(name);
    } else {
      listing.Add(Fold(name), name);
      model.insert(name);
    }
    ASSERT_EQ(listing.size(), model.size()) << "step " << step;
    for (const std::string& asked : every) {
      std::string expected = "<none>";
      if (model.count(asked) != 0) {
        expected = asked;
      } else {
        for (const std::string& entry : model) {  // in byte order: the first that folds alike
          if (Fold(entry) == Fold(asked)) {
            expected = entry;
            break;
          }
        }
      }
      ASSERT_EQ(Found(listing, asked), expected) << "step " << step << ", asked " << asked;
    }
  }
}

TEST(FolderListingTest, ReserveKeepsWhatIsThere) {
  FolderListing listing;
  for (int i = 0; i < 100; ++i) listing.Add(Fold("n" + std::to_string(i)), "n" + std::to_string(i));
  listing.Reserve(100000);
  for (int i = 0; i < 100; ++i)
    EXPECT_EQ(Found(listing, "N" + std::to_string(i)), "n" + std::to_string(i));
  EXPECT_EQ(Found(listing, "n100"), "<none>");
}

}  // namespace
