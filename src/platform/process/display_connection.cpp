/*
 * Tests a display by opening a connection through the client library and closing it at once. Each
 * test loads its library at run time and finds the functions by name, so a missing library or
 * function gives false instead of a failed start. The functions are called only while the
 * LoadedLibrary lives, since its destructor unloads the code they point to.
 */
#include "platform/process/display_connection.h"

#include <dirent.h>
#include <dlfcn.h>

#include <string_view>

namespace platform {
namespace {

// A library loaded for one question, and unloaded after it.
class LoadedLibrary {
 public:
  // RTLD_NOW binds every symbol here, so an incomplete library fails at loading, not in a later
  // call; the null handle then makes Find give null.
  explicit LoadedLibrary(const char* name) : handle_(dlopen(name, RTLD_NOW | RTLD_LOCAL)) {}
  ~LoadedLibrary() {
    if (handle_ != nullptr) dlclose(handle_);
  }
  // A copy would close the same handle a second time.
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  template <typename Function>
  Function* Find(const char* symbol) const {
    // The cast is unchecked: Function has to match the C declaration of the symbol.
    return handle_ != nullptr ? reinterpret_cast<Function*>(dlsym(handle_, symbol)) : nullptr;
  }

 private:
  void* handle_;
};

}  // namespace

bool XDisplayOpens(const std::string& display) {
  // The three functions of libxcb that a connection test needs, as C declares them.
  using Connect = void*(const char*, int*);
  using HasError = int(void*);
  using Disconnect = void(void*);
  LoadedLibrary xcb("libxcb.so.1");
  auto* connect = xcb.Find<Connect>("xcb_connect");
  auto* has_error = xcb.Find<HasError>("xcb_connection_has_error");
  auto* disconnect = xcb.Find<Disconnect>("xcb_disconnect");
  if (connect == nullptr || has_error == nullptr || disconnect == nullptr) return false;
  void* connection = connect(display.c_str(), nullptr);
  if (connection == nullptr) return false;
  // xcb_connect reports failure through a connection in an error state, so a non-null pointer
  // alone proves nothing.
  const bool opened = has_error(connection) == 0;
  disconnect(connection);  // also frees a connection that failed
  return opened;
}

bool WaylandDisplayOpens(const std::string& display) {
  using Connect = void*(const char*);
  using Disconnect = void(void*);
  LoadedLibrary wayland("libwayland-client.so.0");
  auto* connect = wayland.Find<Connect>("wl_display_connect");
  auto* disconnect = wayland.Find<Disconnect>("wl_display_disconnect");
  if (connect == nullptr || disconnect == nullptr) return false;
  void* connection = connect(display.c_str());
  // Here null itself is the failure, so no error query is needed.
  if (connection == nullptr) return false;
  disconnect(connection);
  return true;
}

bool FolderHoldsEntryStartingWith(const std::string& folder, const std::string& prefix) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return false;
  bool found = false;
  while (const dirent* entry = readdir(dir)) {
    // An empty prefix matches the first entry read, even ".".
    if (std::string_view(entry->d_name).starts_with(prefix)) {
      found = true;
      break;
    }
  }
  closedir(dir);
  return found;
}

}  // namespace platform
