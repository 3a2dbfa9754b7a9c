/*
 * Holds the Fit to Window option; 0, off, at start.
 */
#include "shell/view_options.h"

int ZoomToFit = 0;
