#pragma once
// The framework's text-file reader, as the list file is read with it.

#include <string>
#include <string_view>

#include "platform/files/file.h"

namespace platform {

/// Reads a text file line by line:
/// - a line ends at LF; a CR right before the LF goes with it; any other CR is kept;
/// - nothing else is removed (blanks at either end stay);
/// - lines of any length are read whole (fetched in pieces of at most 128 characters);
/// - the last line may lack its LF; a Ctrl-Z byte (26) ends the text;
/// - an empty line is an empty entry; a file of no bytes has no lines;
/// - NUL bytes are kept in the line.
class ListFileReader {
 public:
  /// Opens the file for reading without sharing. Raises FileError when it cannot.
  /// While it is open, IsReadByAnother answers true for it.
  explicit ListFileReader(std::string_view windows_path);

  /// True when a ListFileReader, in this or another process, has the file open (the
  /// same list read by two setups at once); false when none has, and where the host
  /// cannot tell.
  static bool IsReadByAnother(std::string_view windows_path);

  /// The next line without its line end; false when nothing more can be read.
  /// Raises FileError on a read error.
  bool ReadLine(std::string& line);

 private:
  bool Fill();

  File file_;
  std::string buffer_;
  std::size_t pos_ = 0;
  bool end_of_text_ = false;
};

}  // namespace platform
