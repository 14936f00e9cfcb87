#include "app/Quorvane.h"

#include "app/AppLog.h"
#include "app/DataDirs.h"
#include "app/LanguageDlg.h"
#include "app/OptionObject.h"
#include "app/QuorvaneDlg.h"
#include "app/Settings.h"
#include "compat/sys.h"

#include <cstdio>

CQuorvaneApp theApp;

bool CQuorvaneApp::InitInstance() {
  // The log runs from here on, so that a failed language load is recorded.
  log_set_default();
  log_init();
  m_exitCode = 0;
  const DataDirs dirs = CurrentDataDirs();
  if (dirs.per_user)
    ZK_LOG(LOG_WARN, "program folder %s takes no files: settings in %s, logs in %s\n", dirs.program_dir.c_str(),
           dirs.settings_dir.c_str(), dirs.log_dir.c_str());

  int id = ReadLanguageId();
  if (id != 0 && id != 1) {
    CLanguageDlg dlg;
    if (dlg.DoModal() != IDOK) return false;
    id = dlg.m_selected;
  }
  const std::string file = compat::program_path(id == 0 ? "Language/CHS.xml" : "Language/ENU.xml");
  if (!g_optionObject.Load(file.c_str())) {
    ZK_LOG(LOG_ERR, "load language file failed");
    // The log may sit where the operator does not look; the terminal shows
    // why the program did not come up.
    std::fprintf(stderr, "kestrune: cannot load the language file %s\n", file.c_str());
    m_exitCode = 1;
    return false;
  }
  // The toolkit's own dialogs and buttons speak the operator's language too.
  if (!compat::ui::UseToolkitLanguage(id == 0 ? "zh_CN" : "") && id == 0)
    ZK_LOG(LOG_WARN, "no toolkit translation for zh_CN: its file dialogs and buttons stay English\n");
  CQuorvaneDlg dlg;
  dlg.DoModal();
  return false;
}
