// The names that the viewer's Wine gives its files, resolved: code pages, short names,
// the trailing dot of a folder, devices and the longest path, each a table against a
// prefix of its own.

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/names/resolve.h"
#include "platform/names/short_names.h"
#include "support/temp_prefix.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempPrefix;

struct HostCase {
  const char* windows_path;
  std::optional<std::string> host;  ///< below drive C:; nullopt when it names nothing
  bool exists;
};

void ExpectResolves(platform::Resolver& resolver, const TempPrefix& prefix, const HostCase& c) {
  const auto found = resolver.ResolveHostFile(c.windows_path);
  ASSERT_EQ(found.has_value(), c.host.has_value()) << c.windows_path;
  if (!found) return;
  EXPECT_EQ(found->path, prefix.prefix() + "/dosdevices/c:/" + *c.host) << c.windows_path;
  EXPECT_EQ(found->exists, c.exists) << c.windows_path;
}

// Each code page's bytes name the UTF-8 names Wine keeps on disk, in any case.
TEST(ResolveCodePageTest, WindowsBytesFindUtf8HostNames) {
  TempPrefix prefix;
  prefix.MakeFolderOnC("Glimm\xC3\xB6ra/\xD0\x9C\xD0\xBE\xD1\x80\xD0\xB5");  // Glimmöra/Море
  prefix.MakeFolderOnC("\xE8\xA1\xA8");                                      // 表
  TempPrefix::WriteFile(prefix.C("Glimm\xC3\xB6ra/Caf\xC3\xA9.jpg"), "x");
  const struct {
    unsigned code_page;
    HostCase c;
  } cases[] = {
      {1252, {"C:\\Glimm\xF6ra\\caf\xE9.jpg", "Glimm\xC3\xB6ra/Caf\xC3\xA9.jpg", true}},
      {1252, {"C:\\GLIMM\xD6RA\\CAF\xC9.JPG", "Glimm\xC3\xB6ra/Caf\xC3\xA9.jpg", true}},
      {1252, {"C:\\Glimm\xF6ra\\new\xE9.jpg", "Glimm\xC3\xB6ra/new\xC3\xA9.jpg", false}},
      {1252, {"C:\\Glimm\xC3\xB6ra\\x", std::nullopt, false}},  // UTF-8 bytes: Ã¶, no folder
      {1251, {"C:\\Glimm\xF6ra\\x", std::nullopt, false}},      // Glimmцra
      {932, {"C:\\\x95\x6C\\a.jpg", std::nullopt, false}},      // 浜: no such folder
      {932, {"C:\\\x95\x6C.jpg", "\xE6\xB5\x9C.jpg", false}},
      {932, {"C:\\\x81\\a.jpg", std::nullopt, false}},  // a lead byte with no trail
  };
  for (const auto& [code_page, c] : cases) {
    platform::Resolver resolver = prefix.NewResolver({code_page, true});
    ExpectResolves(resolver, prefix, c);
  }
  // A short name stands for a name that the code page cannot spell.
  platform::Resolver cyrillic = prefix.NewResolver({1251, true});
  const std::string short_name = platform::ShortNameOf("Glimm\xC3\xB6ra");
  ASSERT_EQ(short_name.find('~'), 4u);
  ExpectResolves(cyrillic, prefix,
                 {("C:\\" + short_name + "\\\xEC\xEE\xF0\xE5").c_str(),
                  "Glimm\xC3\xB6ra/\xD0\x9C\xD0\xBE\xD1\x80\xD0\xB5", true});
  // Host names beyond ASCII need a UTF-8 locale; ASCII ones do not.
  platform::Resolver ascii_only = prefix.NewResolver({1252, false});
  ExpectResolves(ascii_only, prefix, {"C:\\Glimm\xF6ra\\caf\xE9.jpg", std::nullopt, false});
  ExpectResolves(ascii_only, prefix, {"C:\\windows", "windows", true});
}

// The name of the current directory, and those of folders found, are code-page text.
TEST(ResolveCodePageTest, HostFoldersGetTheirWindowsNameInTheCodePage) {
  TempPrefix prefix;
  const std::string folder = prefix.MakeFolderOnC("Sch\xC3\xB6n");
  const std::string greek = prefix.MakeFolderOnC("\xCE\xA9");  // Ω: none in 1252
  TempPrefix::ChangeHostDirectory(folder);
  platform::Resolver resolver = prefix.NewResolver({1252, true});
  EXPECT_EQ(resolver.GetCurrentDirectory(), "C:\\Sch\xF6n");
  EXPECT_EQ(resolver.FullPathName("a.jpg"), "C:\\Sch\xF6n\\a.jpg");
  EXPECT_EQ(resolver.drives().WindowsNameOfHostFolder(greek), "");
  platform::Resolver greek_resolver = prefix.NewResolver({1253, true});
  EXPECT_EQ(greek_resolver.drives().WindowsNameOfHostFolder(greek), "C:\\\xD9");
}

