/*
 * Builds the confirmation text asked before a delete, fitting the path into what the 127-character
 * budget leaves after the fixed prompt and the closing trash sentence.
 */
#include "shell/delete_question.h"

namespace {
constexpr std::size_t kMessageLimit = 127;
constexpr const char* kToTrash = "\nIt goes to the trash, from where it can be restored.";
constexpr const char* kForGood = "\nThis volume has no trash: the file is removed for good.";
constexpr const char* kAsk = "Press OK to delete ";
}  // namespace

std::string ShortenMiddle(const std::string& text, std::size_t max) {
  if (text.size() <= max) return text;
  if (max <= 3) return text.substr(0, max);
  const std::size_t keep = max - 3;
  // For max 20: keep is 17, tail 9 and head 8, so the result is 8 + 3 + 9 = 20 characters.
  const std::size_t tail = (keep + 1) / 2;  // the file name end matters most
  return text.substr(0, keep - tail) + "..." + text.substr(text.size() - tail);
}

std::string DeleteQuestion(const std::string& path, bool toTrash) {
  const std::string what = toTrash ? kToTrash : kForGood;
  const std::string ask = kAsk;
  return ask + ShortenMiddle(path, kMessageLimit - ask.size() - what.size()) + what;
}
