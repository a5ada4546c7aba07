#pragma once

// What every test program runs: a Qt application (offscreen unless a platform is
// set), fresh per-process data, config, cache and documents folders, so that tests
// running in parallel never share files, then every test; yields main()'s result.
// `beforeApplication`, when given, runs just before the Qt application is made.
int runTestProgram(int argc, char** argv, void (*beforeApplication)() = nullptr);
