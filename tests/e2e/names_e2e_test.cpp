// Names as the viewer's Wine sees them, through the real program: Windows texts in the
// code page that Wine gives the locale, host names in UTF-8, Wine's short names, the
// trailing dot of a folder, DOS devices and the length the viewer can open.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/names/resolve.h"
#include "support/host_probes.h"
#include "support/prefix.h"
#include "support/program_run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Prefix;
using testing_support::RunOptions;
using testing_support::RunResult;

const std::string kSetup = GLIMMORA_SETUP_PATH;
const std::string kEmail = GLIMMORA_SUPPORT_EMAIL;

// ---- One run per family of code pages ----

/// A locale and the names of one installation in its code page, with the UTF-8 names
/// that Wine keeps on disk for them.
struct LocaleCase {
  const char* name;
  const char* locale;  ///< LC_ALL; nothing needs to be installed
  unsigned code_page;
  std::string viewer_ansi;  ///< the viewer's folder below C:\Programme
  std::string viewer_host;
  std::string base_ansi;  ///< BaseDir
  std::string base_host;
  std::string file_ansi;  ///< a listed file, as it is installed (in lower case)
  std::string file_host;
  std::string file_in_package;  ///< the same file in the package, in another case
};

void PrintTo(const LocaleCase& c, std::ostream* out) { *out << c.name; }

class CodePageRunTest : public testing::TestWithParam<LocaleCase> {
 protected:
  RunResult RunSetup() const {
    RunOptions options;
    options.environment = {std::string("LC_ALL=") + GetParam().locale};
    const RunResult result = testing_support::Run(kSetup, prefix_, package_, options);
    if (result.timed_out) ADD_FAILURE() << "the program did not end within 60 s";
    return result;
  }

  Prefix prefix_;
  std::string package_ = prefix_.root() + "/package";
};

TEST_P(CodePageRunTest, InstallsUnderWinesHostNamesAndRegistersWhatTheViewerOpens) {
  const LocaleCase& c = GetParam();
  const std::string viewer = prefix_.MakeFolderOnC("Programme/" + c.viewer_host);
  const std::string profile = prefix_.C("windows/glimmora.ini");
  const std::string viewer_ini =
      "[Paths]\r\nProgramPath=C:\\Programme\\" + c.viewer_ansi + "\\glimmora.exe\r\n";
  prefix_.InstallViewer(viewer, viewer_ini);
  fs::create_directories(package_);
  Prefix::WriteFile(package_ + "/collectn.ini", "[General]\r\nBaseDir=" + c.base_ansi + "\r\n");
  Prefix::WriteFile(package_ + "/" + c.file_in_package, "picture");
  Prefix::WriteFile(package_ + "/pics.aur", "album");
  Prefix::WriteFile(package_ + "/filelist.txt", c.file_ansi + "\r\nPICS.AUR\r\n");

  const RunResult run = RunSetup();
  ASSERT_EQ(run.status, 0) << run;
  EXPECT_EQ(run.err, "");
  const std::string target = viewer + "/" + c.base_host;
  EXPECT_EQ(Prefix::ReadFile(target + "/" + c.file_host), "picture");
  EXPECT_EQ(Prefix::ReadFile(target + "/pics.aur"), "album");
  // Nothing under the code page's bytes taken as a host name.
  EXPECT_FALSE(fs::exists(prefix_.C("Programme/" + c.viewer_ansi)));

  const std::string album = "C:\\Programme\\" + c.viewer_ansi + "\\" + c.base_ansi + "\\pics.aur";
  const std::string registered =
      viewer_ini + "[Status]\r\nCollectionCount=1\r\n[Collections]\r\n1=" + album + "\r\n";
  EXPECT_EQ(Prefix::ReadFile(profile), registered);
  // What Wine's file functions make of those bytes in that code page: the album.
  platform::Resolver viewers_wine = prefix_.NewResolver({c.code_page, true});
  const auto opened = viewers_wine.ResolveHostFile(album);
  ASSERT_TRUE(opened.has_value());
  EXPECT_TRUE(opened->exists);
  EXPECT_EQ(fs::canonical(opened->path), fs::canonical(target + "/pics.aur"));

  // A second run finds the collection listed.
  const RunResult again = RunSetup();
  EXPECT_EQ(again.status, 0) << again;
  EXPECT_EQ(Prefix::ReadFile(profile), registered);
}

