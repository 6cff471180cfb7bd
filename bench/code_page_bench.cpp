// Cost of the code-page functions on the paths the setup handles for every copied
// file. The locale is looked at afresh on each call; BM_FindLastChar/0 shows what
// that costs on its own.

#include <clocale>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/text/code_page.h"

namespace {

const std::string kAsciiPath = "C:\\Program Files\\Glimmora\\Collections\\Sunsets\\album01.jpg";
const std::string kUtf8Path =
    "C:\\Program Files\\Glimmora\\Collections\\Coucher de soleil \xC3\xA9t\xC3\xA9\\\xC3\xA9"
    "cume.jpg";

void UseUtf8() { std::setlocale(LC_ALL, "C.UTF-8"); }

void BM_FindLastChar(benchmark::State& state) {
  UseUtf8();
  const std::string text = kAsciiPath.substr(0, static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(platform::FindLastChar(text, '\\'));
}
BENCHMARK(BM_FindLastChar)->Arg(0)->Arg(static_cast<long>(kAsciiPath.size()));

void BM_FindTextDriveRoot(benchmark::State& state) {
  UseUtf8();
  for (auto _ : state) benchmark::DoNotOptimize(platform::FindText(kUtf8Path, ":\\"));
}
BENCHMARK(BM_FindTextDriveRoot);

void BM_ToUpperAscii(benchmark::State& state) {
  UseUtf8();
  for (auto _ : state) benchmark::DoNotOptimize(platform::ToUpper(kAsciiPath));
}
BENCHMARK(BM_ToUpperAscii);

void BM_ToUpperUtf8(benchmark::State& state) {
  UseUtf8();
  for (auto _ : state) benchmark::DoNotOptimize(platform::ToUpper(kUtf8Path));
}
BENCHMARK(BM_ToUpperUtf8);

void BM_ToUpperSingleByte(benchmark::State& state) {
  std::setlocale(LC_ALL, "C");
  for (auto _ : state) benchmark::DoNotOptimize(platform::ToUpper(kAsciiPath));
}
BENCHMARK(BM_ToUpperSingleByte);

}  // namespace

BENCHMARK_MAIN();
