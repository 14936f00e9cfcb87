#include "app/Quorvane.h"

#include "app/AppLog.h"
#include "app/LanguageDlg.h"
#include "app/OptionObject.h"
#include "app/QuorvaneDlg.h"
#include "app/Settings.h"
#include "compat/sys.h"

CQuorvaneApp theApp;

bool CQuorvaneApp::InitInstance() {
  // The log runs from here on, so that a failed language load is recorded.
  log_set_default();
  log_init();
  m_exitCode = 0;

  int id = ReadLanguageId();
  if (id != 0 && id != 1) {
    CLanguageDlg dlg;
    if (dlg.DoModal() != IDOK) return false;
    id = dlg.m_selected;
  }
  const char* file = id == 0 ? "Language/CHS.xml" : "Language/ENU.xml";
  if (!g_optionObject.Load(compat::program_path(file).c_str())) {
    ZK_LOG(LOG_ERR, "load language file failed");
    m_exitCode = 1;
    return false;
  }
  CQuorvaneDlg dlg;
  dlg.DoModal();
  return false;
}
