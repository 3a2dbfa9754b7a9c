// Program-wide window state of the main window and the View window.
#pragma once
#include "platform/core/handles.h"

extern WindowHandle MainWindow;
extern WindowHandle ViewWindow;     // the View window of the slide view, 0 when none
extern int HelpMode;                // context-help mode (Shift+F1)
extern CursorHandle HelpCursor;     // the cursor resource "HelpCursor"
extern CursorHandle SavedCursor;    // cursor to put back after a wait or cross cursor; 0: none
extern BrushHandle BackgroundBrush; // green, made at start-up
extern BitmapHandle CoverBitmap;    // the picture shown while no image is loaded
