/*
 * Lays out the DHCP job's log-in prompt with fixed texts and binds its two edits to m_user and
 * m_password. OK closes the prompt only after the operator confirms the DHCP job in a second box.
 */
#include "app/UserInfoDlg.h"

#include "app/Settings.h"

CUserInfoDlg::CUserInfoDlg(CWnd* parent)
    : CDialog(IDD, parent), m_user("admin"), m_password(DefaultDevicePassword()) {
  DefineDialog("用户信息", 300, 130);
  DefineControl(Ctl::Static, -1, "用户名", 20, 22, 70, 22);
  DefineControl(Ctl::Edit, IDC_USER, "", 100, 18, 180, 26);
  DefineControl(Ctl::Static, -1, "密码", 20, 56, 70, 22);
  DefineControl(Ctl::Edit, IDC_PASSWORD, "", 100, 52, 180, 26, kPassword);
  DefineControl(Ctl::PushButton, IDOK, "确定", 100, 92, 85, 28, kDefault);
  DefineControl(Ctl::PushButton, IDCANCEL, "取消", 195, 92, 85, 28);
  MapCommand(IDOK, &CUserInfoDlg::OnBnClickedOk);
}

void CUserInfoDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, IDC_USER, m_user);
  DDX_Text(dx, IDC_PASSWORD, m_password);
}

void CUserInfoDlg::OnBnClickedOk() {
  // Declining the confirmation keeps the prompt open; only OK there goes on to CDialog::OnOK.
  if (MessageBox("确认要进行DHCP？", "DHCP", MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
  CDialog::OnOK();
}
