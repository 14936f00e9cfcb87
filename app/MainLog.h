// Log lines of the main window and its search chain go to the application
// log ("ZK.log") through log_write.
#pragma once

extern "C++" int log_write(int level, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

#define MAIN_LOG(level, ...) log_write((level), __FILE__, __LINE__, __VA_ARGS__)

enum { kLogEmerg = 0, kLogAlert = 1, kLogCrit = 2, kLogErr = 3, kLogWarn = 4, kLogInfo = 6, kLogDebug = 7 };
