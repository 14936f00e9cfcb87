/*
 * Edits the shared OSD record g_pubData.m_vencOsd: the time, one overlay text, the bit rate, the
 * inverted display and a colour. ShowRecord copies the record into the controls, and
 * OnBnClickedSave reads them back into the record and sends it to every logged-in device. Refresh
 * only asks the current device for the record. The answer fills it later on the GUI thread.
 */
#include "app/OsdSetDlg.h"

#include <cstring>

#include "app/PubData.h"

COsdSetDlg::COsdSetDlg(CWnd* parent) : CDialog(IDD, parent) {
  DefineDialog("", 510, 530);
  DefineControl(Ctl::Static, -1, "OSD配置", 12, 10, 200, 22);
  DefineControl(Ctl::CheckBox, IDC_SHOW_TIME, "显示时间", 20, 46, 120, 22);
  DefineControl(Ctl::Static, -1, "时间坐标X", 20, 84, 90, 22);
  DefineControl(Ctl::Edit, IDC_TIME_X, "", 114, 80, 80, 26);
  DefineControl(Ctl::Static, -1, "时间坐标Y", 214, 84, 90, 22);
  DefineControl(Ctl::Edit, IDC_TIME_Y, "", 308, 80, 80, 26);
  DefineControl(Ctl::Static, -1, "时间颜色", 20, 122, 90, 22);
  DefineControl(Ctl::ColorButton, IDC_TIME_COLOUR, "", 114, 118, 120, 26);
  DefineControl(Ctl::CheckBox, IDC_SHOW_TEXT, "显示文本", 20, 166, 120, 22);
  DefineControl(Ctl::Edit, IDC_TEXT, "", 146, 164, 300, 26);
  DefineControl(Ctl::Static, -1, "文本坐标X", 20, 204, 90, 22);
  DefineControl(Ctl::Edit, IDC_TEXT_X, "", 114, 200, 80, 26);
  DefineControl(Ctl::Static, -1, "文本坐标Y", 214, 204, 90, 22);
  DefineControl(Ctl::Edit, IDC_TEXT_Y, "", 308, 200, 80, 26);
  DefineControl(Ctl::Static, -1, "文本颜色", 20, 242, 90, 22);
  DefineControl(Ctl::ColorButton, IDC_TEXT_COLOUR, "", 114, 238, 120, 26);
  DefineControl(Ctl::CheckBox, IDC_SHOW_BITRATE, "显示码流", 20, 286, 120, 22);
  DefineControl(Ctl::CheckBox, IDC_INVERT, "ＯＳＤ反色", 160, 286, 140, 22);
  DefineControl(Ctl::CheckBox, IDC_APPLY_COLOUR, "确认设置文本及时间的颜色", 20, 322, 300, 22);
  DefineControl(Ctl::PushButton, IDC_SAVE, "保存", 300, 370, 90, 30);
  DefineControl(Ctl::PushButton, IDC_REFRESH, "刷新", 400, 370, 90, 30);
  MapCommand(IDC_SAVE, &COsdSetDlg::OnBnClickedSave);
  MapCommand(IDC_REFRESH, &COsdSetDlg::OnBnClickedRefresh);
}

void COsdSetDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_TIME_COLOUR, m_timeColour);
  DDX_Control(dx, IDC_TEXT_COLOUR, m_textColour);
}

BOOL COsdSetDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  for (CColorButton* b : {&m_timeColour, &m_textColour}) {
    // The automatic entry of each colour button stands for black. Both buttons start at COLORREF
    // -1 until ShowRecord sets the time colour from the record.
    b->EnableAutomaticButton("默认值", RGB(0, 0, 0));
    b->EnableOtherButton("自定义颜色");
    b->SetColumnsNumber(5);
    b->SetColor(static_cast<COLORREF>(-1));
  }
  return TRUE;
}

