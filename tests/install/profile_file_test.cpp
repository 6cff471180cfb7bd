/*
 * Pins down how CProfileFile reads and writes INI files, using a temporary prefix whose drive C is
 * a host folder. The fixture binds the object to a bare file name, while the tests prepare and
 * inspect the same file through its host path, so both views must agree. Reads fall back to the
 * caller's default, and writes report 1 for success and 0 for failure. Limits on length, embedded
 * NULs, number parsing and path lookup each get their own test.
 */
#include "install/profile_file.h"

#include <sys/stat.h>

#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_prefix.h"

namespace {

using testing_support::TempPrefix;

class ProfileFileTest : public testing::Test {
 protected:
  ProfileFileTest() : file_(prefix_.drive_c() + "/windows/glimmora.ini") {
    profile_.SetFileName("glimmora.ini");
  }

  // Must stay declared before file_: members are initialised in declaration order, and file_ is
  // built from prefix_.drive_c().
  TempPrefix prefix_;
  std::string file_;  // host path of the profile
  CProfileFile profile_;
};

TEST(ProfileFileBinding, SetFileNameTakesAnyNameAsItIs) {
  CProfileFile profile;
  EXPECT_EQ(profile.m_strFileName, "");
  // Binding checks neither syntax nor existence. The last name is given its length, 3, because a
  // plain literal would end at the NUL and test only "a".
  for (const std::string& name :
       std::vector<std::string>{"glimmora.ini", "", "C:\\pkg\\collectn.ini", "  x?*<>|  ",
                                "Q:\\no\\such\\drive.ini", std::string("a\0b", 3)}) {
    EXPECT_EQ(profile.SetFileName(name), 1);
    EXPECT_EQ(profile.m_strFileName, name);
  }
}

TEST_F(ProfileFileTest, UnboundOrMissingGivesTheDefault) {
  const CProfileFile unbound;
  EXPECT_EQ(unbound.ReadString("Paths", "ProgramPath", ""), "");
  EXPECT_EQ(unbound.ReadString("Paths", "ProgramPath", "none"), "none");
  EXPECT_EQ(unbound.ReadInt("Status", "CollectionCount", 5), 5);
  EXPECT_EQ(unbound.WriteString("S", "k", "v"), 0);
  // Trailing blanks are cut from the default too, so "none  " comes back as "none".
  EXPECT_EQ(profile_.ReadString("Paths", "ProgramPath", "none  "), "none");
  EXPECT_EQ(profile_.ReadInt("Status", "CollectionCount", -3), -3);
}

TEST_F(ProfileFileTest, ReadsWhatTheFileHoldsNow) {
  TempPrefix::WriteFile(file_, "[Paths]\r\nProgramPath=C:\\Glimmora\\glm.exe\r\n");
  EXPECT_EQ(profile_.ReadString("paths", "programpath", ""), "C:\\Glimmora\\glm.exe");
  // Nothing is kept between calls: a change made behind the object's back shows at once.
  TempPrefix::WriteFile(file_, "[Paths]\r\nProgramPath=D:\\Other\\glm.exe\r\n");
  EXPECT_EQ(profile_.ReadString("Paths", "ProgramPath", ""), "D:\\Other\\glm.exe");
  ASSERT_EQ(profile_.WriteString("Paths", "ProgramPath", "E:\\x"), 1);
  EXPECT_EQ(profile_.ReadString("Paths", "ProgramPath", ""), "E:\\x");
}

// The limit applies to stored values and to the default alike: 1000 characters come back as the
// first 511, while a value of exactly 511 survives whole.
TEST_F(ProfileFileTest, ReadStringYieldsAtMost511Characters) {
  const std::string long_value(1000, 'p');
  TempPrefix::WriteFile(file_,
                        "[S]\r\nk=" + long_value + "\r\nj=" + long_value.substr(0, 511) + "\r\n");
  EXPECT_EQ(profile_.ReadString("S", "k", ""), long_value.substr(0, 511));
  EXPECT_EQ(profile_.ReadString("S", "j", ""), long_value.substr(0, 511));
  EXPECT_EQ(profile_.ReadString("S", "missing", long_value), long_value.substr(0, 511));
}

// The explicit lengths, 14 and 3, carry the NULs into the file and the key name; without them both
// strings would already end there and prove nothing.
TEST_F(ProfileFileTest, TextsEndAtTheirFirstNul) {
  // The value comes out of a C buffer, and the names go in as C strings.
  TempPrefix::WriteFile(file_, std::string("[S]\r\nk=ab\0cd\r\n", 14));
  EXPECT_EQ(profile_.ReadString("S", "k", ""), "ab");
  EXPECT_EQ(profile_.ReadString("S", std::string("k\0x", 3), ""), "ab");
}

TEST_F(ProfileFileTest, ReadIntTakesThePlatformsReading) {
  TempPrefix::WriteFile(file_, "[Status]\r\nA=12\r\nB=-4\r\nC=x\r\nD=\r\nE=7z\r\n");
  EXPECT_EQ(profile_.ReadInt("Status", "A", 0), 12);
  EXPECT_EQ(profile_.ReadInt("Status", "B", 0), -4);
  // The default stands in for a missing or empty value, not for a malformed one: "x" has no
  // leading digits and gives 0, while "7z" gives 7.
  EXPECT_EQ(profile_.ReadInt("Status", "C", 9), 0);
  EXPECT_EQ(profile_.ReadInt("Status", "D", 9), 9);  // an empty value reads as missing
  EXPECT_EQ(profile_.ReadInt("Status", "E", 9), 7);
  EXPECT_EQ(profile_.ReadInt("Status", "F", 9), 9);
}

struct IntCase {
  int value;
  std::string text;
};

std::ostream& operator<<(std::ostream& out, const IntCase& c) { return out << c.value; }

// WithParamInterface adds only the parameter; TestWithParam would bring in a second testing::Test
// base beside the fixture's own.
class WriteIntTest : public ProfileFileTest, public testing::WithParamInterface<IntCase> {};

TEST_P(WriteIntTest, WritesDecimalText) {
  ASSERT_EQ(profile_.WriteInt("Status", "CollectionCount", GetParam().value), 1);
  EXPECT_EQ(TempPrefix::ReadFile(file_), "[Status]\r\nCollectionCount=" + GetParam().text + "\r\n");
  // 12345 is not among the table's values, so falling back to the default cannot pass for a
  // successful read.
  EXPECT_EQ(profile_.ReadInt("Status", "CollectionCount", 12345), GetParam().value);
}

// INT_MIN has no positive counterpart in int, so a conversion that negates first would overflow on
// that row.
INSTANTIATE_TEST_SUITE_P(Table, WriteIntTest,
                         testing::Values(IntCase{0, "0"}, IntCase{1, "1"}, IntCase{-5, "-5"},
                                         IntCase{42, "42"}, IntCase{100, "100"},
                                         IntCase{-1000, "-1000"}, IntCase{INT_MAX, "2147483647"},
                                         IntCase{INT_MIN, "-2147483648"}));

TEST_F(ProfileFileTest, WritesCreateAndReplace) {
  ASSERT_EQ(profile_.WriteString("Status", "CollectionCount", "1"), 1);
  ASSERT_EQ(profile_.WriteString("Collections", "1", "C:\\G\\Sunsets\\pics.aur"), 1);
  ASSERT_EQ(profile_.WriteString("collections", "1", "C:\\G\\Ocean\\pics.aur"), 1);
  ASSERT_EQ(profile_.WriteString("Collections", "2", ""), 1);
  // The lower-case "collections" write replaced key 1 in place: the header keeps its first
  // spelling and no second section appears. An empty value still leaves the line "2=".
  EXPECT_EQ(TempPrefix::ReadFile(file_),
            "[Status]\r\nCollectionCount=1\r\n"
            "[Collections]\r\n1=C:\\G\\Ocean\\pics.aur\r\n2=\r\n");
}

TEST_F(ProfileFileTest, FailedWritesReturnZero) {
  CProfileFile in_missing_folder;
  in_missing_folder.SetFileName("C:\\nope\\collectn.ini");
  EXPECT_EQ(in_missing_folder.WriteString("S", "k", "v"), 0);
  EXPECT_EQ(in_missing_folder.WriteInt("S", "k", 1), 0);

  TempPrefix::WriteFile(file_, "[S]\r\nk=1\r\n");
  ASSERT_EQ(::chmod(file_.c_str(), 0444), 0);
  EXPECT_EQ(profile_.WriteString("S", "k", "2"), 0);
  EXPECT_EQ(profile_.WriteInt("S", "k", 2), 0);
  // A refused write must leave the old contents intact, not truncated.
  EXPECT_EQ(TempPrefix::ReadFile(file_), "[S]\r\nk=1\r\n");
}

TEST_F(ProfileFileTest, FullPathNamesThatVeryFile) {
  prefix_.MakeFolderOnC("pkg");
  TempPrefix::WriteFile(prefix_.drive_c() + "/pkg/collectn.ini",
                        "[General]\r\nBaseDir=Sunsets\r\n");
  TempPrefix::WriteFile(file_, "[General]\r\nBaseDir=Wrong\r\n");
  // Makes the host's current directory the one that holds collectn.ini. A bare name looked up
  // there would find "Sunsets", so the empty result below shows that the lookup went elsewhere.
  TempPrefix::ChangeHostDirectory(prefix_.drive_c() + "/pkg");
  CProfileFile collection;
  collection.SetFileName("C:\\pkg\\collectn.ini");
  EXPECT_EQ(collection.ReadString("General", "BaseDir", ""), "Sunsets");
  CProfileFile bare;
  bare.SetFileName("collectn.ini");  // the Windows directory, not the current one
  EXPECT_EQ(bare.ReadString("General", "BaseDir", ""), "");
}

}  // namespace
