#include "app/CrashLog.h"

#include "app/AppLog.h"
#include "compat/sys.h"

void UnhandledExceptionLogger(const compat::CrashInfo& info) {
  log_set_default();  // does nothing while the log runs
  log_init();
  compat::LocalTime t = compat::local_time();
  log_write(LOG_CRIT, applog_detail::base_name(__FILE__), __LINE__,
            "%02d-%02d-%02d-%02d:%02d:%02d ==> (line %d)Exception Happen!!\n", t.year, t.month, t.day, t.hour,
            t.minute, t.second, __LINE__);
  log_write(LOG_CRIT, applog_detail::base_name(__FILE__), __LINE__,
            "ExceptionCode 0x%x, ExceptionFlag 0x%x, Address %p\n", info.code, info.flags, info.address);
  log_uninit();
}

void InstallCrashLogger() { compat::set_crash_handler(&UnhandledExceptionLogger); }