// The 932 names have no trail byte that is an upper-case ASCII letter or '\': those
// need the program's lower-casing and searches to step over whole characters of the
// code page, which the locale here (not installed, so C) does not do.
INSTANTIATE_TEST_SUITE_P(
    Locales, CodePageRunTest,
    testing::Values(
        LocaleCase{"Western1252", "C.UTF-8", 1252, "Glimm\xF6ra", "Glimm\xC3\xB6ra", "Sch\xF6n",
                   "Sch\xC3\xB6n", "caf\xE9.jpg", "caf\xC3\xA9.jpg", "CAF\xC3\x89.JPG"},
        LocaleCase{"Cyrillic1251", "ru_RU.UTF-8", 1251, "\xC3\xEB\xE8\xEC\xEC\xEE\xF0\xE0",
                   "\xD0\x93\xD0\xBB\xD0\xB8\xD0\xBC\xD0\xBC\xD0\xBE\xD1\x80\xD0\xB0",  // Глиммора
                   "\xCC\xEE\xF0\xE5", "\xD0\x9C\xD0\xBE\xD1\x80\xD0\xB5",              // Море
                   "\xEF\xEB\xFF\xE6.jpg", "\xD0\xBF\xD0\xBB\xD1\x8F\xD0\xB6.jpg",  // пляж
                   "\xD0\x9F\xD0\x9B\xD0\xAF\xD0\x96.jpg"},                         // ПЛЯЖ
        LocaleCase{"Japanese932", "ja_JP.UTF-8", 932, "\x83\x8A\x83\x82\x83\x89",
                   "\xE3\x83\xAA\xE3\x83\xA2\xE3\x83\xA9",                  // リモラ
                   "\x97\x5B\x93\xFA", "\xE5\xA4\x95\xE6\x97\xA5",          // 夕日
                   "\x95\x6C\x95\xD3.jpg", "\xE6\xB5\x9C\xE8\xBE\xBA.jpg",  // 浜辺
                   "\xE6\xB5\x9C\xE8\xBE\xBA.JPG"}),
    [](const testing::TestParamInfo<LocaleCase>& param) { return param.param.name; });

// ---- Bad input: a clear message that names the file, and nothing changed ----

class NameRulesRunTest : public testing::Test {
 protected:
  NameRulesRunTest() {
    prefix_.InstallViewer(viewer_, kViewerIni);
    fs::create_directories(package_);
    SetBaseDir("Sunsets");
    Package("a.jpg", "A");
    Package("pics.aur", "album");
    Package("filelist.txt", "a.jpg\r\npics.aur\r\n");
  }

  void Package(const std::string& name, const std::string& bytes) const {
    Prefix::WriteFile(package_ + "/" + name, bytes);
  }
  void SetBaseDir(const std::string& base) const {
    Package("collectn.ini", "[General]\r\nBaseDir=" + base + "\r\n");
  }
  void SetProgramPath(const std::string& path) const {
    Prefix::WriteFile(profile_, "[Paths]\r\nProgramPath=" + path + "\r\n");
  }

  RunResult RunSetup(const std::string& locale = "C.UTF-8") const {
    RunOptions options;
    options.environment = {"LC_ALL=" + locale};
    const RunResult result = testing_support::Run(kSetup, prefix_, package_, options);
    if (result.timed_out) ADD_FAILURE() << "the program did not end within 60 s";
    return result;
  }

