// Handle types shared by every layer. A handle is a small number naming an object that
// platform/ owns (a memory block, a bitmap, a window ...). 0 always means "none", and a
// routine that returns a handle returns 0 on failure.
#pragma once
#include <cstdint>

using MemHandle = std::uint32_t;      // movable memory block (platform/core/memory.h)
using BitmapHandle = std::uint32_t;   // 24-bit device bitmap (drawing model)
using PaletteHandle = std::uint32_t;  // logical palette (drawing model)
using DcHandle = std::uint32_t;       // drawing context (drawing model)
using BrushHandle = std::uint32_t;    // brush (drawing model)
using FontHandle = std::uint32_t;     // font (drawing model / ui)
using WindowHandle = std::uint32_t;   // window or dialog (platform/ui); 0 = no window
using CursorHandle = std::uint32_t;   // cursor (platform/ui)
using MenuHandle = std::uint32_t;     // menu (platform/ui)
