#pragma once
// Fitting a file's name to the status line: its middle gives way, so that its
// beginning and its end (a number, the extension) stay readable.

#include <functional>
#include <string>

/// `text` as it fits in `width`, as `measure` gives a text's width: whole when it fits,
/// otherwise as many of its characters as fit around "..." in its middle, one more
/// before it than after it when they are odd. A double-byte character of the system
/// code page is kept or dropped whole. With a measure of one unit a byte:
///
///   "sunset01.jpg", 20                      =>  "sunset01.jpg"
///   "a very long name of a picture.jpg", 16 =>  "a very ...re.jpg"
///   "abcdef", 3                             =>  "..."
///   "abcdef", 2                             =>  ""   (not even the dots fit)
std::string ElideMiddle(const std::string& text, int width,
                        const std::function<int(const std::string&)>& measure);
