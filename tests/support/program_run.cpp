/*
 * Start forks and executes a program with its output redirected to files, Wait polls until it ends
 * or its deadline passes and then reads the files back, and Run joins the two around an optional
 * callback. The Child value carries the process id, start time, limit and file paths from one to
 * the other. A Child can be waited for once: Wait reaps the process, and a second waitpid on it
 * would fail and throw.
 */
#include "support/program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace testing_support {

namespace {

bool StartsWith(const std::string& text, const char* start) { return text.rfind(start, 0) == 0; }

bool Dropped(const std::string& variable) {
  return StartsWith(variable, "DISPLAY=") || StartsWith(variable, "WAYLAND_DISPLAY=") ||
         StartsWith(variable, "QT_QPA_PLATFORM=") || StartsWith(variable, "WINEPREFIX=");
}

std::vector<std::string> ChildEnvironment(const Prefix& prefix, const RunOptions& options) {
  std::vector<std::string> variables;
  if (options.clean_environment) {
    variables = {"PATH=/usr/local/bin:/usr/bin:/bin", "HOME=" + prefix.root(), "LC_ALL=C.UTF-8"};
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
      if (const char* value = std::getenv(name)) {
        variables.push_back(std::string(name) + "=" + value);
      }
    }
  } else {
    for (char** entry = environ; *entry != nullptr; ++entry) {
      if (!Dropped(*entry)) variables.emplace_back(*entry);
    }
  }
  variables.push_back("WINEPREFIX=" + prefix.prefix());
  variables.insert(variables.end(), options.environment.begin(), options.environment.end());
  return variables;
}

}  // namespace

std::string Describe(const RunResult& result) {
  std::ostringstream text;
  if (result.timed_out) {
    text << "timed out";
  } else if (result.exited) {
    text << "exit status " << result.status;
  } else if (result.status > 128) {
    // Wait stores 128 plus the signal number, so a status of 137 prints as signal 9.
    text << "signal " << result.status - 128;
  } else {
    text << "not started";
  }
  const std::string err = result.err.substr(0, 600);
  text << "; stderr: \"" << err << (result.err.size() > 600 ? "..." : "") << "\"";
  return text.str();
}

std::ostream& operator<<(std::ostream& out, const RunResult& result) {
  return out << Describe(result);
}

Child Start(const std::string& program, const Prefix& prefix, const std::string& folder,
            const RunOptions& options) {
  static std::atomic<int> runs{0};
  const std::string out_folder = prefix.root() + "/out";
  std::filesystem::create_directories(out_folder);
  const std::string stem = out_folder + "/run-" + std::to_string(++runs);

  Child child;
  child.limit = options.limit;
  // An empty out_path tells Wait that there is no standard output to read back.
  child.out_path = options.stdout_path.empty() ? stem + ".out" : "";
  child.err_path = stem + ".err";
  const std::string out_path = options.stdout_path.empty() ? child.out_path : options.stdout_path;

  // Everything the child needs is made before fork: after it, only system calls.
  std::vector<std::string> variables = ChildEnvironment(prefix, options);
  // envp and argv point into the strings of variables and arguments, so neither vector may grow or
  // change before execve.
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  std::vector<std::string> arguments = {program};
  arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  child.started = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(child.err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The output files are opened before chdir, so a relative stdout_path counts from the parent's
    // directory, while a relative program counts from folder. A failure here ends as exit status
    // 126 and a failed execve as 127; _exit keeps the child from flushing stdio buffers copied
    // from the parent.
    if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
        ::dup2(err, 2) < 0 || ::chdir(folder.c_str()) != 0) {
      ::_exit(126);
    }
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  child.pid = pid;
  return child;
}

RunResult Wait(const Child& child) {
  RunResult result;
  const auto deadline = child.started + child.limit;
  int status = 0;
  for (;;) {
    // Asking for the status before looking at the clock lets a child that ended by itself keep its
    // real result, even when while_running used up the whole limit.
    const pid_t done = ::waitpid(child.pid, &status, WNOHANG);
    if (done == child.pid) break;
    if (done < 0) throw std::runtime_error("waitpid failed");
    if (std::chrono::steady_clock::now() >= deadline) {
      // After a kill, exited stays false and status stays -1; the blocking waitpid collects the
      // process so that no zombie remains.
      result.timed_out = true;
      ::kill(child.pid, SIGKILL);
      ::waitpid(child.pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (!result.timed_out) {
    result.exited = WIFEXITED(status);
    result.status = result.exited ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  if (!child.out_path.empty()) result.out = Prefix::ReadFile(child.out_path);
  result.err = Prefix::ReadFile(child.err_path);
  return result;
}

RunResult Run(const std::string& program, const Prefix& prefix, const std::string& folder,
              const RunOptions& options) {
  const Child child = Start(program, prefix, folder, options);
  // The child is not reaped until Wait, so its id stays valid here even if it has already ended.
  if (options.while_running) options.while_running(child.pid);
  return Wait(child);
}

}  // namespace testing_support
