// kvui_tests doubles as the window program's side of the catalog sharing test
// (tests/catalog/catalog_sharing_test.cpp): started with kCatalogWindowWorkerFlag it runs
// the Catalog Image dialog, offscreen, against a shared catalog for a while and writes what
// it finished (tests/support/sharing_worker.h) instead of running the tests.
#pragma once

constexpr const char* kCatalogWindowWorkerFlag = "--catalog-window-worker";

// argv after the flag: catalog data file, folder of the worker's pictures (NAME.BMP files
// whose names the worker owns), random seed, milliseconds to run, outcome file. Returns the
// process's exit status.
int RunCatalogWindowWorker(int argc, char** argv);
