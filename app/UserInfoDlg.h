// The log-in prompt of the temporary DHCP job: user name and password, and a
// confirmation before the job starts.
#pragma once

#include <string>

#include "compat/ui/afx.h"

class CUserInfoDlg : public CDialog {
 public:
  enum { IDD = 134, IDC_USER = 1039, IDC_PASSWORD = 1034 };
  CUserInfoDlg(CWnd* parent = nullptr);

  std::string m_user;      // initially "admin"
  std::string m_password;  // initially the default device password

  void OnBnClickedOk();

 protected:
  void DoDataExchange(CDataExchange* dx) override;
};
