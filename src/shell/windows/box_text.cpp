/*
 * Joins the notes into one block, then sets that block below a box's own text.
 */
#include "shell/windows/box_text.h"

#include "platform/base/ascii.h"

std::string NotesText(const std::vector<std::string>& notes) {
  std::string text;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    if (i > 0) text += '\n';
    std::string line = notes[i];
    if (!line.empty()) line[0] = platform::AsciiUpper(line[0]);
    text += line;
  }
  return text;
}

std::string TextWithNotes(const std::string& text, const std::string& notesText) {
  if (notesText.empty()) return text;
  // A box raised only for its notes would otherwise open with two empty lines.
  if (text.empty()) return notesText;
  return text + "\n\n" + notesText;
}
