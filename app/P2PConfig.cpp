/*
 * Lays out a P2P dialog with a list of target devices and four P2P service check boxes, of which a
 * click leaves one checked. InitList sets the list columns and takes the first check states from
 * the service byte of m_record. The byte is zero unless the caller fills m_record before the
 * dialog opens. Only the four service boxes have click handlers. Checking DANA enables the
 * configuration file field and its browse button, and checking any other box disables them.
 */
#include "app/P2PConfig.h"

namespace {
// The boxes OnServiceChecked unchecks, except the one just checked.
constexpr int kServiceBoxes[] = {CP2PConfig::IDC_VIVI, CP2PConfig::IDC_OMV, CP2PConfig::IDC_DANA,
                                 CP2PConfig::IDC_GOOLINK};
}

CP2PConfig::CP2PConfig(CWnd* parent) : CDialogEx(IDD, parent) {
  DefineDialog("P2P配置", 520, 420);
  DefineControl(Ctl::GroupBox, -1, "配置目标信息", 10, 8, 500, 220);
  DefineControl(Ctl::Static, -1, "配置数量", 24, 34, 80, 22);
  DefineControl(Ctl::Edit, IDC_COUNT, "", 110, 30, 80, 26);
  DefineControl(Ctl::List, IDC_TARGETS, "", 24, 64, 472, 152);
  DefineControl(Ctl::GroupBox, -1, "P2P配置", 10, 236, 500, 130);
  DefineControl(Ctl::CheckBox, IDC_VIVI, "VIVI", 24, 260, 90, 22);
  DefineControl(Ctl::CheckBox, IDC_OMV, "OMV", 124, 260, 90, 22);
  DefineControl(Ctl::CheckBox, IDC_DANA, "DANA", 224, 260, 90, 22);
  DefineControl(Ctl::CheckBox, IDC_GOOLINK, "GOOLINK", 324, 260, 100, 22);
  DefineControl(Ctl::Static, -1, "配置文件", 24, 294, 80, 22);
  DefineControl(Ctl::Edit, IDC_FILE, "", 110, 290, 290, 26);
  DefineControl(Ctl::PushButton, IDC_BROWSE, "浏览...", 410, 289, 86, 28);
  DefineControl(Ctl::Static, -1, "用户名", 24, 330, 60, 22);
  DefineControl(Ctl::Edit, IDC_USER, "", 90, 326, 140, 26);
  DefineControl(Ctl::Static, -1, "密码", 250, 330, 50, 22);
  DefineControl(Ctl::Edit, IDC_PASSWORD, "", 306, 326, 190, 26, kPassword);
  DefineControl(Ctl::PushButton, IDC_CONFIGURE, "配置", 320, 378, 90, 30);
  DefineControl(Ctl::PushButton, IDC_REFRESH, "刷新", 420, 378, 90, 30);
  MapCommand(IDC_VIVI, &CP2PConfig::OnBnClickedVivi);
  MapCommand(IDC_OMV, &CP2PConfig::OnBnClickedOmv);
  MapCommand(IDC_DANA, &CP2PConfig::OnBnClickedDana);
  MapCommand(IDC_GOOLINK, &CP2PConfig::OnBnClickedGoolink);
}

CP2PConfig::~CP2PConfig() = default;

void CP2PConfig::DoDataExchange(CDataExchange* dx) {
  CDialogEx::DoDataExchange(dx);
  DDX_Control(dx, IDC_TARGETS, m_list);
}

BOOL CP2PConfig::OnInitDialog() {
  CDialogEx::OnInitDialog();
  InitList();
  return TRUE;
}

void CP2PConfig::InitList() {
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES |
                          LVS_EX_TWOCLICKACTIVATE);
  m_list.InsertColumn(0, "序列号", LVCFMT_LEFT, 100);
  m_list.InsertColumn(1, "设备类型", LVCFMT_LEFT, 80);
  m_list.InsertColumn(2, "设备IP", LVCFMT_LEFT, 110);
  m_list.InsertColumn(3, "设备MAC", LVCFMT_LEFT, 120);
  // Each box reads its own bit, so several boxes can start checked. For example, 0x0A checks VIVI
  // (0x2) and DANA (0x8). Only a later click makes them exclusive.
  const uint8_t bits = m_record.service;
  CheckDlgButton(IDC_VIVI, (bits & kBitVivi) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_OMV, (bits & kBitOmv) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_DANA, (bits & kBitDana) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_GOOLINK, (bits & kBitGoolink) ? BST_CHECKED : BST_UNCHECKED);
}

void CP2PConfig::OnServiceChecked(int id, bool file) {
  for (int other : kServiceBoxes)
    if (other != id) CheckDlgButton(other, BST_UNCHECKED);
  if (CWnd* w = GetDlgItem(IDC_FILE)) w->EnableWindow(file ? TRUE : FALSE);
  if (CWnd* w = GetDlgItem(IDC_BROWSE)) w->EnableWindow(file ? TRUE : FALSE);
}

void CP2PConfig::OnBnClickedVivi() {
  // Unchecking VIVI, OMV or GOOLINK does nothing, so the other boxes and the file fields stay as
  // they were.
  if (IsDlgButtonChecked(IDC_VIVI) == BST_CHECKED) OnServiceChecked(IDC_VIVI, false);
}

void CP2PConfig::OnBnClickedOmv() {
  if (IsDlgButtonChecked(IDC_OMV) == BST_CHECKED) OnServiceChecked(IDC_OMV, false);
}

void CP2PConfig::OnBnClickedGoolink() {
  if (IsDlgButtonChecked(IDC_GOOLINK) == BST_CHECKED) OnServiceChecked(IDC_GOOLINK, false);
}

void CP2PConfig::OnBnClickedDana() {
  if (IsDlgButtonChecked(IDC_DANA) == BST_CHECKED) {
    OnServiceChecked(IDC_DANA, true);
    return;
  }
  // Unchecking DANA disables the file field and browse button again, because the file is offered
  // only while DANA is checked.
  if (CWnd* w = GetDlgItem(IDC_FILE)) w->EnableWindow(FALSE);
  if (CWnd* w = GetDlgItem(IDC_BROWSE)) w->EnableWindow(FALSE);
}
