#include "shell/help_command.h"

#include "platform/process/launcher.h"

bool OpenWithDesktop(const std::string& helpFilePath) {
  // A relative name that begins with '-' would be read as an option.
  const std::string file =
      !helpFilePath.empty() && helpFilePath.front() == '-' ? "./" + helpFilePath : helpFilePath;
  return static_cast<bool>(platform::StartDetached({"xdg-open", file}));
}