  static inline const std::string kViewerIni =
      "[Paths]\r\nProgramPath=C:\\Program Files\\Glimmora\\glimmora.exe\r\n";
  Prefix prefix_;
  std::string viewer_ = prefix_.MakeFolderOnC("Program Files/Glimmora");
  std::string package_ = prefix_.root() + "/package";
  std::string profile_ = prefix_.C("windows/glimmora.ini");
};

// Wine's short names are what a viewer started through them writes into its profile.
TEST_F(NameRulesRunTest, AShortProgramPathFindsTheViewer) {
  for (const char* program_path :
       {"C:\\PROG~FBU\\Glimmora\\glimmora.exe", "c:\\prog~fbu\\GLIMMORA\\glimmora.exe"}) {
    SetProgramPath(program_path);
    const RunResult run = RunSetup();
    EXPECT_EQ(run.status, 0) << program_path << ": " << run;
    EXPECT_EQ(Prefix::ReadFile(viewer_ + "/Sunsets/a.jpg"), "A") << program_path;
    std::string album = program_path;
    album.replace(album.rfind('\\') + 1, std::string::npos, "Sunsets\\pics.aur");
    EXPECT_NE(Prefix::ReadFile(profile_).find("=" + album + "\r\n"), std::string::npos)
        << Prefix::ReadFile(profile_);
    fs::remove_all(viewer_ + "/Sunsets");
  }
  EXPECT_FALSE(fs::exists(prefix_.C("PROG~FBU")));
}

// Windows' own PROGRA~1 names nothing under Wine 8.
TEST_F(NameRulesRunTest, AWindowsStyleShortNameDoesNot) {
  SetProgramPath("C:\\PROGRA~1\\Glimmora\\glimmora.exe");
  const RunResult run = RunSetup();
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("looked for C:\\PROGRA~1\\Glimmora\\sglmexec.exe"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("does not seem to be installed"), std::string::npos) << run.err;
}

// "Sunsets." is the folder "Sunsets" to the viewer: made so, and the album that names
// it through the dot is the one installed; a rerun lists it once.
TEST_F(NameRulesRunTest, ATrailingDotOfTheBaseFolderIsDroppedAsWineDropsIt) {
  SetBaseDir("Sunsets.");
  for (int run_number = 0; run_number < 2; ++run_number) {
    const RunResult run = RunSetup();
    EXPECT_EQ(run.status, 0) << run;
  }
  EXPECT_EQ(Prefix::ReadFile(viewer_ + "/Sunsets/a.jpg"), "A");
  EXPECT_FALSE(fs::exists(viewer_ + "/Sunsets."));
  const std::string album = "C:\\Program Files\\Glimmora\\Sunsets.\\pics.aur";
  EXPECT_EQ(Prefix::ReadFile(profile_),
            kViewerIni + "[Status]\r\nCollectionCount=1\r\n[Collections]\r\n1=" + album + "\r\n");
  platform::Resolver viewers_wine = prefix_.NewResolver();
  const auto opened = viewers_wine.ResolveHostFile(album);
  ASSERT_TRUE(opened.has_value());
  EXPECT_TRUE(opened->exists);
}

