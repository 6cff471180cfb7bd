// The resources the Windows program carries, read back from this test program, which
// links the same resource object: the dialog template as the dialog manager reads it,
// the icon group, the version resource as Windows' version functions give it, and the
// manifest, with the common controls it asks for in use.

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/windows/windows_api.h"
#include "resource_ids.h"

namespace {

constexpr WORD kUsEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

/// The bytes of a resource in U.S. English; empty when there is none.
std::string ResourceBytes(LPCSTR type, int id) {
  HMODULE module = ::GetModuleHandleA(nullptr);
  HRSRC found = ::FindResourceExA(module, type, MAKEINTRESOURCEA(id), kUsEnglish);
  if (found == nullptr) return {};
  const void* data = ::LockResource(::LoadResource(module, found));
  return std::string(static_cast<const char*>(data), ::SizeofResource(module, found));
}

/// Reads a dialog template's fields in order.
class TemplateReader {
 public:
  explicit TemplateReader(std::string bytes) : bytes_(std::move(bytes)) {}

  template <typename T>
  T Read() {
    T value{};
    if (at_ + sizeof(T) <= bytes_.size()) std::memcpy(&value, bytes_.data() + at_, sizeof(T));
    at_ += sizeof(T);
    return value;
  }
  /// A UTF-16 string to its terminator, as ASCII (the template's texts are).
  std::string String() {
    std::string text;
    for (char16_t c; (c = Read<char16_t>()) != 0 && at_ <= bytes_.size();) {
      text += static_cast<char>(c);
    }
    return text;
  }
  /// A name or an ordinal (0xFFFF and the number): the ordinal as "#n".
  std::string NameOrOrdinal() {
    const std::size_t start = at_;
    if (Read<std::uint16_t>() == 0xFFFF) return "#" + std::to_string(Read<std::uint16_t>());
    at_ = start;
    return String();
  }
  void AlignToDword() { at_ = (at_ + 3) & ~std::size_t{3}; }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

struct Control {
  std::uint32_t helpId, exStyle, style;
  std::int16_t x, y, cx, cy;
  std::uint32_t id;
  std::string windowClass, text;
  std::uint16_t extraBytes;
};

TEST(ResourcesTest, TheDialogTemplateIsTheSetupDialog) {
  TemplateReader dialog(ResourceBytes(MAKEINTRESOURCEA(5) /* RT_DIALOG */, IDD_INSTALLER));
  EXPECT_EQ(dialog.Read<std::uint16_t>(), 1);  // an extended template
  EXPECT_EQ(dialog.Read<std::uint16_t>(), 0xFFFF);
  EXPECT_EQ(dialog.Read<std::uint32_t>(), 0u);           // help id
  EXPECT_EQ(dialog.Read<std::uint32_t>(), 0x00040000u);  // WS_EX_APPWINDOW
  EXPECT_EQ(dialog.Read<std::uint32_t>(), 0x90C800C0u);
  const auto count = dialog.Read<std::uint16_t>();
  EXPECT_EQ(dialog.Read<std::int16_t>(), 0);
  EXPECT_EQ(dialog.Read<std::int16_t>(), 0);
  EXPECT_EQ(dialog.Read<std::int16_t>(), 255);
  EXPECT_EQ(dialog.Read<std::int16_t>(), 44);
  EXPECT_EQ(dialog.NameOrOrdinal(), "");  // no menu
  EXPECT_EQ(dialog.NameOrOrdinal(), "");  // no class of its own
  EXPECT_EQ(dialog.String(), "Glimmora Collection Setup");
  EXPECT_EQ(dialog.Read<std::uint16_t>(), 8);  // points
  EXPECT_EQ(dialog.Read<std::uint16_t>(), 0);  // weight
  EXPECT_EQ(dialog.Read<std::uint8_t>(), 0);   // not italic
  EXPECT_EQ(dialog.Read<std::uint8_t>(), 1);   // DEFAULT_CHARSET
  EXPECT_EQ(dialog.String(), "MS Sans Serif");

  ASSERT_EQ(count, 2);
  std::vector<Control> controls;
  for (int i = 0; i < count; ++i) {
    dialog.AlignToDword();
    Control c{};
    c.helpId = dialog.Read<std::uint32_t>();
    c.exStyle = dialog.Read<std::uint32_t>();
    c.style = dialog.Read<std::uint32_t>();
    c.x = dialog.Read<std::int16_t>();
    c.y = dialog.Read<std::int16_t>();
    c.cx = dialog.Read<std::int16_t>();
    c.cy = dialog.Read<std::int16_t>();
    c.id = dialog.Read<std::uint32_t>();
    c.windowClass = dialog.NameOrOrdinal();
    c.text = dialog.NameOrOrdinal();
    c.extraBytes = dialog.Read<std::uint16_t>();
    controls.push_back(c);
  }
  // In template order, which is also their Z order: the progress bar, then the status.
  const Control expected[] = {
      {0, 0, 0x50800000u, 7, 23, 235, 12, IDC_PROGRESS, "msctls_progress32", "Progress1", 0},
      {0, 0, 0x50020000u, 7, 7, 235, 10, IDC_STATUS, "#130", "", 0},
  };
  for (int i = 0; i < 2; ++i) {
    const Control& c = controls[i];
    const Control& e = expected[i];
    EXPECT_EQ(c.id, e.id);
    EXPECT_EQ(c.helpId, e.helpId) << c.id;
    EXPECT_EQ(c.exStyle, e.exStyle) << c.id;
    EXPECT_EQ(c.style, e.style) << c.id;
    EXPECT_EQ(c.x, e.x) << c.id;
    EXPECT_EQ(c.y, e.y) << c.id;
    EXPECT_EQ(c.cx, e.cx) << c.id;
    EXPECT_EQ(c.cy, e.cy) << c.id;
    // Class names are found without regard to case; the resource compiler writes them
    // in capitals.
    EXPECT_EQ(::lstrcmpiA(c.windowClass.c_str(), e.windowClass.c_str()), 0)
        << c.id << ": " << c.windowClass;
    EXPECT_EQ(c.text, e.text) << c.id;
    EXPECT_EQ(c.extraBytes, e.extraBytes) << c.id;
  }
}

TEST(ResourcesTest, TheIconGroupHoldsA32And16PixelImageOf16ColoursEach) {
  const std::string group = ResourceBytes(MAKEINTRESOURCEA(14) /* RT_GROUP_ICON */, IDI_MAINFRAME);
  ASSERT_GE(group.size(), 6u);
  TemplateReader reader(group);
  EXPECT_EQ(reader.Read<std::uint16_t>(), 0);
  EXPECT_EQ(reader.Read<std::uint16_t>(), 1);  // icons
  ASSERT_EQ(reader.Read<std::uint16_t>(), 2);
  for (const int size : {32, 16}) {
    EXPECT_EQ(reader.Read<std::uint8_t>(), size);  // width
    EXPECT_EQ(reader.Read<std::uint8_t>(), size);  // height
    EXPECT_EQ(reader.Read<std::uint8_t>(), 16);    // colours
    reader.Read<std::uint8_t>();
    EXPECT_EQ(reader.Read<std::uint16_t>(), 1);  // planes
    EXPECT_EQ(reader.Read<std::uint16_t>(), 4);  // bits per pixel
    reader.Read<std::uint32_t>();
    reader.Read<std::uint16_t>();
    const HANDLE image = ::LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_MAINFRAME),
                                      IMAGE_ICON, size, size, 0);
    ASSERT_NE(image, nullptr) << size;
    ICONINFO info{};
    ASSERT_TRUE(::GetIconInfo(static_cast<HICON>(image), &info));
    BITMAP bitmap{};
    ::GetObjectA(info.hbmColor, sizeof bitmap, &bitmap);
    EXPECT_EQ(bitmap.bmWidth, size);
    EXPECT_EQ(bitmap.bmHeight, size);
    ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
    ::DestroyIcon(static_cast<HICON>(image));
  }
}

