/*
 * Checks how the notes of a run become the text of a message box: NotesText joins them into lines,
 * and TextWithNotes sets the result below the box's own message.
 */
#include "shell/windows/box_text.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// An empty note still takes its line, so {"", "3 files copied"} starts with a newline, while an
// empty list gives no text.
TEST(BoxTextTest, NotesAreOneALineEachWithACapital) {
  struct Case {
    std::vector<std::string> notes;
    std::string expected;
  };
  for (const Case& c : {
           Case{{}, ""},
           Case{{"stopped after 2 of 5 files"}, "Stopped after 2 of 5 files"},
           Case{{"no viewer in C:\\x", "cannot start y"}, "No viewer in C:\\x\nCannot start y"},
           Case{{"", "3 files copied"}, "\n3 files copied"},
           // Only an ASCII letter is raised: a byte of another script stays as it is.
           Case{{"\x82\xa0 note", "\xe9t\xe9"}, "\x82\xa0 note\n\xe9t\xe9"},
       }) {
    EXPECT_EQ(NotesText(c.notes), c.expected);
  }
}

// The blank line separates two texts, so it is added only when both have something in them.
TEST(BoxTextTest, NotesGoBelowTheTextAfterABlankLine) {
  struct Case {
    std::string text;
    std::string notes;
    std::string expected;
  };
  for (const Case& c : {
           Case{"Cannot find [filelist.txt] file.", "Looked in C:\\p",
                "Cannot find [filelist.txt] file.\n\nLooked in C:\\p"},
           Case{"Out of memory.", "", "Out of memory."},
           Case{"", "Stopped after 2 of 5 files", "Stopped after 2 of 5 files"},
           Case{"", "", ""},
       }) {
    EXPECT_EQ(TextWithNotes(c.text, c.notes), c.expected) << c.text << " + " << c.notes;
  }
}

}  // namespace
