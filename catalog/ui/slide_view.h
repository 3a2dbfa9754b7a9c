// The slide view: the thumbnails of the current catalog as a grid of small captioned child
// windows (class "Slides") over the main window's client area, one per record the last search
// selected, in index (file-name) order, scrolled by the main window's vertical scroll bar. A
// slide can be dragged to another cell; a click opens a menu to view the image in the View
// window or to show the record in the Information dialog.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/handles.h"
#include "platform/ui/window_messages.h"

// One cell of the view.
struct SlideRecord {
  MemHandle thumbnail = 0;   // the record's stored PackedDib bytes, 0 = none
  WindowHandle window = 0;   // the slide's window
  int x = 0;                 // place of the slide in the main window's client area
  int y = 0;
  char name[14] = {};        // the record's file name; empty = slide unused
  std::uint32_t offset = 0;  // the record's offset in the data file
};

extern std::vector<SlideRecord> SlideTable;
extern int SlideCount;    // slide windows that exist; 0 = no slide view
extern int SlideColumns;
extern int SlideRows;
extern int SlideTotal;    // SlideColumns x SlideRows
extern PaletteHandle SlidePalette;

// Registers the class "Slides" (once; later calls do nothing).
bool RegisterSlidesClass();

// Opens the view over the main window's client area (from entry 0 with fromFirst, else from
// the first entry shown before). 0 (with a beep) when a view exists, 0 when not one slide
// fits; 1 otherwise.
int OpenSlides(WindowHandle mainWindow, bool fromFirst);
// Destroys the slides and their thumbnails. 0 when there was no view, else 1.
int CloseSlides();
// The number of slides the main window's client area holds now.
int SlideCapacity(WindowHandle mainWindow);
// Loads the first `count` slides, after moving the first shown entry by `step` selected
// entries (negative: backwards), or from entry 0 with fromFirst. Returns 1.
int FillSlides(int count, int step, bool fromFirst);

// What the main window and the catalog dialogs call while the view may be open.
void SlideViewResized(WindowHandle mainWindow);             // rebuilt when the capacity changed
void SlideViewScroll(WindowHandle mainWindow, int code, int thumbPosition);
// The records or the current catalog changed: when a view is open, it is filled again (from
// entry 0 with fromFirst) and its scroll range follows the catalog.
void RefreshSlides(bool fromFirst);

// The window procedure of the class "Slides".
MsgResult SLIDEWNDPROC(WindowHandle window, std::uint32_t message, WParam wparam, LParam lparam);

// The Information dialog (300) for the record of a slide.
MsgResult CATINFOFN(WindowHandle dialog, std::uint32_t message, WParam wparam, LParam lparam);
int RunCatalogInfo(WindowHandle slideWindow, int slideNumber);
