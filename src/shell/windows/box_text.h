#pragma once
// The text of the setup dialog's message boxes on Windows: the notes the procedure
// wrote beside its boxes (where the viewer was looked for, how far a stopped copy
// came) go below the box's own text, where a user sees them unasked; a console is
// not there to show them.

#include <string>
#include <vector>

/// The notes, one a line, each beginning with a capital as a box's text does (only an
/// ASCII letter is raised: a note begins with our own words, never a lead byte):
///
///   {"stopped after 2 of 5 files"}             =>  "Stopped after 2 of 5 files"
///   {"no viewer in C:\\x", "cannot start y"}   =>  "No viewer in C:\\x\nCannot start y"
///   {"", "3 files copied"}                     =>  "\n3 files copied"
///   {}                                         =>  ""
std::string NotesText(const std::vector<std::string>& notes);

/// A box's own text with the notes' text below it, a blank line between:
///
///   "Cannot find [filelist.txt] file.", "Looked in C:\\p"
///       =>  "Cannot find [filelist.txt] file.\n\nLooked in C:\\p"
///   "Out of memory.", ""                         =>  "Out of memory."
///   "", "Stopped after 2 of 5 files"             =>  "Stopped after 2 of 5 files"
std::string TextWithNotes(const std::string& text, const std::string& notesText);
