// The crash filter: two log lines when a fatal signal ends the program.
#pragma once

#include "compat/crash.h"

// Writes "...Exception Happen!!" and the signal, flags and address to the
// application log (starting it when needed), then shuts the log down.
void UnhandledExceptionLogger(const compat::CrashInfo& info);
// Installs UnhandledExceptionLogger for the fatal signals.
void InstallCrashLogger();
