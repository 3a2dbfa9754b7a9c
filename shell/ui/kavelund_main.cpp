// Entry point of the window program; start-up itself lives in shell/ui/startup.cpp.
#include "shell/ui/startup.h"

int main(int argc, char** argv) { return KavelundMain(argc, argv); }
