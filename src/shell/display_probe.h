#pragma once
// Which front end to run. Qt's X11 plugin ends the process when it cannot reach
// its display, so the display is tried here first, through the client libraries
// loaded at run time, and the terminal is used when it cannot be opened.

#include <functional>
#include <string>

/// What the display variables say; they belong to the platform, not to the program.
struct DisplayEnvironment {
  bool haveQt = false;         ///< the Qt dialog is built in
  std::string display;         ///< DISPLAY
  std::string waylandDisplay;  ///< WAYLAND_DISPLAY
  std::string qpaPlatform;     ///< QT_QPA_PLATFORM
};

/// The tests that open a display and close it again; each is true when it opened.
struct DisplayProbes {
  std::function<bool(const std::string& display)> openX11;
  std::function<bool(const std::string& display)> openWayland;
  /// True when Qt has a platform plugin for Wayland.
  std::function<bool()> haveWaylandPlugin;
};

/// The front ends the program has. Another one is a class implementing InstallerView
/// that runs through RunProcedure, a value here and its case in
/// CInstallerApp::InitInstance.
enum class FrontEnd {
  kTerminal,  ///< TerminalView: standard output and standard error
  kQtDialog,  ///< CInstallerDlg on Qt's platform `qtPlatform`
};

struct FrontEndChoice {
  FrontEnd frontEnd = FrontEnd::kTerminal;
  /// The Qt platform to ask for ("xcb", "wayland"), or "" to leave it to Qt.
  std::string qtPlatform;
  /// Why the dialog cannot be shown when a display was named: what was asked for
  /// that failed. Empty when there is nothing to say.
  ///   DISPLAY=:0, nothing opens                    =>  "cannot open display :0"
  ///   QT_QPA_PLATFORM=wayland, no compositor       =>  "QT_QPA_PLATFORM=wayland: cannot
  ///                                                     open display wayland-0"
  ///   QT_QPA_PLATFORM=wayland, only DISPLAY set    =>  "QT_QPA_PLATFORM=wayland:
  ///                                                     WAYLAND_DISPLAY is not set"
  std::string failure;
};

/// The choice:
///   no Qt, or neither DISPLAY nor WAYLAND_DISPLAY     => terminal, nothing said
///   QT_QPA_PLATFORM names a platform other than xcb or wayland (offscreen, vnc)
///                                                     => Qt, platform left to Qt
///   QT_QPA_PLATFORM names xcb and/or wayland          => Qt when one of those opens,
///                                                        else terminal, with a failure
///                                                        naming QT_QPA_PLATFORM
///   QT_QPA_PLATFORM unset: DISPLAY opens              => Qt on xcb
///                          else WAYLAND_DISPLAY opens => Qt on wayland
///   otherwise                                         => terminal, with a failure
FrontEndChoice ChooseFrontEnd(const DisplayEnvironment& environment, const DisplayProbes& probes);

/// The environment of this process.
DisplayEnvironment CurrentDisplayEnvironment();

/// The probes that really connect (libxcb.so.1, libwayland-client.so.0).
DisplayProbes SystemDisplayProbes();
