// The question asked before an edited image is discarded.
#pragma once
#include "platform/core/handles.h"

// Returns 1 when the caller may go on discarding the image, 0 when it must stop. With an
// unmodified image it returns 1 without asking. Otherwise it asks (help context 5013,
// Yes/No/Cancel) whether to save the file: Yes posts the Save command to the window and
// returns 0 (the user repeats the action after saving); No clears ImageModified and
// returns 1; Cancel returns 0.
int QuerySaveChanges(WindowHandle window);

// Posts a command to a window's queue; installed by the window program. Without it a Yes
// answer only stops the caller.
extern void (*PostCommandToWindow)(WindowHandle window, int command);