// Wine's short names in any case, when no entry is spelled so; PROGRA~1 names nothing.
TEST(ResolveShortNameTest, AsWineComputesThem) {
  TempPrefix prefix;
  prefix.MakeFolderOnC("Program Files/Glimmora Viewer");
  TempPrefix::WriteFile(prefix.C("Program Files/Glimmora Viewer/verylongname.txt"), "x");
  prefix.MakeFolderOnC("Short/PROG~FBU");
  prefix.MakeFolderOnC("Short/Program Files");
  platform::Resolver resolver = prefix.NewResolver();
  const HostCase cases[] = {
      {"C:\\PROG~FBU\\GLIM~NVH\\VERY~SVJ.TXT", "Program Files/Glimmora Viewer/verylongname.txt",
       true},
      {"c:\\prog~fbu\\glim~nvh\\very~svj.txt", "Program Files/Glimmora Viewer/verylongname.txt",
       true},
      {"C:\\PROG~FBU\\new.txt", "Program Files/new.txt", false},
      {"C:\\PROGRA~1\\x.txt", std::nullopt, false},
      {"C:\\PROG~FBX\\x.txt", std::nullopt, false},           // another hash
      {"C:\\Short\\PROG~FBU\\x", "Short/PROG~FBU/x", false},  // an entry spelled so wins
  };
  for (const HostCase& c : cases) ExpectResolves(resolver, prefix, c);
  // An entry made by another program after the folder was read has its short name.
  TempPrefix::WriteFile(prefix.C("Program Files/another long name.txt"), "y");
  const auto later =
      resolver.ResolveHostFile("C:\\PROG~FBU\\" + platform::ShortNameOf("another long name.txt"));
  ASSERT_TRUE(later.has_value());
  EXPECT_TRUE(later->exists);
}

TEST(ResolveFullNameTest, FoldersLoseOneTrailingDotDevicesAndOverlongPathsNameNothing) {
  TempPrefix prefix;
  prefix.MakeFolderOnC("V/Sunsets");
  prefix.MakeFolderOnC("V/a.");  // only a name such as "a.." reaches it
  TempPrefix::WriteFile(prefix.C("V/Sunsets/aux.jpg"), "a file Wine cannot open");
  platform::Resolver resolver = prefix.NewResolver();
  const std::string folder = "C:\\V\\" + std::string(250, 'x') + "\\";  // 256 characters
  const HostCase cases[] = {
      {"C:\\V\\Sunsets.\\pics.aur", "V/Sunsets/pics.aur", false},
      {"C:\\V\\Sunsets.\\", "V/Sunsets", true},
      {"C:\\V\\a..\\x", "V/a./x", false},
      {"C:\\V\\Sunsets\\aux.jpg", std::nullopt, false},
      {"C:\\V\\Sunsets\\LPT1.x.jpg", std::nullopt, false},
      {"C:\\V\\Sunsets\\con", std::nullopt, false},
      {"C:\\V\\Sunsets\\com10.jpg", "V/Sunsets/com10.jpg", false},
      {"C:\\V\\con\\x", std::nullopt, false},  // a folder "con", missing: not a device
  };
  for (const HostCase& c : cases) ExpectResolves(resolver, prefix, c);
  fs::create_directories(prefix.C("V/" + std::string(250, 'x')));
  // 260 characters open, 261 do not: the path as written counts.
  EXPECT_TRUE(resolver.ResolveHostFile(folder + "abcd").has_value());
  EXPECT_FALSE(resolver.ResolveHostFile(folder + "abcde").has_value());
  EXPECT_FALSE(resolver.ResolveHostFile("C:\\V\\..\\" + folder.substr(3) + "a").has_value());
  TempPrefix::ChangeHostDirectory(prefix.C("V/" + std::string(250, 'x')));
  EXPECT_TRUE(resolver.ResolveHostFile(std::string(255, 'r')).has_value());  // relative: shorter
}

}  // namespace
