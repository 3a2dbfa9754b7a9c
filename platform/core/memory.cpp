#include "platform/core/memory.h"

#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

namespace {
struct BlockTable {
  std::unordered_map<MemHandle, std::vector<std::uint8_t>> blocks;
  MemHandle next = 1;
  std::size_t limit = std::size_t{1} << 30;
};

BlockTable& Table() {
  static BlockTable table;
  return table;
}
}  // namespace

MemHandle MemAlloc(std::size_t size) {
  BlockTable& t = Table();
  if (size > t.limit) return 0;
  try {
    while (t.next == 0 || t.blocks.count(t.next)) ++t.next;
    MemHandle h = t.next++;
    t.blocks.emplace(h, std::vector<std::uint8_t>(size, 0));
    return h;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

MemHandle MemReAlloc(MemHandle block, std::size_t size) {
  BlockTable& t = Table();
  auto it = t.blocks.find(block);
  if (it == t.blocks.end() || size > t.limit) return 0;
  try {
    it->second.resize(size, 0);
    return block;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

void MemFree(MemHandle block) {
  if (block) Table().blocks.erase(block);
}

std::size_t MemSize(MemHandle block) {
  auto& b = Table().blocks;
  auto it = b.find(block);
  return it == b.end() ? 0 : it->second.size();
}

std::span<std::uint8_t> MemLock(MemHandle block) {
  auto& b = Table().blocks;
  auto it = b.find(block);
  if (it == b.end()) return {};
  return std::span<std::uint8_t>(it->second.data(), it->second.size());
}

void MemUnlock(MemHandle) {}

bool MemIsValid(MemHandle block) { return block && Table().blocks.count(block) != 0; }

std::size_t MemLimit() { return Table().limit; }
void MemSetLimit(std::size_t bytes) { Table().limit = bytes; }
std::size_t MemBlockCount() { return Table().blocks.size(); }

void HugeMove(std::uint8_t* dest, const std::uint8_t* src, std::uint32_t count) {
  if (count) std::memmove(dest, src, count);
}

void HugeFill(std::uint8_t* dest, std::uint8_t value, std::uint32_t count) {
  if (count) std::memset(dest, value, count);
}
