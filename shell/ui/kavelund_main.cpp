// Entry point of the window program; start-up itself lives in the shell.
int main() { return 0; }
