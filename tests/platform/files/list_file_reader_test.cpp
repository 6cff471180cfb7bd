/*
 * Writes small list files byte by byte and compares the lines the reader returns. A reader opens
 * its file in the constructor, which throws FileError on failure, and ReadLine then hands out one
 * line per call until it returns false. The table covers line ends and the end of text; the later
 * tests cover block boundaries, failed opens and how a reader is told from another program.
 */
#include "platform/files/list_file_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/files/file_error.h"
#include "support/host_probes.h"
#include "support/temp_prefix.h"

namespace platform {
namespace {

using testing::ElementsAreArray;
using testing_support::TempPrefix;

struct ListCase {
  const char* name;
  // A std::string, so that contents with a NUL byte keep their full length.
  std::string bytes;
  std::vector<std::string> lines;
};

// Failure messages print the case's name through this, not its raw bytes.
std::ostream& operator<<(std::ostream& out, const ListCase& c) { return out << c.name; }

std::vector<std::string> ReadAll(const std::string& windows_path) {
  // The reader lives until the function returns, so the file is free again for the next open.
  ListFileReader reader(windows_path);
  std::vector<std::string> lines;
  std::string line;
  while (reader.ReadLine(line)) lines.push_back(line);
  // The end stays the end.
  EXPECT_FALSE(reader.ReadLine(line));
  return lines;
}

class ListFileReaderTest : public testing::TestWithParam<ListCase> {
 protected:
  TempPrefix prefix_;
};

// A line ends at LF and loses one CR just before it, so "a\r\r\n" gives "a\r". Ctrl-Z ends the
// text, an unfinished last line still counts, and a final LF starts no further line.
TEST_P(ListFileReaderTest, SplitsLinesAsTheFrameworkReaderDoes) {
  TempPrefix::WriteFile(prefix_.drive_c() + "/filelist.txt", GetParam().bytes);
  EXPECT_THAT(ReadAll("C:\\filelist.txt"), ElementsAreArray(GetParam().lines));
}

const std::string kLong200(200, 'x');
// 71680 letters and a CR: followed by LF, the CR belongs to the line end and is dropped; at the
// end of the file it stays part of the line.
const std::string kLong70k = std::string(70 * 1024, 'y') + "\r";  // CR lands past a block

// Literals are split after \x1A because a hex escape takes in every hex digit that follows:
// "\x1Ac" would be one escape, not Ctrl-Z and a c.
INSTANTIATE_TEST_SUITE_P(
    Table, ListFileReaderTest,
    testing::Values(ListCase{"Lf", "a.jpg\nb.jpg\n", {"a.jpg", "b.jpg"}},
                    ListCase{"CrLf", "a.jpg\r\nb.jpg\r\n", {"a.jpg", "b.jpg"}},
                    ListCase{"LoneCrKept", "a\rb\r\nc\n", {"a\rb", "c"}},
                    ListCase{"CrBeforeEndKept", "a\r\nb\r", {"a", "b\r"}},
                    ListCase{"CrCrLfKeepsOne", "a\r\r\n", {"a\r"}},
                    ListCase{"BlanksKept", "  a b \t\n", {"  a b \t"}},
                    ListCase{"LastLineWithoutLf", "a\nb", {"a", "b"}},
                    ListCase{"EmptyLines", "\na\n\n\nb\n", {"", "a", "", "", "b"}},
                    ListCase{"TwoLineEndsAtTheEnd", "a\r\n\r\n", {"a", ""}},
                    ListCase{"OnlyALineEnd", "\n", {""}}, ListCase{"ZeroBytes", "", {}},
                    ListCase{"CtrlZEndsText",
                             "a\nb\x1A"
                             "c\nd\n",
                             {"a", "b"}},
                    ListCase{"CtrlZAfterLineEnd",
                             "a\n\x1A"
                             "b\n",
                             {"a"}},
                    ListCase{"CtrlZAtStart",
                             "\x1A"
                             "a\n",
                             {}},
                    ListCase{"CrBeforeCtrlZKept", "a\r\x1A", {"a\r"}},
                    ListCase{"NulKept", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
                    ListCase{"LongerThan128", kLong200 + "\r\nz\n", {kLong200, "z"}},
                    ListCase{
                        "LongerThanABlock", kLong70k + "\nz", {kLong70k.substr(0, 70 * 1024), "z"}},
                    ListCase{"LongLastLineWithoutLf", kLong70k, {kLong70k}}),
    [](const testing::TestParamInfo<ListCase>& case_info) {
      // This becomes part of the test's name, so case names must be unique and hold only letters
      // and digits.
      return std::string(case_info.param.name);
    });

// A CR LF split across the block boundary still counts as one line end.
TEST(ListFileReaderBlocksTest, CrLfAcrossBlocks) {
  TempPrefix prefix;
  // With 65535 letters the CR is the last byte of the first 64 KiB and the LF the first byte after
  // it.
  const std::string first(64 * 1024 - 1, 'a');
  TempPrefix::WriteFile(prefix.drive_c() + "/l.txt", first + "\r\nb\r\n");
  EXPECT_THAT(ReadAll("C:\\l.txt"), ElementsAreArray({first, std::string("b")}));
}

TEST(ListFileReaderErrorTest, MissingFileRaisesFileErrorNamingIt) {
  TempPrefix prefix;
  try {
    ListFileReader reader("C:\\Missing.txt");
    // Reached only if the constructor did not throw.
    FAIL() << "no FileError";
  } catch (const FileError& error) {
    EXPECT_EQ(error.kind(), FileErrorKind::kFileNotFound);
    EXPECT_EQ(error.file_name(), "C:\\Missing.txt");
  }
}

TEST(ListFileReaderErrorTest, OpensWithoutSharing) {
  TempPrefix prefix;
  const std::string host = TempPrefix::WriteFile(prefix.drive_c() + "/filelist.txt", "a\n");
  if (!testing_support::LeasesWork(host)) GTEST_SKIP() << "this file system grants no leases";
  const int other = open(host.c_str(), O_RDONLY);
  ASSERT_GE(other, 0);
  // Even a descriptor open for reading makes the constructor fail; after it is closed, the same
  // file reads normally.
  EXPECT_THROW(ListFileReader("C:\\filelist.txt"), FileError);
  close(other);
  EXPECT_THAT(ReadAll("C:\\filelist.txt"), ElementsAreArray({std::string("a")}));
}

// Another program holding the list is not another reader: only a ListFileReader
// (another setup's, or this one's) is, for as long as it is open, in any letter case
// of the name.
TEST(ListFileReaderErrorTest, TellsAnotherReaderFromAnotherProgram) {
  TempPrefix prefix;
  const std::string host = TempPrefix::WriteFile(prefix.drive_c() + "/filelist.txt", "a\n");
  EXPECT_FALSE(ListFileReader::IsReadByAnother("C:\\filelist.txt"));
  {
    const int other = open(host.c_str(), O_RDONLY);
    ASSERT_GE(other, 0);
    // The plain descriptor would make a new reader fail to open, yet it does not count as a reader
    // here.
    EXPECT_FALSE(ListFileReader::IsReadByAnother("C:\\filelist.txt"));
    close(other);
  }
  {
    // The reader must outlive the next check; the end of the block closes it, and the answer goes
    // back to false.
    ListFileReader reader("C:\\filelist.txt");
    EXPECT_TRUE(ListFileReader::IsReadByAnother("C:\\FILELIST.TXT"));
  }
  EXPECT_FALSE(ListFileReader::IsReadByAnother("C:\\filelist.txt"));
  // A file that does not exist is simply not being read; the call reports no error.
  EXPECT_FALSE(ListFileReader::IsReadByAnother("C:\\missing.txt"));
}

}  // namespace
}  // namespace platform
