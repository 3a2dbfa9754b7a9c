#include "platform/core/memory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>
#include <utility>

namespace {

// Blocks from this size on are mapped from the system directly, aligned to its large pages
// and marked for them: a picture-sized block is then cleared and faulted in 2 MB at a time
// instead of 4 KB, which is most of the cost of filling it.
// Under the address sanitizer every block comes from calloc instead, so that a read or write
// just past any block's end is reported rather than landing in the mapping's spare page.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(KV_ADDRESS_SANITIZER)
constexpr std::size_t kMappedFrom = SIZE_MAX;
#else
constexpr std::size_t kMappedFrom = std::size_t{1} << 20;
#endif
constexpr std::size_t kLargePage = std::size_t{2} << 20;
constexpr std::size_t kPage = 4096;

std::size_t PagesFor(std::size_t size) { return (size + kPage - 1) / kPage * kPage; }

// The bytes of one block, zero when made: from calloc, or for large blocks a fresh mapping
// (which the system hands out cleared). Neither touches the memory, so a reader that fills a
// picture row by row touches each page once, when it writes it.
class BlockBytes {
 public:
  BlockBytes() = default;
  BlockBytes(BlockBytes&& other) noexcept { *this = std::move(other); }
  BlockBytes& operator=(BlockBytes&& other) noexcept {
    if (this != &other) {
      Release();
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
      mapped_ = std::exchange(other.mapped_, 0);
    }
    return *this;
  }
  BlockBytes(const BlockBytes&) = delete;
  BlockBytes& operator=(const BlockBytes&) = delete;
  ~BlockBytes() { Release(); }

  // A cleared block of `size` bytes; false when memory is short.
  bool Allocate(std::size_t size) {
    Release();
    if (size >= kMappedFrom) {
      // Over-map by one large page, then keep the aligned part.
      const std::size_t length = PagesFor(size);
      void* p = ::mmap(nullptr, length + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (p == MAP_FAILED) return false;
      auto* raw = static_cast<std::uint8_t*>(p);
      const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(raw);
      const std::size_t head = (kLargePage - at % kLargePage) % kLargePage;
      if (head) ::munmap(raw, head);
      if (kLargePage - head) ::munmap(raw + head + length, kLargePage - head);
      data_ = raw + head;
      ::madvise(data_, length, MADV_HUGEPAGE);
      mapped_ = length;
    } else {
      // calloc may answer a request for 0 bytes with a null pointer: take one byte, so
      // that a null pointer always means "out of memory".
      data_ = static_cast<std::uint8_t*>(std::calloc(size ? size : 1, 1));
      if (!data_) return false;
    }
    size_ = size;
    return true;
  }

  // Keeps the first `size` bytes (size below the current size).
  bool Shrink(std::size_t size) {
    if (mapped_) {
      const std::size_t length = PagesFor(size ? size : 1);
      if (length < mapped_) ::munmap(data_ + length, mapped_ - length);
      mapped_ = std::min(mapped_, length);
    } else {
      auto* moved = static_cast<std::uint8_t*>(std::realloc(data_, size ? size : 1));
      if (!moved) return false;  // the old bytes stay where they were
      data_ = moved;
    }
    size_ = size;
    return true;
  }

  // Gives the memory of the whole pages inside [from, from + count) back to the system; they
  // read as zero afterwards. Only a mapped block has pages of its own to give.
  void Discard(std::size_t from, std::size_t count) {
    if (!mapped_ || from >= size_) return;
    count = std::min(count, size_ - from);
    const std::size_t first = PagesFor(from);
    const std::size_t last = (from + count) / kPage * kPage;
    if (last > first) ::madvise(data_ + first, last - first, MADV_DONTNEED);
  }

  std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  void Release() {
    if (mapped_) ::munmap(data_, mapped_);
    else std::free(data_);
    data_ = nullptr;
    size_ = mapped_ = 0;
  }

  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t mapped_ = 0;  // length of the mapping; 0 for calloc's bytes
};

struct BlockTable {
  std::unordered_map<MemHandle, BlockBytes> blocks;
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
  BlockBytes bytes;
  if (!bytes.Allocate(size)) return 0;
  try {
    while (t.next == 0 || t.blocks.count(t.next)) ++t.next;
    MemHandle h = t.next++;
    t.blocks.emplace(h, std::move(bytes));
    return h;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

MemHandle MemReAlloc(MemHandle block, std::size_t size) {
  BlockTable& t = Table();
  auto it = t.blocks.find(block);
  if (it == t.blocks.end() || size > t.limit) return 0;
  BlockBytes& b = it->second;
  if (size < b.size()) {
    if (!b.Shrink(size)) return 0;
  } else if (size > b.size()) {
    // Growing takes a new cleared block and copies the old bytes: the new tail is then
    // zero without being written.
    BlockBytes grown;
    if (!grown.Allocate(size)) return 0;
    if (b.size()) std::memcpy(grown.data(), b.data(), b.size());
    b = std::move(grown);
  }
  return block;
}

void MemDiscard(MemHandle block, std::size_t from, std::size_t count) {
  auto& b = Table().blocks;
  auto it = b.find(block);
  if (it != b.end()) it->second.Discard(from, count);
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
