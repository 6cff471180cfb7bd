/*
 * Turns a file error's kind and file name into one sentence.
 */
#include "install/framework_text.h"

std::string FileErrorText(const platform::FileError& error) {
  const std::string kind = platform::DescribeFileErrorKind(error.kind());
  // Without this case a nameless error would begin with a bare colon.
  if (error.file_name().empty()) return "A file error occurred: " + kind + ".";
  return error.file_name() + ": " + kind + ".";
}
