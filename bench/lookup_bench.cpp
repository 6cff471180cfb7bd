// Case-insensitive lookups in big folders: a name that exists only in another letter
// case, and a name that does not exist. Time per lookup should not grow with the
// folder (the folder is read once into the name cache, not on every lookup).
//
//   build/bench/lookup_bench --benchmark_filter=ResolveHostFile

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/names/resolve.h"
#include "support/temp_prefix.h"

namespace {

namespace fs = std::filesystem;

// A throw-away prefix with C: and one folder per size, "C:\f<count>", holding
// Picture<n>.JPG for n below count.
class Tree {
 public:
  /// The Windows name of the folder of `count` entries, made on first use.
  std::string Folder(int count) {
    const std::string name = "f" + std::to_string(count);
    if (made_.emplace(count, true).second) {
      const std::string host = prefix_.drive_c() + "/" + name;
      fs::create_directories(host);
      for (int i = 0; i < count; ++i) {
        const std::string file = host + "/" + EntryName(i);
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) std::abort();
        close(fd);
      }
    }
    return "C:\\" + name + "\\";
  }

  static std::string EntryName(int i) { return "Picture" + std::to_string(i) + ".JPG"; }

 private:
  testing_support::TempPrefix prefix_;
  std::map<int, bool> made_;
};

Tree& TheTree() {
  static Tree tree;
  return tree;
}

// Names spread over the folder, so that the lookups do not hit one hash bucket only.
std::vector<std::string> Names(const std::string& folder, int count, bool exists) {
  std::vector<std::string> names;
  for (int i = 0; i < 1000; ++i) {
    const int n = static_cast<int>((static_cast<long long>(i) * 7919) % count);
    names.push_back(folder + (exists ? "picture" + std::to_string(n) + ".jpg"
                                     : "missing" + std::to_string(n) + ".jpg"));
  }
  return names;
}

void Run(benchmark::State& state, bool exists) {
  const int count = static_cast<int>(state.range(0));
  const auto names = Names(TheTree().Folder(count), count, exists);
  if (platform::ResolveHostFile(names[0])->exists != exists) {
    state.SkipWithError("unexpected lookup result");
    return;
  }
  std::size_t i = 0;
  for (auto _ : state) {
    auto host = platform::ResolveHostFile(names[i]);
    benchmark::DoNotOptimize(host);
    if (++i == names.size()) i = 0;
  }
}

void BM_ResolveHostFile_OtherCase(benchmark::State& state) { Run(state, true); }
void BM_ResolveHostFile_Missing(benchmark::State& state) { Run(state, false); }

BENCHMARK(BM_ResolveHostFile_OtherCase)->Arg(1000)->Arg(100000);
BENCHMARK(BM_ResolveHostFile_Missing)->Arg(1000)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
