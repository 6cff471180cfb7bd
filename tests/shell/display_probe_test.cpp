/*
 * Runs ChooseFrontEnd against a table of environments with fake display probes, so the choice
 * between the Qt dialog and the terminal is tested without a real display. Each row supplies the
 * environment and the probes' answers, then the expected front end, Qt platform name and failure
 * text. The fakes also log each display they are asked to open, which lets the test show that none
 * is touched when Qt is absent. One further test uses the system's real probes, on display names
 * that should have no server.
 */
#include "shell/display_probe.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// One row: the first five fields are input, the last three the expected result. The probe answers
// are set even where they should not matter: NoDisplay has both displays opening, yet the terminal
// is expected because neither display is named.
struct ChoiceCase {
  const char* name;
  DisplayEnvironment environment;
  bool x11Opens;
  bool waylandOpens;
  bool waylandPlugin;
  bool useQt;
  // "xcb" or "wayland" when the choice came from probing. It is empty for the terminal, and also
  // when the environment already names a platform: NamedXcbOpens expects Qt with an empty string
  // here.
  std::string qtPlatform;
  // Empty when Qt is chosen, and also when the terminal is used because there was no Qt or no
  // display to try.
  std::string failure;
};

void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.name; }

class ChooseFrontEndTest : public testing::TestWithParam<ChoiceCase> {};

TEST_P(ChooseFrontEndTest, Chooses) {
  const ChoiceCase& c = GetParam();
  std::vector<std::string> tried;
  DisplayProbes probes{[&](const std::string& display) {
                         tried.push_back("x11 " + display);
                         return c.x11Opens;
                       },
                       [&](const std::string& display) {
                         tried.push_back("wayland " + display);
                         return c.waylandOpens;
                       },
                       [&] { return c.waylandPlugin; }};
  const FrontEndChoice choice = ChooseFrontEnd(c.environment, probes);
  EXPECT_EQ(choice.frontEnd, c.useQt ? FrontEnd::kQtDialog : FrontEnd::kTerminal);
  EXPECT_EQ(choice.qtPlatform, c.qtPlatform);
  EXPECT_EQ(choice.failure, c.failure);
  // The log is checked only here; which displays are tried, and in what order, is not asserted for
  // the other rows.
  if (!c.environment.haveQt) {
    EXPECT_TRUE(tried.empty()) << "no display is tried without Qt";
  }
}

// The last argument is the value reported as QT_QPA_PLATFORM in failure texts; leaving it out
// gives the rows where no platform is named.
DisplayEnvironment Env(bool haveQt, std::string x11, std::string wayland, std::string qpa = "") {
  return {haveQt, std::move(x11), std::move(wayland), std::move(qpa)};
}

// The rows without a named platform fix the order X11, then Wayland. A named list is taken from
// left to right until one entry works: "xcb;offscreen" with X11 failing still gives Qt, while
// "wayland;xcb:nomitshm" with both failing joins the two reasons in list order after the full
// value.
INSTANTIATE_TEST_SUITE_P(
    Environments, ChooseFrontEndTest,
    testing::Values(
        ChoiceCase{"NoQt", Env(false, ":0", "wayland-0"), true, true, true, false, "", ""},
        ChoiceCase{"NoDisplay", Env(true, "", ""), true, true, true, false, "", ""},
        ChoiceCase{"X11Opens", Env(true, ":0", ""), true, false, true, true, "xcb", ""},
        ChoiceCase{"X11Fails", Env(true, ":99", ""), false, false, true, false, "",
                   "cannot open display :99"},
        ChoiceCase{"X11PreferredWhenBothOpen", Env(true, ":0", "wayland-0"), true, true, true, true,
                   "xcb", ""},
        ChoiceCase{"WaylandWhenX11Fails", Env(true, ":0", "wayland-0"), false, true, true, true,
                   "wayland", ""},
        ChoiceCase{"WaylandWithoutPlugin", Env(true, "", "wayland-0"), false, true, false, false,
                   "", "cannot open display wayland-0"},
        ChoiceCase{"BothFail", Env(true, ":0", "wayland-0"), false, false, true, false, "",
                   "cannot open display :0 or wayland-0"},
        ChoiceCase{"OffscreenIsQtsOwn", Env(true, ":99", "", "offscreen"), false, false, false,
                   true, "", ""},
        ChoiceCase{"NamedXcbOpens", Env(true, ":0", "", "xcb"), true, false, false, true, "", ""},
        // A named platform that fails is named, with the display it was given; the
        // display it was not asked to use is left out.
        ChoiceCase{"NamedXcbFails", Env(true, ":0", "wayland-0", "xcb"), false, true, true, false,
                   "", "QT_QPA_PLATFORM=xcb: cannot open display :0"},
        ChoiceCase{"NamedXcbWithoutDisplay", Env(true, "", "wayland-0", "xcb"), false, true, true,
                   false, "", "QT_QPA_PLATFORM=xcb: DISPLAY is not set"},
        ChoiceCase{"NamedWaylandWithoutCompositor", Env(true, ":0", "wayland-0", "wayland"), true,
                   false, true, false, "",
                   "QT_QPA_PLATFORM=wayland: cannot open display wayland-0"},
        ChoiceCase{"NamedWaylandWithOnlyX11", Env(true, ":0", "", "wayland"), true, false, true,
                   false, "", "QT_QPA_PLATFORM=wayland: WAYLAND_DISPLAY is not set"},
        ChoiceCase{"NamedWaylandWithoutPlugin", Env(true, ":0", "wayland-0", "wayland"), true, true,
                   false, false, "", "QT_QPA_PLATFORM=wayland: Qt has no Wayland platform plugin"},
        ChoiceCase{"NamedListAllFail", Env(true, ":0", "wayland-0", "wayland;xcb:nomitshm"), false,
                   false, true, false, "",
                   "QT_QPA_PLATFORM=wayland;xcb:nomitshm: cannot open display wayland-0, cannot "
                   "open display :0"},
        ChoiceCase{"NamedWaylandTwiceSaidOnce", Env(true, "", "wayland-0", "wayland-egl;wayland"),
                   false, false, true, false, "",
                   "QT_QPA_PLATFORM=wayland-egl;wayland: cannot open display wayland-0"},
        ChoiceCase{"NamedListFallsBack", Env(true, ":0", "wayland-0", "wayland;xcb:nomitshm"), true,
                   false, true, true, "", ""},
        ChoiceCase{"NamedListThenOther", Env(true, ":0", "", "xcb;offscreen"), false, false, false,
                   true, "", ""}),
    [](const testing::TestParamInfo<ChoiceCase>& param) { return param.param.name; });

// Depends on the host having no X server numbered 987 and no Wayland socket of the given name.
TEST(SystemDisplayProbesTest, ADisplayWithoutServerDoesNotOpen) {
  const DisplayProbes probes = SystemDisplayProbes();
  EXPECT_FALSE(probes.openX11(":987"));
  EXPECT_FALSE(probes.openWayland("glimmora-test-no-such-display"));
}

}  // namespace
