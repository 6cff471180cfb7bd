#include "shell/windows/elide.h"

#include <cstddef>
#include <vector>

#include "platform/text/code_page.h"

namespace {

constexpr const char* kDots = "...";

/// `text` with its first `head` and last `tail` characters, "..." between;
/// `starts` holds where each character begins, and the end.
std::string Around(const std::string& text, const std::vector<std::size_t>& starts,
                   std::size_t head, std::size_t tail) {
  const std::size_t count = starts.size() - 1;
  return text.substr(0, starts[head]) + kDots + text.substr(starts[count - tail]);
}

}  // namespace

std::string ElideMiddle(const std::string& text, int width,
                        const std::function<int(const std::string&)>& measure) {
  if (measure(text) <= width) return text;
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at < text.size(); at += platform::CharLengthAt(text, at)) {
    starts.push_back(at);
  }
  starts.push_back(text.size());
  const std::size_t count = starts.size() - 1;
  // The widest that fits, found by halving: a text with more characters kept is
  // never narrower.
  auto keeping = [&](std::size_t kept) { return Around(text, starts, (kept + 1) / 2, kept / 2); };
  if (measure(kDots) > width) return {};
  std::size_t fits = 0;
  std::size_t tooMany = count;  // all of them do not fit
  while (tooMany - fits > 1) {
    const std::size_t middle = fits + (tooMany - fits) / 2;
    if (measure(keeping(middle)) <= width) {
      fits = middle;
    } else {
      tooMany = middle;
    }
  }
  return keeping(fits);
}
