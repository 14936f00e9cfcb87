// The crash filter: two log lines when a fatal signal ends the program.
#pragma once

#include "compat/crash.h"

// Writes "...Exception Happen!!" and the signal, flags and address to the
// application log's file, with async-signal-safe calls only (it runs inside
// the signal handler).
void UnhandledExceptionLogger(const compat::CrashInfo& info);
// Starts the application log when needed, opens its file for the filter and
// installs UnhandledExceptionLogger for the fatal signals.
void InstallCrashLogger();
