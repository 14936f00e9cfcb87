// The language dialog of the first start: a drop-down list with the two
// languages; OK stores the choice in "Options.ini".
#pragma once

#include "compat/ui/afx.h"

class CLanguageDlg : public CDialog {
 public:
  enum { IDD = 150, IDC_LANGUAGE = 1149 };
  CLanguageDlg();

  // 0 Chinese, 1 English.
  int m_selected = 0;
  CComboBox m_language;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnCbnSelchangeLanguage();
  void OnBnClickedOk();
};