struct RefusedCase {
  const char* name;
  std::string base_dir;
  std::string list;  ///< filelist.txt; every file it names is in the package
  std::string locale;
  /// What standard error says, in this order: the note, then the message (which
  /// names the file); "" for no note.
  std::string note;
  std::string message;
  bool collection_folder_made = false;
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class RefusedRunTest : public NameRulesRunTest, public testing::WithParamInterface<RefusedCase> {};

// Parts of a name that a terminal may show otherwise (a byte of the code page) are
// not compared: only that the note and the message come, in that order, each as a line.
TEST_P(RefusedRunTest, SaysSoAndChangesNothingOutsideTheCollectionFolder) {
  const RefusedCase& c = GetParam();
  SetBaseDir(c.base_dir);
  Package("filelist.txt", c.list);
  for (std::string_view rest = c.list; !rest.empty();) {
    const std::string_view line = rest.substr(0, rest.find("\r\n"));
    Package(std::string(line), "x");
    rest.remove_prefix(std::min(rest.size(), line.size() + 2));
  }
  const auto before = testing_support::TakeSnapshot(prefix_.prefix());

  const RunResult run = RunSetup(c.locale);
  EXPECT_EQ(run.status, 1) << run;
  const std::size_t note = c.note.empty() ? 0 : run.err.find(c.note);
  EXPECT_NE(note, std::string::npos) << run.err;
  EXPECT_NE(run.err.find(c.message, note), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'),
            (c.note.empty() ? 1 : 2) + std::count(c.message.begin(), c.message.end(), '\n'))
      << run.err;
  EXPECT_EQ(Prefix::ReadFile(profile_), kViewerIni);
  // Only the collection folder (a copy that the viewer could not open fails in it).
  auto after = testing_support::TakeSnapshot(prefix_.prefix());
  std::erase_if(after, [&](const auto& entry) {
    return c.collection_folder_made &&
           entry.first.starts_with("/drive_c/Program Files/Glimmora/" + c.base_dir);
  });
  EXPECT_EQ(after, before);
}

const std::string kLongName(200, 'x');  // C:\Program Files\Glimmora\ is 26 characters
const std::string kLongBase = kLongName + "\\" + std::string(40, 'y');  // 267 with "\"

const std::string kNoBaseDir = "Missing [BaseDir] in the collection.ini file. Contact " + kEmail;
const std::string kNotInArchive = "] does not exist in the archive. Contact " + kEmail;

INSTANTIATE_TEST_SUITE_P(
    Names, RefusedRunTest,
    testing::Values(
        RefusedCase{"DeviceBaseDir", "con", "a.jpg\r\n", "C.UTF-8", "", kNoBaseDir},
        RefusedCase{"DeviceWithExtensionInTheBaseDir", "Sunsets\\Aux.Photos", "a.jpg\r\n",
                    "C.UTF-8", "", kNoBaseDir},
        RefusedCase{"DeviceEntry", "Sunsets", "a.jpg\r\nlpt1.x.jpg\r\n", "C.UTF-8", "",
                    "[lpt1.x.jpg" + kNotInArchive},
        RefusedCase{
            "BaseFolderLongerThanTheViewerOpens", kLongBase, "a.jpg\r\n", "C.UTF-8",
            "C:\\Program Files\\Glimmora\\" + kLongBase +
                "\\: longer than the 260 characters that the viewer can open",
            "Unable to create directory [C:\\Program Files\\Glimmora\\" + kLongBase + "\\]."},
        RefusedCase{"FileLongerThanTheViewerOpens", kLongName,
                    "a.jpg\r\n" + std::string(40, 'z') + ".jpg\r\n", "C.UTF-8",
                    "c:\\program files\\glimmora\\" + kLongName + "\\" + std::string(40, 'z') +
                        ".jpg: longer than the 260 characters that the viewer can open",
                    "\\" + std::string(40, 'z') + ".jpg] to [c:\\program files\\glimmora\\" +
                        kLongName + "\\" + std::string(40, 'z') + ".jpg]",
                    true},
        RefusedCase{"EntryWithoutASpellingInTheCodePage", "Sunsets", "a.jpg\r\nbad\x81\x20.jpg\r\n",
                    "ja_JP.UTF-8",
                    ".jpg: a byte of this name is no character of code page 932, the viewer's",
                    kNotInArchive},
        RefusedCase{"NonAsciiNameUnderALocaleThatIsNotUtf8", "Sch\xF6n", "a.jpg\r\n", "C",
                    "\\: a name with characters beyond ASCII needs a UTF-8 locale, as Wine keeps "
                    "such names on disk (the locale is C)",
                    "Unable to create directory [C:\\Program Files\\Glimmora\\Sch"}),
    [](const testing::TestParamInfo<RefusedCase>& param) { return param.param.name; });

}  // namespace
