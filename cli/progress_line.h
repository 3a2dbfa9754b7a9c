// The STATUS box of the program as a progress line on standard error: "Reading File:
// big.bmp  42%", rewritten in place. Shown only when standard error is a terminal, so that
// scripts and logs get messages only.
#pragma once

// Installs the progress line when standard error is a terminal; otherwise does nothing
// (messages then go to standard error as they always do).
void InstallProgressLine();
