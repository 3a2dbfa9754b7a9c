/*
 * Keeps the frame list in one memory block: the header at offset 0, then fixed-size GifFrame
 * records that each accessor copies in or out with memcpy. Every accessor locks the block and
 * checks the index against the count from GifFrameListInfo, which drops to 0 when the block is too
 * small to hold it. GifAppendFrame grows the block when needed, writes the record, then raises the
 * count.
 */
#include "formats/gif/gif_frames.h"

#include <cstring>

#include "platform/core/drawing.h"
#include "platform/core/memory.h"
#include "shell/image_state.h"

namespace {

constexpr std::size_t kHeaderBytes = sizeof(GifFrameListHeader);
constexpr std::size_t kFrameBytes = sizeof(GifFrame);

// Frame i starts after the header and i records; FrameOffset(count) is therefore the byte just
// past the last used record.
std::size_t FrameOffset(int index) { return kHeaderBytes + std::size_t(index) * kFrameBytes; }

}  // namespace

GifFrameListHeader GifFrameListInfo(MemHandle list) {
  GifFrameListHeader info;
  info.count = 0;
  auto block = MemLock(list);
  if (block.size() >= kHeaderBytes) std::memcpy(&info, block.data(), kHeaderBytes);
  // A count the block cannot hold is never trusted.
  if (info.count < 0 || FrameOffset(info.count) > block.size()) info.count = 0;
  return info;
}

void GifSetFrameListInfo(MemHandle list, const GifFrameListHeader& info) {
  auto block = MemLock(list);
  if (block.size() >= kHeaderBytes) std::memcpy(block.data(), &info, kHeaderBytes);
}

GifFrame GifFrameAt(MemHandle list, int index) {
  GifFrame frame;
  auto block = MemLock(list);
  // The count read here has already been checked against the block size, so an index below it
  // always lies inside the block.
  if (index >= 0 && index < GifFrameListInfo(list).count)
    std::memcpy(&frame, block.data() + FrameOffset(index), kFrameBytes);
  return frame;
}

void GifSetFrame(MemHandle list, int index, const GifFrame& frame) {
  auto block = MemLock(list);
  if (index >= 0 && index < GifFrameListInfo(list).count)
    std::memcpy(block.data() + FrameOffset(index), &frame, kFrameBytes);
}

bool GifAppendFrame(MemHandle list, const GifFrame& frame) {
  if (!list) return false;
  GifFrameListHeader info = GifFrameListInfo(list);
  if (info.count >= kGifMaxFrames) return false;
  std::size_t need = FrameOffset(info.count + 1);
  if (MemSize(list) < need) {
    // Room for 8 frames while fewer than 4 are held, else double; e.g. count 10 grows the block to
    // hold 20.
    std::size_t room = FrameOffset(info.count < 4 ? 8 : info.count * 2);
    if (!MemReAlloc(list, room)) return false;
  }
  auto block = MemLock(list);
  std::memcpy(block.data() + FrameOffset(info.count), &frame, kFrameBytes);
  ++info.count;
  GifSetFrameListInfo(list, info);
  return true;
}

MemHandle GifNewFrameList() {
  MemHandle list = MemAlloc(FrameOffset(8));
  if (list) GifSetFrameListInfo(list, GifFrameListHeader{});
  return list;
}

void GifReleaseFrameList() {
  if (!GifFrameList) return;
  GifFrameListHeader info = GifFrameListInfo(GifFrameList);
  for (int i = 0; i < info.count; ++i) {
    GifFrame f = GifFrameAt(GifFrameList, i);
    // Text frames own a memory block and image frames a device bitmap, so each kind is freed by
    // its own call.
    if (f.kind == kGifFrameText) MemFree(f.content);
    else DeleteDeviceBitmap(f.content);
    DeleteLogPalette(f.palette);
  }
  DeleteDeviceBitmap(info.savedArea);
  // With the count and saved area zeroed, a later call finds nothing left to delete.
  info.count = 0;
  info.savedArea = 0;
  GifSetFrameListInfo(GifFrameList, info);
}