TEST(ResourcesTest, TheVersionResourceSays1_0_0_1) {
  char path[MAX_PATH] = "";
  ASSERT_NE(::GetModuleFileNameA(nullptr, path, MAX_PATH), 0u);
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeA(path, &ignored);
  ASSERT_NE(size, 0u);
  std::vector<char> block(size);
  ASSERT_TRUE(::GetFileVersionInfoA(path, 0, size, block.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(::VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001u);
  EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
  EXPECT_EQ(fixed->dwFileFlags, 0u);
  EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
  EXPECT_EQ(fixed->dwFileSubtype, 0u);
  EXPECT_EQ(fixed->dwFileDateMS, 0u);
  EXPECT_EQ(fixed->dwFileDateLS, 0u);

  WORD* translation = nullptr;
  ASSERT_TRUE(::VerQueryValueA(block.data(), "\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
  ASSERT_EQ(length, 4u);
  EXPECT_EQ(translation[0], 0x0409);
  EXPECT_EQ(translation[1], 0x04B0);

  struct Field {
    const char* name;
    std::string value;
  };
  for (const Field& field : {
           Field{"FileVersion", "1, 0, 0, 1"},
           Field{"ProductVersion", "1, 0, 0, 1"},
           Field{"Comments", ""},
           Field{"LegalTrademarks", ""},
           Field{"PrivateBuild", ""},
           Field{"SpecialBuild", ""},
           Field{"CompanyName", GLIMMORA_COMPANY_NAME},
           Field{"FileDescription", GLIMMORA_FILE_DESCRIPTION},
           Field{"InternalName", GLIMMORA_INTERNAL_NAME},
           Field{"LegalCopyright", GLIMMORA_LEGAL_NOTICE},
           Field{"OriginalFilename", "glimmora-setup.exe"},
           Field{"ProductName", GLIMMORA_PRODUCT_NAME},
       }) {
    const std::string query = std::string("\\StringFileInfo\\040904b0\\") + field.name;
    char* value = nullptr;
    UINT chars = 0;
    ASSERT_TRUE(
        ::VerQueryValueA(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &chars))
        << field.name;
    EXPECT_EQ(std::string(value, std::strlen(value)), field.value) << field.name;
  }
}

TEST(ResourcesTest, TheManifestAsksForAdministratorsAndTheCommonControls6InUse) {
  const std::string manifest = ResourceBytes(MAKEINTRESOURCEA(24) /* RT_MANIFEST */, 1);
  for (const char* part : {"name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
                           "level=\"requireAdministrator\" uiAccess=\"false\"",
                           ">PerMonitorV2, System</dpiAwareness>", ">true</dpiAware>"}) {
    EXPECT_NE(manifest.find(part), std::string::npos) << part;
  }
  // The system read it: the progress bar's library is the version 6 that the
  // manifest names, from the side-by-side store, not the one in the system folder.
  const HMODULE controls = ::GetModuleHandleA("comctl32.dll");
  ASSERT_NE(controls, nullptr);
  char path[MAX_PATH] = "";
  ::GetModuleFileNameA(controls, path, MAX_PATH);
  std::string lowered = path;
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_NE(lowered.find("\\winsxs\\"), std::string::npos) << path;
  EXPECT_NE(lowered.find("microsoft.windows.common-controls_6595b64144ccf1df_6.0."),
            std::string::npos)
      << path;
}

}  // namespace
