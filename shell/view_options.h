// Options of the View menu that the menu rules and the display share.
#pragma once

// Fit to Window: the main window shows a large image shrunk to fit it, at every load and
// size change, until the option is turned off or another zoom is chosen.
extern int ZoomToFit;
