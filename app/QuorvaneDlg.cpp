#include "app/QuorvaneDlg.h"

#include "app/OptionObject.h"

CQuorvaneDlg::CQuorvaneDlg() : CDialog(IDD) { DefineDialog("", 900, 600); }

BOOL CQuorvaneDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(g_optionObject.GetString("MainWnd", "Caption") + " V1.0.32");
  SetIcon(compat::ui::LoadIcon(128), TRUE);
  SetIcon(compat::ui::LoadIcon(128), FALSE);
  return TRUE;
}
