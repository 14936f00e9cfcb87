/*
 * Lays out the IR-cut page in code and ties it to the day-night record in g_pubData. Three radio
 * buttons choose the switching mode; each of four periods has a check box that enables or disables
 * its start and end pickers. Refresh reads the current device's record into g_pubData, and
 * ShowRecord checks the radio button for its filter type. Save writes the checked button back as
 * that type and opens a new record generation; the combos and pickers are not stored.
 */
#include "app/IrCutDlg.h"

#include "app/PubData.h"

CIrCutDlg::CIrCutDlg(CWnd* parent) : CDialog(IDD, parent) {
  DefineDialog("", 510, 530);
  DefineControl(Ctl::Static, -1, "色彩设置", 20, 16, 90, 22);
  DefineControl(Ctl::Combo, IDC_COLOUR, "", 116, 12, 150, 26);
  // kGroup starts the radio group, and IDC_AUTO, IDC_MANUAL and IDC_TIMED are consecutive (1060 to
  // 1062). Save and ShowRecord rely on that order to use a button's offset from IDC_AUTO as the
  // mode.
  DefineControl(Ctl::RadioButton, IDC_AUTO, "自动切换", 20, 56, 110, 22, kGroup);
  DefineControl(Ctl::Static, -1, "灵敏度", 150, 56, 70, 22);
  DefineControl(Ctl::Combo, IDC_SENSITIVITY, "", 226, 52, 150, 26);
  DefineControl(Ctl::RadioButton, IDC_MANUAL, "手动设定", 20, 96, 110, 22);
  DefineControl(Ctl::Static, -1, "模式", 150, 96, 70, 22);
  DefineControl(Ctl::Combo, IDC_MODE, "", 226, 92, 150, 26);
  DefineControl(Ctl::RadioButton, IDC_TIMED, "定时设置", 20, 136, 110, 22);
  DefineControl(Ctl::Static, -1, "(在4个时段内切换有效)", 150, 136, 240, 22);
  const char* names[4] = {"时段1", "时段2", "时段3", "时段4"};
  for (int p = 0; p < 4; ++p) {
    const int y = 172 + p * 38;
    DefineControl(Ctl::CheckBox, kPeriods[p][0], names[p], 40, y + 2, 90, 22);
    DefineControl(Ctl::DateTime, kPeriods[p][1], "", 136, y, 120, 26, kTimeFormat | kDisabled);
    DefineControl(Ctl::Static, -1, "---", 262, y + 2, 30, 22, kCenter);
    DefineControl(Ctl::DateTime, kPeriods[p][2], "", 298, y, 120, 26, kTimeFormat | kDisabled);
  }
  DefineControl(Ctl::PushButton, IDC_SAVE, "保存", 300, 340, 90, 30);
  DefineControl(Ctl::PushButton, IDC_REFRESH, "刷新", 400, 340, 90, 30);
  MapCommand(IDC_REFRESH, &CIrCutDlg::OnBnClickedRefresh);
  MapCommand(IDC_PERIOD1, &CIrCutDlg::OnBnClickedPeriod1);
  MapCommand(IDC_PERIOD2, &CIrCutDlg::OnBnClickedPeriod2);
  MapCommand(IDC_PERIOD3, &CIrCutDlg::OnBnClickedPeriod3);
  MapCommand(IDC_PERIOD4, &CIrCutDlg::OnBnClickedPeriod4);
  MapCommand(IDC_SAVE, &CIrCutDlg::OnBnClickedSave);
}

void CIrCutDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_COLOUR, m_colour);
  DDX_Control(dx, IDC_SENSITIVITY, m_sensitivity);
  DDX_Control(dx, IDC_MODE, m_mode);
}

BOOL CIrCutDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  for (const char* t : {"自动彩转黑", "固定为彩色", "固定为黑白"}) m_colour.AddString(t);
  for (const char* t : {"低灵敏度", "高灵敏度"}) m_sensitivity.AddString(t);
  for (const char* t : {"白天模式", "夜晚模式"}) m_mode.AddString(t);
  for (const auto& p : kPeriods) {
    GetDlgItem(p[1])->EnableWindow(FALSE);
    GetDlgItem(p[2])->EnableWindow(FALSE);
  }
  return TRUE;
}

void CIrCutDlg::OnPeriod(int period) {
  // Runs after the click has already toggled the box, so the pickers follow the new state.
  const BOOL on = IsDlgButtonChecked(kPeriods[period][0]) == BST_CHECKED;
  GetDlgItem(kPeriods[period][1])->EnableWindow(on);
  GetDlgItem(kPeriods[period][2])->EnableWindow(on);
}

void CIrCutDlg::OnBnClickedRefresh() {
  ReadFromCurrentDevice(kIdDayNight, &g_pubData.m_dayNight, sizeof g_pubData.m_dayNight);
}

void CIrCutDlg::OnBnClickedSave() {
  const int checked = GetCheckedRadioButton(IDC_AUTO, IDC_TIMED);
  // GetCheckedRadioButton gives 0 when no button in the range is checked; the record is then left
  // as it was.
  if (checked == 0) return;
  // For example, IDC_TIMED (1062) minus IDC_AUTO (1060) stores mode 2.
  g_pubData.m_dayNight.DayNightFilterType = static_cast<uint8_t>(checked - IDC_AUTO);
  // The mode recorded here is newer than any read of the record still on
  // its way.
  g_pubData.NewRecordGeneration(kIdDayNight);
}

void CIrCutDlg::ShowRecord() {
  const int mode = g_pubData.m_dayNight.DayNightFilterType;
  // The mode comes from a uint8_t, so it is never negative; only 0 to 2 map to a button.
  if (mode <= IDC_TIMED - IDC_AUTO) {
    CheckRadioButton(IDC_AUTO, IDC_TIMED, IDC_AUTO + mode);
  } else {
    // A mode the page does not know selects none.
    for (int id = IDC_AUTO; id <= IDC_TIMED; ++id) CheckDlgButton(id, BST_UNCHECKED);
  }
}
