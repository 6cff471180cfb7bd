// Fuzzes the list-file reader. The input is written to a file on drive C: and read
// back line by line; the lines joined with the line ends that the file holds must give
// back the file's text up to its first Ctrl-Z, exactly.
//
// The reader fetches large blocks, so a line end split across two blocks is tested by
// putting the input behind a filler that ends just short of a block boundary when
// the first input byte asks for it (its high bit set; its low three bits choose the
// distance to the boundary).

#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/files/file_error.h"
#include "platform/files/list_file_reader.h"
#include "support/temp_prefix.h"

namespace {

constexpr std::size_t kBlock = 64 * 1024;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "list_file_fuzzer: %s\n", what);
  std::abort();
}

std::string g_list_path;

void WriteList(std::string_view bytes) {
  const int fd = ::open(g_list_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail("cannot write the list file");
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n <= 0) Fail("cannot write the list file");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::setlocale(LC_ALL, "");
  static testing_support::TempPrefix prefix;
  g_list_path = prefix.drive_c() + "/filelist.txt";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text;
  if (size > 0 && (data[0] & 0x80) != 0) {
    text.assign(kBlock - (data[0] & 0x07) - 1, 'x');
    ++data;
    --size;
  }
  text.append(reinterpret_cast<const char*>(data), size);
  WriteList(text);

  // What the reader may see: the text up to the first Ctrl-Z.
  std::string_view expected = text;
  if (const std::size_t ctrl_z = expected.find('\x1A'); ctrl_z != std::string_view::npos) {
    expected = expected.substr(0, ctrl_z);
  }

  try {
    platform::ListFileReader reader("C:\\FILELIST.TXT");
    std::string line;
    std::size_t pos = 0;
    bool at_end = false;
    while (reader.ReadLine(line)) {
      if (at_end) Fail("a line after the last one");
      if (pos + line.size() > expected.size() || expected.compare(pos, line.size(), line) != 0) {
        Fail("a line is not the text at its place");
      }
      pos += line.size();
      if (pos == expected.size()) {
        // The last line, without a line end: never empty (the text ended before it).
        if (line.empty()) Fail("an empty line after the last line end");
        at_end = true;
        continue;
      }
      if (expected[pos] == '\n') {
        pos += 1;
      } else if (expected.compare(pos, 2, "\r\n") == 0) {
        pos += 2;
      } else {
        Fail("a line ended before a line end");
      }
    }
    if (pos != expected.size()) Fail("the lines do not give back the whole text");
    if (reader.ReadLine(line)) Fail("a line after the end");
  } catch (const platform::FileError& error) {
    Fail(error.what());
  }
  return 0;
}
