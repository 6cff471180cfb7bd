#include "support/test_locales.h"

#include <fcntl.h>
#include <gnu/libc-version.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/names/resolve.h"

extern char** environ;

namespace fs = std::filesystem;

namespace testing_support {
namespace {

struct LocaleSource {
  const char* name;     // folder name below the cache, and the setlocale name
  const char* input;    // localedef -i
  const char* charmap;  // localedef -f
};

LocaleSource SourceOf(TestLocale which) {
  switch (which) {
    case TestLocale::kLatin1:
      return {"fr_FR.ISO-8859-1", "fr_FR", "ISO-8859-1"};
    case TestLocale::kShiftJis:
      return {"ja_JP.SJIS", "ja_JP", "SHIFT_JIS"};
    case TestLocale::kHindiUtf8:
      return {"hi_IN.UTF-8", "hi_IN", "UTF-8"};
    case TestLocale::kUtf8:
      break;
  }
  return {"C.UTF-8", "", ""};
}

// Compiled locales only load into the glibc that made them, hence the version in
// the name; the folder is shared by the test programs of one run and the next.
std::string CacheFolder() {
  return (fs::temp_directory_path() /
          ("glimmora-test-locales-" + std::string(gnu_get_libc_version()) + "-" +
           std::to_string(getuid())))
      .string();
}

bool InstalledSourceExists(const std::string& folder, const std::string& name) {
  std::error_code ignored;
  return fs::exists(folder + "/" + name, ignored) ||
         fs::exists(folder + "/" + name + ".gz", ignored);
}

std::string FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (dir.empty()) dir = ".";
    const std::string candidate = dir + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

// Runs localedef with its chatter sent to /dev/null. localedef ends with status 1
// when it only warned, so success is judged by the files it wrote.
void RunLocaledef(const std::string& localedef, const LocaleSource& source,
                  const std::string& output) {
  std::vector<std::string> args = {localedef,    "-c", "--no-warnings=ascii", "-i",
                                   source.input, "-f", source.charmap,        output};
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  if (posix_spawn(&pid, localedef.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  posix_spawn_file_actions_destroy(&actions);
}

// Sets LOCPATH for the lifetime of the object, so that setlocale finds the cache.
class LocPathScope {
 public:
  LocPathScope() {
    if (const char* old = std::getenv("LOCPATH")) {
      had_ = true;
      saved_ = old;
    }
    setenv("LOCPATH", LocaleSearchPath().c_str(), 1);
  }
  ~LocPathScope() {
    if (had_) {
      setenv("LOCPATH", saved_.c_str(), 1);
    } else {
      unsetenv("LOCPATH");
    }
  }
  LocPathScope(const LocPathScope&) = delete;
  LocPathScope& operator=(const LocPathScope&) = delete;

 private:
  bool had_ = false;
  std::string saved_;
};

}  // namespace

std::string LocaleSearchPath() {
  std::string path = CacheFolder();
  if (const char* old = std::getenv("LOCPATH"); old != nullptr && *old != '\0') {
    if (path != old && std::string(old).rfind(path + ":", 0) != 0) path += std::string(":") + old;
  }
  return path;
}

std::string PrepareLocale(TestLocale which, std::string* why, bool* tools_missing) {
  *tools_missing = false;
  const LocaleSource source = SourceOf(which);
  if (which == TestLocale::kUtf8) return source.name;

  const std::string cache = CacheFolder();
  const std::string target = cache + "/" + source.name;
  std::error_code error;
  if (fs::exists(target + "/LC_CTYPE", error)) return source.name;

  const std::string localedef = FindOnPath("localedef");
  const bool have_sources = InstalledSourceExists("/usr/share/i18n/charmaps", source.charmap) &&
                            InstalledSourceExists("/usr/share/i18n/locales", source.input);
  if (localedef.empty() || !have_sources) {
    *tools_missing = true;
    *why = std::string("locale ") + source.name + " not available: " +
           (localedef.empty() ? "localedef is not installed"
                              : "its charmap or locale source is not installed");
    return {};
  }

  // Built aside and renamed into place, so parallel test programs never see half
  // a locale.
  fs::create_directories(cache, error);
  std::string staging = cache + "/build-XXXXXX";
  if (mkdtemp(staging.data()) == nullptr) {
    *why = "cannot create a folder in " + cache;
    return {};
  }
  RunLocaledef(localedef, source, staging + "/" + source.name);
  if (fs::exists(staging + "/" + source.name + "/LC_CTYPE", error)) {
    fs::rename(staging + "/" + source.name, target, error);  // lost a race: theirs is as good
  }
  fs::remove_all(staging, error);
  if (!fs::exists(target + "/LC_CTYPE", error)) {
    *why = std::string("localedef did not build ") + source.name + " in " + cache;
    return {};
  }
  return source.name;
}

ScopedLocale::ScopedLocale(TestLocale which) {
  saved_ = std::setlocale(LC_ALL, nullptr);
  const std::string name = PrepareLocale(which, &problem_, &tools_missing_);
  if (name.empty()) return;
  LocPathScope loc_path;
  active_ = std::setlocale(LC_ALL, name.c_str()) != nullptr;
  if (!active_) problem_ = "setlocale(LC_ALL, \"" + name + "\") failed";
}

ScopedLocale::~ScopedLocale() {
  LocPathScope loc_path;
  std::setlocale(LC_ALL, saved_.c_str());
}

ScopedLocaleVariable::ScopedLocaleVariable(const std::string& value) {
  if (const char* old = std::getenv("LC_ALL")) {
    had_value_ = true;
    saved_ = old;
  }
  ::setenv("LC_ALL", value.c_str(), 1);
  // The resolver reads the names' code page once, when it is made.
  platform::ResetDefaultResolver();
}

ScopedLocaleVariable::~ScopedLocaleVariable() {
  if (had_value_) {
    ::setenv("LC_ALL", saved_.c_str(), 1);
  } else {
    ::unsetenv("LC_ALL");
  }
  platform::ResetDefaultResolver();
}

}  // namespace testing_support
