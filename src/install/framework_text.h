#pragma once
// The texts of the boxes that the shell shows for errors the procedure does not
// report itself: a file error and lack of memory.

#include <string>

#include "platform/files/file_error.h"

/// "<Windows file name>: <kind of error>.", or "A file error occurred: <kind>." when
/// the error names no file:
///
///   C:\pkg\filelist.txt + access denied  =>  C:\pkg\filelist.txt: access denied.
///   "" + disk full                       =>  A file error occurred: disk full.
std::string FileErrorText(const platform::FileError& error);

/// The text shown when memory runs out.
inline constexpr const char* kOutOfMemoryText = "Out of memory.";
