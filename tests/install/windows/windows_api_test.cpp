// The program's own names beside <windows.h>. The shared headers come first, as in a
// Windows part that includes them ahead of the wrapper; each use below would reach a
// Win32 A function, or fail to compile, if the wrapper left a macro of that name.

#include <cstdint>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include "fs/file_system.h"
#include "install/installer_view.h"
#include "install/string_table.h"
#include "platform/files/file_info.h"
#include "platform/names/current_directory.h"
#include "platform/profiles/profile_store.h"
#include "platform/text/code_page.h"

#include "platform/base/windows/windows_api.h"

namespace {

// An override of a method that a macro renamed on one side only does not compile.
class NoteView : public InstallerView {
 public:
  void MessageBox(const std::string& text) override { last_box = text; }
  std::string last_box;
};

// The host layer's functions and methods are found under their own names (checked
// without calling them: the Windows build does not hold their bodies yet).
using CopyByNames = BOOL (CFileSystem::*)(const std::string&, const std::string&,
                                          std::uint32_t) const;
static_assert(
    std::is_same_v<decltype(static_cast<CopyByNames>(&CFileSystem::CopyFile)), CopyByNames>);
static_assert(std::is_function_v<decltype(platform::CreateDirectory)>);
static_assert(std::is_function_v<decltype(platform::GetFileAttributes)>);
static_assert(std::is_function_v<decltype(platform::GetCurrentDirectory)>);
static_assert(std::is_function_v<decltype(platform::SetCurrentDirectory)>);
static_assert(std::is_function_v<decltype(platform::GetProfileString)>);
static_assert(std::is_function_v<decltype(platform::GetProfileInt)>);
static_assert(std::is_function_v<decltype(platform::WriteProfileString)>);

TEST(WindowsApiTest, TheProgramsOwnFunctionsAnswerUnderTheirNames) {
  EXPECT_EQ(LoadString(IDS_NO_FILELIST), "Cannot find [filelist.txt] file.");
  EXPECT_EQ(platform::FindText("C:\\x", ":\\"), 1);
  // The Win32 functions stay reachable by their A names.
  EXPECT_NE(GetACP(), 0u);
}

}  // namespace
