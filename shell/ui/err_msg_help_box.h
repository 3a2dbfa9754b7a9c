// The ERRMSGHELP dialog behind ErrMsgHelp.
#pragma once
#include "shell/messages.h"

// Beeps, then runs the dialog "ErrMsgHelp" owned by request.owner; returns 1 (OK / Yes),
// 2 (Cancel / Escape) or 4 (Retry / No).
int RunErrMsgHelp(const ErrMsgHelpRequest& request);
