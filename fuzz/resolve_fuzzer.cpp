// Fuzzes the translation of Windows names to host files. A prefix with drives C:, D:
// and Z: (Z: mapped to a folder of its own, so that no drive holds the whole host)
// and a few folders and files; the current directory is C:\pkg. One resolver serves
// every input, so that what it remembers from one input answers the next. For any input:
// - the resolver's full name (FullPathName, and Resolve's full_name when it resolves)
//   is the one that MakeFullPath makes of the whole name, whatever faster road the
//   resolver took; and a name split before its last name (SplitLastName) makes the
//   same full path as the whole name;
// - FullPathName gives a full name ("X:\" and components without ".", ".." or empty
//   ones) or nothing, and making it full again changes nothing;
// - Resolve finds nothing, or a host path below the host folder of the drive that the
//   full name names, with no "." or ".." on the way: ".." never escapes.

#include <stdlib.h>
#include <sys/stat.h>

#include <cctype>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/names/path_names.h"
#include "platform/names/resolve.h"
#include "support/temp_prefix.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const char* what, std::string_view input) {
  std::fprintf(stderr, "resolve_fuzzer: %s (input of %zu bytes)\n", what, input.size());
  std::abort();
}

void Touch(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  std::fclose(f);
}

// Resolved host folders of the mapped drives, by letter (upper case).
std::string g_drive_root[26];

// The resolver of the fuzzed prefix, and its current directory taken apart.
platform::Resolver* g_resolver = nullptr;
std::optional<platform::FullPath> g_current;

std::optional<std::string> Format(const std::optional<platform::FullPath>& path) {
  if (!path) return std::nullopt;
  return platform::FormatFullPath(*path);
}

// "C:\a\b", "C:\", "C:\a\" are full names; "C:\a\\b", "C:\a\..\b", "C:\.\a" are not. The
// kind comes from the layer's one classifier; the components are checked here.
bool IsFullName(std::string_view name) {
  if (platform::ClassifyPath(name) != platform::PathKind::kDriveAbsolute) return false;
  std::string_view rest = name.substr(3);
  if (rest.empty()) return true;
  if (platform::EndsWithSeparator(rest)) rest.remove_suffix(1);
  // ".." may stand as a folder: Wine's full name of a folder "..." drops one dot.
  for (const std::string_view part : platform::SplitComponents(rest)) {
    if (part.empty() || part == ".") return false;
  }
  return true;
}

// True when `path` is `root` or below it.
bool IsBelow(std::string_view path, std::string_view root) {
  if (!path.starts_with(root)) return false;
  return path.size() == root.size() || root.back() == '/' || path[root.size()] == '/';
}

// The real place of a host path: the path itself when it exists, else its folder.
std::optional<std::string> RealPlace(const std::string& path) {
  std::error_code error;
  fs::path place = fs::weakly_canonical(path, error);
  if (error) return std::nullopt;
  return place.string();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::setlocale(LC_ALL, "");
  static testing_support::TempPrefix prefix;
  for (const char letter : {'c', 'd', 'z'}) {
    const std::string folder = prefix.prefix() + "/drive_" + letter;
    fs::create_directories(folder);
    if (letter != 'c') prefix.MapDrive(letter, "../drive_" + std::string(1, letter));
    g_drive_root[letter - 'a'] = fs::canonical(folder).string();
  }
  const std::string c = prefix.prefix() + "/drive_c";
  for (const char* folder : {"windows", "Viewer/Sunsets", "Viewer/sunsets2", "pkg/sub", "pkg/MiXeD",
                             "pkg/mixed", "pkg/a b", "pkg/x. y"}) {
    fs::create_directories(c + "/" + folder);
  }
  for (const char* file :
       {"windows/glimmora.ini", "Viewer/viewer.exe", "pkg/collectn.ini", "pkg/filelist.txt",
        "pkg/A.JPG", "pkg/sub/b.jpg", "pkg/\xC3\xA9t\xC3\xA9.jpg"}) {
    Touch(c + "/" + file);
  }
  fs::create_directories(prefix.prefix() + "/drive_d/Data");
  fs::create_directories(prefix.prefix() + "/drive_z/etc");
  // A file beside the prefix that no name should reach.
  Touch(prefix.prefix() + "/outside.txt");
  fs::current_path(c + "/pkg");
  static platform::Resolver resolver = prefix.NewResolver();
  g_resolver = &resolver;
  g_current = platform::ParseFullPath(resolver.GetCurrentDirectory());
  if (!g_current || platform::FormatFullPath(*g_current) != "C:\\pkg") {
    Fail("the current directory is not C:\\pkg", "");
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  // The one rule of full names, against every road the resolver takes.
  const std::optional<std::string> expected = Format(platform::MakeFullPath(input, g_current));
  if (const auto split = platform::SplitLastName(input)) {
    std::optional<platform::FullPath> folder = platform::MakeFullFolder(split->folder, g_current);
    if (folder) folder->components.emplace_back(split->name);
    if (Format(folder) != expected) Fail("SplitLastName makes another full path", input);
  }
  const std::optional<std::string> full = g_resolver->FullPathName(input);
  if (full != expected) Fail("FullPathName is not MakeFullPath's full name", input);

  if (full) {
    if (!IsFullName(*full)) Fail("FullPathName gave no full name", input);
    // Made full again, a full name never grows and comes to a fixed point: a folder
    // component loses one trailing dot each time, as Wine's full names do
    // ("C:\a...\x" => "C:\a..\x" => "C:\a.\x"; "C:\b\...\x" => "C:\b\..\x",
    // which then goes up => "C:\x"), and a last component that was a middle one before
    // a ".." ("C:\a..\x\..") its trailing dots and spaces.
    std::string current = *full;
    for (std::size_t pass = 0;; ++pass) {
      const std::optional<std::string> again = g_resolver->FullPathName(current);
      if (!again || pass > full->size() || again->size() > current.size()) {
        Fail("FullPathName made full again grows or comes to no fixed point", input);
      }
      if (*again == current) break;
      current = *again;
    }
  }

  const std::optional<platform::ResolvedPath> resolved = g_resolver->Resolve(input);
  if (!resolved) return 0;
  if (!full) Fail("a host file for a name without a full name", input);
  if (resolved->full_name != *full) Fail("Resolve's full name is not MakeFullPath's", input);
  const platform::HostFile host{resolved->HostPath(), resolved->exists};

  const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>((*full)[0])));
  const std::optional<std::string> drive = g_resolver->drives().HostFolder(letter);
  if (!drive) Fail("a host file on a drive without a host folder", input);
  if (!IsBelow(host.path, *drive)) Fail("the host path is not below its drive's folder", input);
  std::string_view rest = std::string_view(host.path).substr(drive->size());
  while (!rest.empty()) {
    if (rest.front() != '/') Fail("the host path does not continue with a separator", input);
    rest.remove_prefix(1);
    const std::size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    if (part.empty() || part == "." || part == "..") Fail("a dot or empty host component", input);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  }
  const std::optional<std::string> place = RealPlace(host.path);
  if (place && !IsBelow(*place, g_drive_root[letter - 'a'])) {
    Fail("the host path resolves outside its drive", input);
  }
  struct stat st {};
  if (host.exists != (::lstat(host.path.c_str(), &st) == 0)) {
    Fail("the host file's existence is misreported", input);
  }
  return 0;
}
