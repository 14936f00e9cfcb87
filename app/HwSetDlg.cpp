/*
 * Lays out the platform access page as seven labelled rows, each with an edit box or combo, plus
 * Save and Refresh buttons, and fills the region list. Both buttons lead to an empty handler.
 */
#include "app/HwSetDlg.h"

const char* const CHwSetDlg::kRegionNames[CHwSetDlg::kRegions] = {
    "安徽", "北京", "重庆", "福建", "甘肃", "广东", "广西", "贵州", "海南", "河北", "河南", "黑龙江",
    "湖南", "湖北", "吉林", "江苏", "江西", "辽宁", "内蒙古", "宁夏", "青海", "山东", "山西", "陕西",
    "上海", "四川", "天津", "西藏", "新疆", "云南", "浙江", "香港", "澳门", "台湾"};

CHwSetDlg::CHwSetDlg(CWnd* parent) : CDialog(IDD, parent) {
  DefineDialog("", 510, 530);
  DefineControl(Ctl::Static, -1, "华为平台配置", 12, 10, 200, 22);
  const struct {
    const char* label;
    int id;
    Ctl kind;
    uint32_t style;
  } rows[] = {{"设备ID", IDC_DEVICE_ID, Ctl::Edit, 0},
              {"设备密码", IDC_DEVICE_PASSWORD, Ctl::Edit, kPassword},
              {"本地消息端口", IDC_LOCAL_PORT, Ctl::Edit, 0},
              {"服务器地域", IDC_REGION, Ctl::Combo, 0},
              {"服务器ID", IDC_SERVER_ID, Ctl::Edit, 0},
              {"服务器地址", IDC_SERVER_ADDRESS, Ctl::Edit, 0},
              {"服务器端口", IDC_SERVER_PORT, Ctl::Edit, 0}};
  // Rows start at 46 and are 36 units apart, so after seven rows y is 298 and the buttons sit at
  // 308.
  int y = 46;
  for (const auto& r : rows) {
    DefineControl(Ctl::Static, -1, r.label, 20, y + 4, 110, 22);
    DefineControl(r.kind, r.id, "", 136, y, 220, 26, r.style);
    y += 36;
  }
  DefineControl(Ctl::PushButton, IDC_SAVE, "保存", 300, y + 10, 90, 30);
  DefineControl(Ctl::PushButton, IDC_REFRESH, "刷新", 400, y + 10, 90, 30);
  MapCommand(IDC_SAVE, &CHwSetDlg::OnNothing);
  MapCommand(IDC_REFRESH, &CHwSetDlg::OnNothing);
}

void CHwSetDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_DEVICE_ID, m_deviceId);
  DDX_Control(dx, IDC_DEVICE_PASSWORD, m_devicePassword);
  DDX_Control(dx, IDC_LOCAL_PORT, m_localPort);
  DDX_Control(dx, IDC_REGION, m_region);
  DDX_Control(dx, IDC_SERVER_ID, m_serverId);
  DDX_Control(dx, IDC_SERVER_ADDRESS, m_serverAddress);
  DDX_Control(dx, IDC_SERVER_PORT, m_serverPort);
}

BOOL CHwSetDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // All 34 region names are added and none is selected.
  for (const char* name : kRegionNames) m_region.AddString(name);
  return TRUE;
}
