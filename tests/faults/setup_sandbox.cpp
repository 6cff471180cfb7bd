#include "faults/setup_sandbox.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace faults {

const char* const Sandbox::kViewerProfile =
    "[Paths]\r\nProgramPath=C:\\Viewer\\viewer.exe\r\n"
    "[Status]\r\nCollectionCount=1\r\n"
    "[Collections]\r\n1=C:\\Viewer\\Older\\pics.aur\r\n";

const char* SetupProgram() { return GLIMMORA_SETUP_PROGRAM; }

std::string Describe(const RunResult& result) {
  std::ostringstream text;
  if (result.timed_out) {
    text << "timed out";
  } else if (result.exited) {
    text << "exit status " << result.status;
  } else {
    text << "signal " << result.status;
  }
  std::string err = result.err.substr(0, 600);
  text << "; stderr: \"" << err << (result.err.size() > 600 ? "..." : "") << "\"";
  return text.str();
}

std::vector<std::string> Changes(const Snapshot& before, const Snapshot& after) {
  std::vector<std::string> changed;
  for (const auto& [path, entry] : before) {
    auto it = after.find(path);
    if (it == after.end()) {
      changed.push_back(path + " (removed)");
    } else if (it->second != entry) {
      changed.push_back(path + " (changed)");
    }
  }
  for (const auto& [path, entry] : after) {
    if (before.find(path) == before.end()) changed.push_back(path + " (added)");
  }
  return changed;
}

Snapshot TakeSnapshot(const std::string& host_folder) {
  Snapshot snapshot;
  for (auto it = fs::recursive_directory_iterator(host_folder);
       it != fs::recursive_directory_iterator(); ++it) {
    const std::string path = it->path().string();
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) continue;
    std::ostringstream entry;
    entry << std::oct << (st.st_mode & 07777) << std::dec;
    if (S_ISLNK(st.st_mode)) {
      entry << " link -> " << fs::read_symlink(it->path()).string();
    } else if (S_ISDIR(st.st_mode)) {
      entry << " folder";
    } else if (S_ISREG(st.st_mode)) {
      const std::string bytes = Sandbox::ReadFile(path);
      entry << " file " << bytes.size() << " " << std::hash<std::string>()(bytes);
    } else {
      entry << " other " << (st.st_mode & S_IFMT);
    }
    snapshot[path.substr(host_folder.size())] = entry.str();
  }
  return snapshot;
}

Sandbox::Sandbox() {
  std::string pattern = (fs::temp_directory_path() / "glimmora-faults-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  prefix_ = root_ + "/prefix";
  fs::create_directories(prefix_ + "/dosdevices");
  fs::create_directories(root_ + "/out");
  fs::create_directory_symlink("../drive_c", prefix_ + "/dosdevices/c:");
  fs::create_directories(C("windows"));
  fs::create_directories(C("Viewer"));
  WriteFile(ProfilePath(), kViewerProfile);
  WriteFile(C("Viewer/viewer.exe"), "the viewer\n");
  const std::string launcher = C("Viewer/sglmexec.exe");
  WriteFile(launcher, "#!/bin/sh\necho started >> '" + root_ + "/launched'\n");
  fs::permissions(launcher, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
}

Sandbox::~Sandbox() {
  std::error_code ignored;
  // Read-only folders left by a test must not stop the clean-up.
  for (auto it = fs::recursive_directory_iterator(root_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    if (!it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(root_, ignored);
}

std::string Sandbox::C(const std::string& relative) const {
  return relative.empty() ? prefix_ + "/drive_c" : prefix_ + "/drive_c/" + relative;
}

int Sandbox::LaunchCount() const {
  const std::string text = ReadFile(root_ + "/launched");
  int count = 0;
  for (const char c : text) count += c == '\n' ? 1 : 0;
  return count;
}

void Sandbox::MapDrive(char letter, const std::string& host_folder) const {
  const std::string link = prefix_ + "/dosdevices/" + letter + ":";
  std::error_code ignored;
  fs::remove(link, ignored);
  fs::create_directory_symlink(host_folder, link);
}

std::string Sandbox::MakePackage(const std::string& name, const std::string& base_dir,
                                 const std::vector<PackageFile>& files) const {
  const std::string folder = C(name);
  fs::create_directories(folder);
  WriteFile(folder + "/collectn.ini", "[General]\r\nBaseDir=" + base_dir + "\r\n");
  std::string list;
  for (const PackageFile& file : files) {
    WriteFile(folder + "/" + file.name, file.bytes);
    list += file.name + "\r\n";
  }
  WriteFile(folder + "/filelist.txt", list);
  return folder;
}

Child Sandbox::Start(const std::string& package) const {
  Child child;
  const std::string stem = root_ + "/out/run-" + std::to_string(++runs_);
  child.out_path = stem + ".out";
  child.err_path = stem + ".err";

  // Everything the child needs is made before fork: after it, only system calls.
  const std::string program = SetupProgram();
  std::vector<std::string> env = {"PATH=/usr/local/bin:/usr/bin:/bin", "HOME=" + root_,
                                  "WINEPREFIX=" + prefix_, "LC_ALL=C.UTF-8"};
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  }
  std::vector<char*> envp;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};

  child.started = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(child.out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(child.err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
        ::dup2(err, 2) < 0 || ::chdir(package.c_str()) != 0) {
      ::_exit(127);
    }
    ::execve(program.c_str(), argv, envp.data());
    ::_exit(127);
  }
  child.pid = pid;
  return child;
}

RunResult Sandbox::Wait(const Child& child, std::chrono::milliseconds limit) {
  RunResult result;
  const auto deadline = child.started + limit;
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(child.pid, &status, WNOHANG);
    if (done == child.pid) break;
    if (done < 0) throw std::runtime_error("waitpid failed");
    if (std::chrono::steady_clock::now() >= deadline) {
      result.timed_out = true;
      ::kill(child.pid, SIGKILL);
      ::waitpid(child.pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (!result.timed_out) {
    result.exited = WIFEXITED(status);
    result.status = result.exited ? WEXITSTATUS(status) : WTERMSIG(status);
  }
  result.out = ReadFile(child.out_path);
  result.err = ReadFile(child.err_path);
  return result;
}

RunResult Sandbox::Run(const std::string& package, std::chrono::milliseconds limit) const {
  return Wait(Start(package), limit);
}

void Sandbox::WriteFile(const std::string& host_path, const std::string& bytes) {
  std::ofstream out(host_path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + host_path);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Sandbox::ReadFile(const std::string& host_path) {
  std::ifstream in(host_path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace faults
