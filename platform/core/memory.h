// Movable memory blocks named by handles.
//
// A block is a resizable byte buffer. Its handle stays the same when the block grows or
// shrinks, so a handle kept in a global stays valid; a pointer or span obtained from
// MemLock is valid only until the next MemReAlloc or MemFree of that block. Blocks are
// zero-filled when made and when grown. Handle 0 is "none": every call accepts it and does
// nothing (MemSize gives 0, MemLock an empty span).
//
// Allocation refuses sizes above MemLimit() (1 GiB unless changed), so a damaged file that
// asks for an absurd size gets a clean failure (handle 0) instead of exhausting memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/core/handles.h"

MemHandle MemAlloc(std::size_t size);                    // new zero-filled block, or 0
MemHandle MemReAlloc(MemHandle block, std::size_t size); // same handle, or 0 (block untouched)
void MemFree(MemHandle block);
// Bytes of a block that are no longer needed (a file already decoded): the memory of a large
// block's whole pages inside the range goes back to the system, and reads as zero from then
// on; other bytes stay as they are.
void MemDiscard(MemHandle block, std::size_t from, std::size_t count);
std::size_t MemSize(MemHandle block);
std::span<std::uint8_t> MemLock(MemHandle block);  // whole block; empty for 0 or unknown
void MemUnlock(MemHandle block);                    // kept for symmetry; blocks never move under a lock
bool MemIsValid(MemHandle block);
std::size_t MemLimit();
void MemSetLimit(std::size_t bytes);  // fuzz targets and tests lower it
std::size_t MemBlockCount();          // live blocks, for leak checks in tests

// Copies count bytes; source and destination may overlap.
void HugeMove(std::uint8_t* dest, const std::uint8_t* src, std::uint32_t count);
void HugeFill(std::uint8_t* dest, std::uint8_t value, std::uint32_t count);

// Owns a block for the length of a scope: frees it on every path unless release() hands
// the handle on to a new owner.
class ScopedMem {
 public:
  explicit ScopedMem(MemHandle h = 0) : h_(h) {}
  ~ScopedMem() { MemFree(h_); }
  ScopedMem(const ScopedMem&) = delete;
  ScopedMem& operator=(const ScopedMem&) = delete;
  MemHandle get() const { return h_; }
  MemHandle release() { MemHandle h = h_; h_ = 0; return h; }
  void reset(MemHandle h = 0) { if (h != h_) MemFree(h_); h_ = h; }
 private:
  MemHandle h_;
};
