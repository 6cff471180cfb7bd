#include "shell/display_probe.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

#if GLIMMORA_HAVE_QT
#include <QLibraryInfo>
#endif

#include "platform/process/display_connection.h"

namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

/// The platform names of a QT_QPA_PLATFORM value, without their options:
///   "wayland;xcb"           => wayland, xcb
///   "xcb:nomitshm"          => xcb
///   "offscreen"             => offscreen
std::vector<std::string> PlatformNames(std::string_view value) {
  std::vector<std::string> names;
  while (!value.empty()) {
    const std::size_t end = value.find(';');
    std::string_view item = value.substr(0, end);
    item = item.substr(0, item.find(':'));
    if (!item.empty()) names.emplace_back(item);
    if (end == std::string_view::npos) break;
    value.remove_prefix(end + 1);
  }
  return names;
}

bool IsWaylandPlatform(std::string_view name) { return name.rfind("wayland", 0) == 0; }

/// True when Qt has a Wayland platform plugin, in its own plugin folder or in one
/// that QT_PLUGIN_PATH adds.
bool HaveWaylandPlugin() {
#if GLIMMORA_HAVE_QT
  std::vector<std::string> folders = {QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString()};
  const char* pluginPath = std::getenv("QT_PLUGIN_PATH");
  std::string_view extra = pluginPath != nullptr ? pluginPath : "";
  while (!extra.empty()) {
    const std::size_t end = extra.find(':');
    if (end != 0) folders.emplace_back(extra.substr(0, end));
    if (end == std::string_view::npos) break;
    extra.remove_prefix(end + 1);
  }
  for (const std::string& folder : folders) {
    if (!folder.empty() &&
        platform::FolderHoldsEntryStartingWith(folder + "/platforms", "libqwayland")) {
      return true;
    }
  }
#endif
  return false;
}

/// Why the xcb platform cannot be used, for a DISPLAY value:
///   ""    =>  "DISPLAY is not set"
///   ":0"  =>  "cannot open display :0"
std::string X11Failure(const std::string& display) {
  return display.empty() ? "DISPLAY is not set" : "cannot open display " + display;
}

/// Why a Wayland platform cannot be used, for a WAYLAND_DISPLAY value:
///   ""                      =>  "WAYLAND_DISPLAY is not set"
///   "wayland-0", no plugin  =>  "Qt has no Wayland platform plugin"
///   "wayland-0"             =>  "cannot open display wayland-0" (no compositor)
std::string WaylandFailure(const std::string& display, const DisplayProbes& probes) {
  if (display.empty()) return "WAYLAND_DISPLAY is not set";
  if (!probes.haveWaylandPlugin()) return "Qt has no Wayland platform plugin";
  return "cannot open display " + display;
}

}  // namespace

FrontEndChoice ChooseFrontEnd(const DisplayEnvironment& environment, const DisplayProbes& probes) {
  FrontEndChoice choice;
  const std::string& x11 = environment.display;
  const std::string& wayland = environment.waylandDisplay;
  if (!environment.haveQt || (x11.empty() && wayland.empty())) return choice;

  auto x11Opens = [&] { return !x11.empty() && probes.openX11(x11); };
  auto waylandOpens = [&] {
    return !wayland.empty() && probes.haveWaylandPlugin() && probes.openWayland(wayland);
  };

  const std::vector<std::string> named = PlatformNames(environment.qpaPlatform);
  if (!named.empty()) {
    // Qt tries the named platforms in turn; one that is not a display of ours is
    // Qt's own business. When none opens, the line names what was asked for and why
    // each failed: the other display was never the question.
    std::vector<std::string> reasons;
    for (const std::string& name : named) {
      const bool isWayland = IsWaylandPlatform(name);
      const bool opens = name == "xcb" ? x11Opens() : isWayland ? waylandOpens() : true;
      if (opens) {
        choice.frontEnd = FrontEnd::kQtDialog;
        return choice;
      }
      const std::string reason = isWayland ? WaylandFailure(wayland, probes) : X11Failure(x11);
      if (std::find(reasons.begin(), reasons.end(), reason) == reasons.end()) {
        reasons.push_back(reason);
      }
    }
    choice.failure = "QT_QPA_PLATFORM=" + environment.qpaPlatform + ": ";
    for (std::size_t i = 0; i < reasons.size(); ++i) {
      choice.failure += (i == 0 ? "" : ", ") + reasons[i];
    }
    return choice;
  }
  if (x11Opens()) {
    choice.frontEnd = FrontEnd::kQtDialog;
    choice.qtPlatform = "xcb";
    return choice;
  }
  if (waylandOpens()) {
    choice.frontEnd = FrontEnd::kQtDialog;
    choice.qtPlatform = "wayland";
    return choice;
  }
  std::string names = x11;
  if (!wayland.empty()) names += (names.empty() ? "" : " or ") + wayland;
  choice.failure = "cannot open display " + names;
  return choice;
}

DisplayEnvironment CurrentDisplayEnvironment() {
  DisplayEnvironment environment;
#if GLIMMORA_HAVE_QT
  environment.haveQt = true;
#endif
  environment.display = Variable("DISPLAY");
  environment.waylandDisplay = Variable("WAYLAND_DISPLAY");
  environment.qpaPlatform = Variable("QT_QPA_PLATFORM");
  return environment;
}

DisplayProbes SystemDisplayProbes() {
  return {platform::XDisplayOpens, platform::WaylandDisplayOpens, HaveWaylandPlugin};
}
