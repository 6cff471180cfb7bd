#pragma once
// A view that records every call of the installation procedure, in order, as short
// lines: "wait on", "status Initializing", "range 3", "pos 1", "box#200" (by id),
// "box <text>" (formatted), "ok", "cancel", "wait off"; and apart from them, the
// lines written for standard error.

#include <string>
#include <vector>

#include "install/installer_view.h"

namespace testing_support {

class FakeInstallerView : public InstallerView {
 public:
  void SetStatusText(const std::string& text) override { events.push_back("status " + text); }
  void SetProgressRange(int maximum) override {
    events.push_back("range " + std::to_string(maximum));
  }
  void SetProgressPosition(int position) override {
    events.push_back("pos " + std::to_string(position));
  }
  void MessageBox(const std::string& text) override { events.push_back("box " + text); }
  void MessageBoxById(int stringId) override {
    events.push_back("box#" + std::to_string(stringId));
  }
  void BeginWaitCursor() override { events.push_back("wait on"); }
  void EndWaitCursor() override { events.push_back("wait off"); }
  void OnOK() override { events.push_back("ok"); }
  void OnCancel() override { events.push_back("cancel"); }
  void WriteNote(const std::string& text) override { notes.push_back(text); }

  std::vector<std::string> events;
  std::vector<std::string> notes;
};

}  // namespace testing_support
