/*
 * Edits one crop rectangle and the login for a set of rows chosen in the device table, then sends
 * it to each of them. OnInitDialog fills the controls with fixed values and the defaults of a
 * fresh CropPayload. Pressing "设置" reads the controls into a payload once. It then copies the
 * chosen devices' ids while holding the table's mutex. After that it sends one search request per
 * id with the lock released, showing a message box for each device that fails.
 */
#include "app/CropCfgDlg.h"

#include <cstdlib>
#include <vector>

#include "app/OptionObject.h"
#include "app/Settings.h"
#include "search/vuri_zer.h"

CCropCfgDlg::CCropCfgDlg(int count, const int* select, DeviceTable* table, CWnd* parent)
    : CDialog(IDD, parent), m_count(count), m_select(select), m_table(table) {
  DefineDialog("黑边裁剪配置", 380, 330);
  DefineControl(Ctl::Static, -1, "编辑数量", 20, 20, 110, 22);
  DefineControl(Ctl::Edit, IDC_COUNT, "", 140, 16, 80, 26, kDisabled);
  DefineControl(Ctl::Static, -1, "设备分辨率", 20, 54, 110, 22);
  DefineControl(Ctl::Edit, IDC_RES_WIDTH, "", 140, 50, 80, 26);
  DefineControl(Ctl::Static, -1, "x", 226, 54, 14, 22, kCenter);
  DefineControl(Ctl::Edit, IDC_RES_HEIGHT, "", 244, 50, 80, 26);
  DefineControl(Ctl::CheckBox, IDC_ENABLE, "启用", 20, 88, 120, 22);
  DefineControl(Ctl::Static, -1, "X 坐标", 20, 122, 70, 22);
  DefineControl(Ctl::Edit, IDC_X, "", 90, 118, 90, 26);
  DefineControl(Ctl::Static, -1, "Y 坐标", 196, 122, 70, 22);
  DefineControl(Ctl::Edit, IDC_Y, "", 270, 118, 90, 26);
  DefineControl(Ctl::Static, -1, "区域宽度", 20, 156, 70, 22);
  DefineControl(Ctl::Edit, IDC_WIDTH, "", 90, 152, 90, 26);
  DefineControl(Ctl::Static, -1, "区域高度", 196, 156, 70, 22);
  DefineControl(Ctl::Edit, IDC_HEIGHT, "", 270, 152, 90, 26);
  DefineControl(Ctl::Static, -1, "用户名", 20, 200, 70, 22);
  DefineControl(Ctl::Edit, IDC_USER, "", 90, 196, 160, 26);
  DefineControl(Ctl::Static, -1, "密码", 20, 234, 70, 22);
  DefineControl(Ctl::Edit, IDC_PASSWORD, "", 90, 230, 160, 26, kPassword);
  DefineControl(Ctl::PushButton, IDOK, "设置", 170, 284, 90, 28);
  DefineControl(Ctl::PushButton, IDCANCEL, "关闭", 270, 284, 90, 28);
  MapCommand(IDOK, &CCropCfgDlg::OnBnClickedOk);
}

BOOL CCropCfgDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  InitControls();
  return TRUE;
}

void CCropCfgDlg::InitControls() {
  // A default-constructed payload supplies the enable state and rectangle shown at start.
  const CropPayload defaults;
  SetDlgItemInt(IDC_COUNT, static_cast<UINT>(m_count));
  SetDlgItemInt(IDC_RES_WIDTH, 1920);
  SetDlgItemInt(IDC_RES_HEIGHT, 1080);
  CheckDlgButton(IDC_ENABLE, defaults.enabled ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemInt(IDC_X, static_cast<UINT>(defaults.x));
  SetDlgItemInt(IDC_Y, static_cast<UINT>(defaults.y));
  SetDlgItemInt(IDC_WIDTH, static_cast<UINT>(defaults.width));
  SetDlgItemInt(IDC_HEIGHT, static_cast<UINT>(defaults.height));
  SetDlgItemText(IDC_USER, "admin");
  SetDlgItemText(IDC_PASSWORD, DefaultDevicePassword());
}

CropPayload CCropCfgDlg::ReadPayload() const {
  CropPayload p;
  p.enabled = IsDlgButtonChecked(IDC_ENABLE) == BST_CHECKED;
  // A text that is not a number reads as 0.
  p.x = static_cast<int32_t>(GetDlgItemInt(IDC_X, nullptr, TRUE));
  p.y = static_cast<int32_t>(GetDlgItemInt(IDC_Y, nullptr, TRUE));
  p.width = static_cast<int32_t>(GetDlgItemInt(IDC_WIDTH, nullptr, TRUE));
  p.height = static_cast<int32_t>(GetDlgItemInt(IDC_HEIGHT, nullptr, TRUE));
  return p;
}

void CCropCfgDlg::OnBnClickedOk() {
  // The same payload bytes go to every device in the loop below.
  const std::array<uint8_t, kCropPayloadSize> payload = ReadPayload().Bytes();
  // Each credential is cut to at most 31 bytes; a longer entry is shortened, not rejected.
  const std::string user = GetDlgItemText(IDC_USER).substr(0, 31);
  const std::string password = GetDlgItemText(IDC_PASSWORD).substr(0, 31);
  // The ids are copied out so that the table's mutex is not held while the requests run.
  std::vector<std::string> targets;
  {
    std::lock_guard<std::mutex> g(m_table->mutex());
    for (int i = 0; i < m_count; ++i) {
      // A row that left the table since the selection was made is skipped.
      int index = m_select[i];
      if (index >= 0 && index < m_table->count()) targets.push_back(DEV_TEXT(m_table->entry(index).dev.dev_id));
    }
  }
  for (const std::string& id : targets) {
    // Each request is independent, so a failure for one device does not stop the others.
    int r = sadp_request(payload.data(), 1, SADP_MSG_ID_CROP, id.c_str(), user.c_str(), password.c_str(),
                         kCropPayloadSize, 0);
    // The prompt's "X" placeholder becomes the device id, and each failing device shows its own
    // modal box before the loop goes on.
    if (r != 0)
      MessageBox(ReplacePlaceholder(g_optionObject.GetString("PromptMsg", "ModIPFailed"), "X", id), "", MB_OK);
  }
}