void COsdSetDlg::OnBnClickedSave() {
  NET_DEV_PARAM_VENC_OSD_T& r = g_pubData.m_vencOsd;
  r.TimeEnable = IsDlgButtonChecked(IDC_SHOW_TIME) == BST_CHECKED ? 1 : 0;
  r.BitRateEnable = IsDlgButtonChecked(IDC_SHOW_BITRATE) == BST_CHECKED ? 1 : 0;
  // Text inside the program is UTF-8 already.
  m_utf8Text = GetDlgItemText(IDC_TEXT);
  // The limit leaves room for the terminator: 63 bytes pass and 64 are refused. The limit counts
  // UTF-8 bytes, not characters, so 21 three-byte Chinese characters (63 bytes) pass and 22 (66
  // bytes) do not. The return comes before anything is sent.
  if (m_utf8Text.size() >= kTextBytes) {
    MessageBox("输入文本长度超出范围");
    return;
  }
  const int32_t enable = IsDlgButtonChecked(IDC_SHOW_TEXT) == BST_CHECKED ? 1 : 0;
  const int32_t x = static_cast<int32_t>(GetDlgItemInt(IDC_TEXT_X));
  const int32_t y = static_cast<int32_t>(GetDlgItemInt(IDC_TEXT_Y));
  // Every text entry gets the same text, switch and position. ShowRecord shows only the first
  // entry.
  for (auto& t : r.Texts) {
    t.TextEnable = enable;
    // Zeroing first makes the bytes after the copied text the terminator, so no text from an
    // earlier save is left behind.
    std::memset(t.TextData, 0, sizeof t.TextData);
    std::memcpy(t.TextData, m_utf8Text.data(), m_utf8Text.size());
    t.TextX = x;
    t.TextY = y;
  }
  r.TimeX = static_cast<int32_t>(GetDlgItemInt(IDC_TIME_X));
  r.TimeY = static_cast<int32_t>(GetDlgItemInt(IDC_TIME_Y));
  r.DisplayAttr = IsDlgButtonChecked(IDC_INVERT) == BST_CHECKED ? 1 : 0;
  // The record's colour changes only when the confirm box is checked, and it is taken from the
  // time colour button.
  if (IsDlgButtonChecked(IDC_APPLY_COLOUR) == BST_CHECKED)
    r.DisplayColor = static_cast<int32_t>(m_timeColour.GetColor());
  // Also starts a new generation of this record, so the answer of a refresh still on its way is
  // dropped instead of overwriting what was just saved.
  SendToAllDevices(kIdVencOsd, &r, sizeof r);
}

void COsdSetDlg::OnBnClickedRefresh() {
  // The record is sent as the GET content. The device's answer replaces the record only if no save
  // or newer read of it came after this one.
  ReadFromCurrentDevice(kIdVencOsd, &g_pubData.m_vencOsd, sizeof g_pubData.m_vencOsd);
}

void COsdSetDlg::ShowRecord() {
  const NET_DEV_PARAM_VENC_OSD_T& r = g_pubData.m_vencOsd;
  const NET_DEV_OSD_TEXT_T& t = r.Texts[0];
  CheckDlgButton(IDC_SHOW_TIME, r.TimeEnable ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_SHOW_BITRATE, r.BitRateEnable ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_INVERT, r.DisplayAttr ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_SHOW_TEXT, t.TextEnable ? BST_CHECKED : BST_UNCHECKED);
  // TRUE writes the values as signed, so a negative coordinate shows with its sign.
  SetDlgItemInt(IDC_TIME_X, static_cast<UINT>(r.TimeX), TRUE);
  SetDlgItemInt(IDC_TIME_Y, static_cast<UINT>(r.TimeY), TRUE);
  SetDlgItemInt(IDC_TEXT_X, static_cast<UINT>(t.TextX), TRUE);
  SetDlgItemInt(IDC_TEXT_Y, static_cast<UINT>(t.TextY), TRUE);
  // strnlen stops at the 64-byte field, so a text that fills the field without a terminator is
  // still read within bounds.
  SetDlgItemText(IDC_TEXT, std::string(t.TextData, strnlen(t.TextData, sizeof t.TextData)));
  m_timeColour.SetColor(static_cast<COLORREF>(r.DisplayColor));
}
