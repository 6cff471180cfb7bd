// Loaded into the real program with LD_PRELOAD by the fault tests: makes one kind of
// call fail with a chosen error for the files below one folder, as a failing disk, a
// quota or a network file system does, and hands every other call on to the C library.
//
//   FAULT_SHIM_CALL    write, fsync or rename
//   FAULT_SHIM_ERRNO   the error number (5: EIO, 122: EDQUOT)
//   FAULT_SHIM_FOLDER  a host folder ending in '/': a write or fsync on a descriptor
//                      open below it, or a rename onto a name below it (links
//                      resolved), fails
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool Chosen(const char* call) {
  const char* chosen = std::getenv("FAULT_SHIM_CALL");
  return chosen != nullptr && std::strcmp(chosen, call) == 0;
}

bool IsBelowFolder(const char* path) {
  const char* folder = std::getenv("FAULT_SHIM_FOLDER");
  return folder != nullptr && *folder != '\0' &&
         std::strncmp(path, folder, std::strlen(folder)) == 0;
}

bool IsOpenBelowFolder(int fd) {
  char link[64];
  char target[PATH_MAX];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = ::readlink(link, target, sizeof target - 1);
  if (n <= 0) return false;
  target[n] = '\0';
  return IsBelowFolder(target);
}

int Fail() {
  const char* number = std::getenv("FAULT_SHIM_ERRNO");
  errno = number != nullptr ? std::atoi(number) : EIO;
  return -1;
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

extern "C" ssize_t write(int fd, const void* buffer, size_t count) {
  static const auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
  if (Chosen("write") && IsOpenBelowFolder(fd)) return Fail();
  return next(fd, buffer, count);
}

extern "C" int fsync(int fd) {
  static const auto next = Next<int (*)(int)>("fsync");
  if (Chosen("fsync") && IsOpenBelowFolder(fd)) return Fail();
  return next(fd);
}

// The folder of `path` with every link resolved, and a '/' after it, as /proc shows
// the folders of open files.
bool IsNameBelowFolder(const char* path) {
  std::string folder(path);
  folder.erase(folder.find_last_of('/') + 1);
  char resolved[PATH_MAX];
  if (::realpath(folder.c_str(), resolved) == nullptr) return false;
  return IsBelowFolder((std::string(resolved) + "/").c_str());
}

}  // namespace

extern "C" int rename(const char* from, const char* to) {
  static const auto next = Next<int (*)(const char*, const char*)>("rename");
  if (Chosen("rename") && IsNameBelowFolder(to)) return Fail();
  return next(from, to);
}
