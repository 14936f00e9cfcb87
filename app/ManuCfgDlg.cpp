/*
 * Shows a device's manufacturing record in a form. The constructor decodes the record into m_cfg
 * through ManufFromBytes and lays out the controls; OnInitDialog then sets the captions from the
 * "ManuConfig" texts, LoadConfig fills the lists and values from m_cfg, the model table and the
 * version text, and EnableFactoryFields enables or disables fields by the access code.
 * ShowFeatureControls switches between the camera layout (types below 0x4001) and the recorder
 * layout, and calls ShowSyncModeControls and ShowZoomModuleControls, which the handlers also reach
 * when the type or sync mode changes. The type laid out last is kept in file-level state shared by
 * every instance.
 */
#include "app/ManuCfgDlg.h"

#include <cstdio>
#include <cstring>

#include "app/AppLog.h"
#include "app/ModelTable.h"
#include "app/OptionObject.h"
#include "app/Settings.h"

namespace {

// Controls of dialog 133.
constexpr int kFeatEptzBox = 1085;  // EPTZ (camera) / ME (recorder)
constexpr int kFeatIrBox = 1084;    // IR (camera) / IST (recorder)
constexpr int kKindZd = 1101;
constexpr int kKindJv = 1100;
constexpr int kFeatLiftBox = 1146;
constexpr int kFeatCdsBox = 1147;
constexpr int kSerial = 1031;
constexpr int kDevType = 1042;
constexpr int kChip = 1092;
constexpr int kVideoIn = 1093;
constexpr int kProduct = 1032;
constexpr int kNetPorts = 1023;
constexpr int kMac = 1021;
constexpr int kMac2 = 1022;
constexpr int kAnalog = 1035;
constexpr int kDigital = 1036;
constexpr int kScreens = 1037;
constexpr int kMaxRes = 1038;
constexpr int kMixEncode = 1040;
constexpr int kMaxZoom = 1091;
constexpr int kMaxZoomLabel = 1102;
constexpr int kCompany = 1033;
constexpr int kCompanyAddr = 1024;
constexpr int kLanguage = 1096;
constexpr int kPtzLimit = 1107;
constexpr int kSyncMode = 1043;
constexpr int kSyncModeLabel = 1113;
constexpr int kClockPhase = 1152;
constexpr int kClockPhaseLabel = 1151;
constexpr int kClockPhaseDef = 1153;
constexpr int kSyncPolarity = 1156;
constexpr int kSyncPolarityLabel = 1155;
constexpr int kBlankWidth = 1041;
constexpr int kBlankWidthLabel = 1114;
constexpr int kBlankHeight = 1044;
constexpr int kBlankHeightLabel = 1133;
constexpr int kGrpProtocols = 1129;
constexpr int kGrpAnalytics = 1130;
constexpr int kGrpP2P = 1095;
constexpr int kGrpFeatures = 1089;
constexpr int kAvd = 1050;
constexpr int kPea = 1051;
constexpr int kOsc = 1052;
constexpr int kVivi = 1103;
constexpr int kOmv = 1104;
constexpr int kDana = 1019;
constexpr int kGoolink = 1020;
constexpr int kTutk = 1105;
constexpr int kQq = 1106;
constexpr int kIrLevel = 1090;
constexpr int kIrSwitch = 1099;
constexpr int kIrSignal = 1098;
constexpr int kIrSwitchLabel = 1143;
constexpr int kIrLevelLabel = 1145;
constexpr int kIrSignalLabel = 1149;
constexpr int kZoomModule = 1097;
constexpr int kZoomModuleLabel = 1144;
constexpr int kTwinLens = 1148;
constexpr int kTwinLensLabel = 1150;
constexpr int kUserEdit = 1039;
constexpr int kPasswordEdit = 1034;

// Platform protocol boxes of group 1129 and their flags (offset 164); a box
// without a flag is never checked from the record.
struct ProtocolBox {
  int id;
  const char* label;
  uint32_t flags;
  bool hidden;
};
// Each flags value is a mask of m_cfg.platform, and a box is checked when any of its bits is set,
// so IST is checked by either of its two bits and HH, with 0, is never checked.
constexpr ProtocolBox kProtocols[] = {
    {1048, "ONVIF", 0x2, false},     {1049, "GB28181", 0x4, false},   {1046, "ZSYH", 0x8, false},
    {1047, "HXHT", 0x10, false},     {1083, "HuaWei", 0x20, false},   {1088, "IST", 0x40 | 0x80, false},
    {1094, "HH", 0, false},          {1053, "XL NVR", 0, true},       {1054, "PISA", 0x100, true},
    {1154, "Native", 0x20000, false}, {1157, "Mobile KD", 0x40000, false},
};

struct AnalyticsBox {
  int id;
  const char* label;
  uint32_t flag;
};
// Masks of m_cfg.analytics; each box is checked when its bit is set.
constexpr AnalyticsBox kAnalytics[] = {{kAvd, "AVD", 0x1}, {kPea, "PEA", 0x2}, {kOsc, "OSC", 0x4}};

// P2P boxes and the service code of record byte 432 each stands for (QQ has
// none).
struct P2PBox {
  int id;
  const char* label;
  int code;
};
// A box is checked when m_cfg.p2p equals its code; QQ's -1 never matches.
constexpr P2PBox kP2PBoxes[] = {{kVivi, "VIVI", 1}, {kOmv, "OMV", 4},  {kDana, "DANA", 3},
                                {kGoolink, "GOOLINK", 5}, {kTutk, "TUTK", 2}, {kQq, "QQ", -1}};

// Positions in this list are what ChipIndex returns; item 4 is chosen only through Needs3516C.
constexpr const char* kChipNames[] = {"3516", "3518A", "3518C", "3518E", "3516C", "3516A", "3516D", "3519"};
constexpr const char* kVideoInputNames[] = {
    "34041",        "OV9712",       "OV2710",      "AR0130",       "9M034",          "AR0330",
    "AR0331",       "IMX104",       "IMX138",      "ICX692",       "IMX122",         "IMX236",
    "IPDome720P",   "IPDome1080P",  "IPDomeDAH",   "Integrate720P", "34220",         "IMX178_5M",
    "IMX185_1080P", "BT1120_1080P", "BT1120_1080I", "BT1120_720P", "BT1120_VGA",     "BT1120_UXGA",
    "BT1120_SXGA",  "BT1120_XGA",   "BT1120_SVGA", "BT1120_WXGA_PLUS", "BT1120_WUXGA", "PS4100K_720P",
    "PS1210M_1080P", "SC_1035_960P", "SC_1045_720P", "BG_070X_720P", "PV_1080P",     "PV_720P",
    "IMX124_3M",    "OV4689_4M",    "BALLENC_1080P", "BALLENC_720P", "BALLENC_3M",   "IMX226_4K",
    "IMX225_720P",  "IMX290_1080P", "34151_4K",    "BALLENC_D1",   "0230"};
// The video input list is selected by index from the version text, so its length and order must
// stay as they are.
static_assert(sizeof(kVideoInputNames) / sizeof(kVideoInputNames[0]) == 47);

// Types below 0x4001 get the camera layout; recorder types from 0x6001 get the ZD layout instead
// of IST and JV.
constexpr uint32_t kFirstRecorderType = 0x4001;
constexpr uint32_t kFirstZdRecorderType = 0x6001;
// The video input at this index has its own blanking defaults in ShowSyncModeFields.
constexpr int kVideoInputBlankDefaults = 35;

bool IsCamera(uint32_t type) { return type < kFirstRecorderType; }

// The type the feature layout applied last; set by the first layout.
bool g_lastTypeSet = false;
uint32_t g_lastType = 0;

// Chip item of the version text's third part (hexadecimal).
int ChipIndex(unsigned code) {
  switch (code) {
    case 0x16: return 0;
    case 0x8C: return 2;
    case 0x8E: return 3;
    case 0x6A: return 5;
    case 0x6D: return 6;
    case 0x19: return 7;
    default: return 1;
  }
}

// Video inputs that only the 3516C chip drives.
bool Needs3516C(int video_input) {
  switch (video_input) {
    case 2: case 5: case 6: case 10: case 11: case 13: case 30: return true;
    default: return false;
  }
}

}  // namespace

namespace manucfg_test {
void ForgetLastType() {
  g_lastTypeSet = false;
  g_lastType = 0;
}
}  // namespace manucfg_test

// The version text is kept to at most 31 characters.
CManuCfgDlg::CManuCfgDlg(const uint8_t* record, const std::string& address, const std::string& access_code,
                         const std::string& version_text, CWnd* parent)
    : CDialog(IDD, parent),
      m_cfg(ManufFromBytes(record)),
      m_user("admin"),
      m_password(DefaultDevicePassword()),
      m_address(address),
      m_accessCode(access_code),
      m_versionText(version_text.substr(0, 31)) {
  // Three columns of label and field, then the check-box groups.
  constexpr int kLa = 16, kCa = 140, kLb = 318, kCb = 442, kLc = 614, kCc = 738;
  constexpr int kLw = 122, kCw = 160, kH = 26;
  // Rows are 32 pixels apart starting at 16, e.g. row 14 is at y 464 and row 15 at 496.
  auto y = [](int row) { return 16 + 32 * row; };
  DefineDialog("", 912, 600);
  // label_id 0 means the field has no label; label_style lets a hidden field also have a hidden
  // label.
  auto field = [&](int label_id, int lx, int ctl_kind_id, Ctl kind, int cx, int row, uint32_t style = 0,
                   uint32_t label_style = 0) {
    if (label_id != 0) DefineControl(Ctl::Static, label_id, "", lx, y(row) + 4, kLw, 22, label_style);
    DefineControl(kind, ctl_kind_id, "", cx, y(row), kCw, kH, style);
  };
  field(1115, kLa, kSerial, Ctl::Edit, kCa, 0);
  field(1116, kLb, kDevType, Ctl::Combo, kCb, 0);
  field(1117, kLc, kProduct, Ctl::Edit, kCc, 0);
  field(1118, kLa, kNetPorts, Ctl::Edit, kCa, 1);
  field(0, 0, kChip, Ctl::Combo, kCb, 1);
  field(0, 0, kVideoIn, Ctl::Combo, kCc, 1);
  field(1119, kLa, kMac, Ctl::Edit, kCa, 2);
  field(1120, kLb, kMac2, Ctl::Edit, kCb, 2);
  DefineControl(Ctl::CheckBox, kPtzLimit, "", kLc, y(2) + 2, 200, 22);
  field(1121, kLa, kAnalog, Ctl::Edit, kCa, 3);
  field(1122, kLb, kDigital, Ctl::Edit, kCb, 3);
  field(1123, kLc, kScreens, Ctl::Edit, kCc, 3);
  field(1124, kLa, kMaxRes, Ctl::Edit, kCa, 4);
  field(1125, kLb, kMixEncode, Ctl::Edit, kCb, 4);
  field(kMaxZoomLabel, kLc, kMaxZoom, Ctl::Edit, kCc, 4, kHidden | kDisabled, kHidden);
  field(1126, kLa, kLanguage, Ctl::Combo, kCa, 5);
  field(1127, kLb, kCompany, Ctl::Edit, kCb, 5);
  field(1128, kLc, kCompanyAddr, Ctl::Edit, kCc, 5);
  field(kSyncModeLabel, kLa, kSyncMode, Ctl::Combo, kCa, 6, kHidden, kHidden);
  field(kClockPhaseLabel, kLb, kClockPhase, Ctl::Combo, kCb, 6, kHidden, kHidden);
  field(kSyncPolarityLabel, kLc, kSyncPolarity, Ctl::Combo, kCc, 6, kHidden, kHidden);
  field(kBlankWidthLabel, kLa, kBlankWidth, Ctl::Edit, kCa, 7, kHidden | kDisabled | kNumber, kHidden);
  field(kBlankHeightLabel, kLb, kBlankHeight, Ctl::Edit, kCb, 7, kHidden | kDisabled | kNumber, kHidden);
  DefineControl(Ctl::Static, kClockPhaseDef, "", kLc, y(7) + 4, 280, 22, kHidden);

  DefineControl(Ctl::GroupBox, kGrpProtocols, "", 10, 276, 892, 56);
  // Visible boxes take columns 0 to 8 in order and hidden ones are all placed at column 8 (x 790)
  // without using a column; Mobile KD lands in that column too, beside boxes that are never shown.
  int slot = 0;  // the hidden boxes take no place
  for (const ProtocolBox& b : kProtocols)
    DefineControl(Ctl::CheckBox, b.id, b.label, 22 + 96 * (b.hidden ? 8 : slot++), 300, 92, 22,
                  b.hidden ? kHidden : 0);
  DefineControl(Ctl::GroupBox, kGrpAnalytics, "IVA", 10, 340, 290, 56);
  for (int i = 0; i < 3; ++i) DefineControl(Ctl::CheckBox, kAnalytics[i].id, kAnalytics[i].label, 22 + 90 * i, 364, 84, 22);
  DefineControl(Ctl::GroupBox, kGrpP2P, "P2P", 310, 340, 592, 56);
  for (int i = 0; i < 6; ++i) DefineControl(Ctl::CheckBox, kP2PBoxes[i].id, kP2PBoxes[i].label, 322 + 96 * i, 364, 92, 22);

  DefineControl(Ctl::GroupBox, kGrpFeatures, "", 10, 404, 892, 130);
  DefineControl(Ctl::CheckBox, kFeatEptzBox, "", 22, 428, 120, 22);
  DefineControl(Ctl::CheckBox, kFeatIrBox, "", 152, 428, 120, 22);
  DefineControl(Ctl::CheckBox, kKindZd, "", 282, 428, 120, 22, kHidden | kDisabled);
  DefineControl(Ctl::CheckBox, kKindJv, "", 412, 428, 120, 22, kHidden | kDisabled);
  DefineControl(Ctl::CheckBox, kFeatLiftBox, "LIFT", 542, 428, 120, 22);
  DefineControl(Ctl::CheckBox, kFeatCdsBox, "CDS", 672, 428, 120, 22, kHidden | kDisabled);
  // The same three columns as the fields above: no label runs under a box.
  field(kIrSwitchLabel, kLa, kIrSwitch, Ctl::Combo, kCa, 14);
  field(kIrLevelLabel, kLb, kIrLevel, Ctl::Combo, kCb, 14);
  field(kIrSignalLabel, kLc, kIrSignal, Ctl::Combo, kCc, 14);
  field(kZoomModuleLabel, kLa, kZoomModule, Ctl::Combo, kCa, 15, kHidden | kDisabled, kHidden);
  DefineControl(Ctl::Static, kTwinLensLabel, "TWIN", kLb, y(15) + 4, kLw, 22, kHidden);
  DefineControl(Ctl::Combo, kTwinLens, "", kCb, y(15), kCw, kH, kHidden | kDisabled);

  DefineControl(Ctl::Static, 1131, "", 16, 556, 80, 22);
  DefineControl(Ctl::Edit, kUserEdit, "", 100, 552, 150, kH);
  DefineControl(Ctl::Static, 1132, "", 270, 556, 80, 22);
  DefineControl(Ctl::Edit, kPasswordEdit, "", 354, 552, 150, kH, kPassword);
  DefineControl(Ctl::PushButton, IDOK, "", 702, 550, 96, 30, kDisabled);
  DefineControl(Ctl::PushButton, IDCANCEL, "", 806, 550, 96, 30);

  MapCommand(kDevType, CBN_SELCHANGE, &CManuCfgDlg::OnCbnSelchangeDevType);
  MapCommand(kSyncMode, CBN_SELCHANGE, &CManuCfgDlg::OnCbnSelchangeSyncMode);
  MapCommand(kNetPorts, EN_CHANGE, &CManuCfgDlg::OnEnChangeNetPortCount);
  MapCommand(kFeatEptzBox, &CManuCfgDlg::OnBnClickedEptz);
  MapCommand(kFeatIrBox, &CManuCfgDlg::OnBnClickedIr);
  MapCommand(kKindZd, &CManuCfgDlg::OnBnClickedZd);
  MapCommand(kKindJv, &CManuCfgDlg::OnBnClickedJv);
  MapCommand(kVivi, &CManuCfgDlg::OnBnClickedVivi);
  MapCommand(kOmv, &CManuCfgDlg::OnBnClickedOmv);
  MapCommand(kDana, &CManuCfgDlg::OnBnClickedDana);
  MapCommand(kGoolink, &CManuCfgDlg::OnBnClickedGoolink);
  MapCommand(kTutk, &CManuCfgDlg::OnBnClickedTutk);
  MapCommand(kQq, &CManuCfgDlg::OnBnClickedQq);
  MapCommand(IDOK, &CManuCfgDlg::OnBnClickedOk);
}

CManuCfgDlg::~CManuCfgDlg() = default;

// Stores the packed form of the text; LoadConfig compares m_packedVersion to decide the IR switch
// selection.
void CManuCfgDlg::ParseVersionText(const char* text) { m_packedVersion = ::ParseVersionText(text); }

void CManuCfgDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kDevType, m_DevType);
  DDX_Control(dx, kLanguage, m_Language);
  DDX_Control(dx, kSyncMode, m_SyncMode);
  DDX_Control(dx, kChip, m_Chip);
  DDX_Control(dx, kVideoIn, m_VideoIn);
  DDX_Control(dx, kIrLevel, m_IrLevel);
  DDX_Control(dx, kIrSwitch, m_IrSwitch);
  DDX_Control(dx, kZoomModule, m_ZoomModule);
  DDX_Control(dx, kTwinLens, m_TwinLens);
  DDX_Control(dx, kClockPhase, m_ClockPhase);
  DDX_Control(dx, kIrSignal, m_IrSignal);
  DDX_Control(dx, kSyncPolarity, m_SyncPolarity);
  DDX_Control(dx, kPtzLimit, m_PtzLimit);
}

std::string CManuCfgDlg::Text(const char* section, const char* key) const {
  return g_optionObject.GetString(section, key);
}

void CManuCfgDlg::Show(int id, bool show) {
  if (CWnd* w = GetDlgItem(id)) w->ShowWindow(show ? SW_SHOW : SW_HIDE);
}
void CManuCfgDlg::Enable(int id, bool enable) {
  if (CWnd* w = GetDlgItem(id)) w->EnableWindow(enable ? TRUE : FALSE);
}
void CManuCfgDlg::Check(int id, bool check) { CheckDlgButton(id, check ? BST_CHECKED : BST_UNCHECKED); }
bool CManuCfgDlg::Checked(int id) const { return IsDlgButtonChecked(id) == BST_CHECKED; }

BOOL CManuCfgDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  InitCaptions();
  LoadConfig();
  EnableFactoryFields();
  return TRUE;
}

// Returning FALSE before the base class passes these keys on as ordinary messages, bypassing the
// dialog's own key handling.
BOOL CManuCfgDlg::PreTranslateMessage(MSG* msg) {
  // Enter and Escape are ordinary keys here: neither ends the dialog.
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) return FALSE;
  return CDialog::PreTranslateMessage(msg);
}

void CManuCfgDlg::InitCaptions() {
  const char* S = "ManuConfig";
  SetWindowText(Text(S, "Caption") + " - " + m_address);
  static const struct {
    int id;
    const char* key;
  } kLabels[] = {{1115, "SerialNo"},        {1116, "DevType"},          {1117, "ProductModel"},
                 {1118, "NetworkCount"},    {1119, "MACAddr"},          {1121, "AnalogChnlCount"},
                 {1122, "DigitalChnlCount"}, {1123, "OutputScreenCount"}, {1124, "MaxResolution"},
                 {1125, "MixEncode"},       {1102, "MaxZoomIn"},        {1126, "Language"},
                 {1127, "CompanyName"},     {1128, "CompanyAddr"},      {1113, "TimeSeries"},
                 {1114, "BlankWidth"},      {1133, "BlankHeight"},      {1107, "PTZLimit"},
                 {1129, "NetworkProtocol"}, {1089, "IPCFeature"},       {1131, "UserName"},
                 {1132, "Password"},        {IDOK, "OK"},               {IDCANCEL, "Cancel"},
                 {1143, "SwitchMode"},      {1144, "FeatureMask"},      {1145, "ElectricalLevel"},
                 {1151, "ClockPhase"},      {1153, "ClockPhaseDef"},    {1149, "IRSignal"},
                 {1155, "SyncPolarity"}};
  for (const auto& l : kLabels) SetDlgItemText(l.id, Text(S, l.key));
  // The second MAC field's label is the first MAC label followed by "2".
  SetDlgItemText(1120, Text(S, "MACAddr") + "2");

  m_Language.ResetContent();
  m_Language.AddString(Text(S, "ChsEnu"));
  m_Language.AddString(Text(S, "English"));
  m_SyncMode.ResetContent();
  m_SyncMode.AddString(Text(S, "TimeSeriesInside"));
  m_SyncMode.AddString(Text(S, "TimeSeriesOutside"));
  m_TwinLens.ResetContent();
  // The twin lens items are fixed texts, not taken from the language file; item 0 is selected
  // until ShowZoomModuleControls chooses from the flags.
  for (const char* t : {"None", "TWIN_ONE", "TWIN_ONE_PTZ"}) m_TwinLens.AddString(t);
  m_TwinLens.SetCurSel(0);
  m_ClockPhase.ResetContent();
  m_ClockPhase.AddString(Text(S, "Positive"));
  m_ClockPhase.AddString(Text(S, "Negative"));
  m_ClockPhase.SetCurSel(0);
  m_SyncPolarity.ResetContent();
  m_SyncPolarity.AddString(Text(S, "HighLevel"));
  m_SyncPolarity.AddString(Text(S, "LowLevel"));
}

// The counts are copied from the model row, then the port field is reduced to 1 or 2: a row with 0
// or 1 ports shows 1, and one with 2 or more shows 2 and enables the second MAC field.
// disable_second_mac disables that field only for single-port rows.
void CManuCfgDlg::ShowModelRow(int row, bool disable_second_mac) {
  const ModelRow& r = ModelTable.rows[row];
  SetDlgItemInt(kNetPorts, static_cast<UINT>(r.networkPorts));
  SetDlgItemInt(kAnalog, static_cast<UINT>(r.analogChannels));
  SetDlgItemInt(kDigital, static_cast<UINT>(r.digitalChannels));
  SetDlgItemInt(kScreens, static_cast<UINT>(r.outputScreens));
  SetDlgItemInt(kMaxRes, static_cast<UINT>(r.maxResolution));
  SetDlgItemInt(kMixEncode, static_cast<UINT>(r.mixResolution));
  if (r.networkPorts < 2) {
    SetDlgItemInt(kNetPorts, 1);
    if (disable_second_mac) Enable(kMac2, false);
  } else {
    SetDlgItemInt(kNetPorts, 2);
    Enable(kMac2, true);
  }
}

void CManuCfgDlg::LoadConfig() {
  const char* S = "ManuConfig";
  // 1. The model names, the chip names and the video inputs.
  m_DevType.ResetContent();
  // Bounded by both the table's count and its fixed row capacity, so the list index equals the
  // table row.
  for (int i = 0; i < ModelTable.count && i < ModelTableT::kRows; ++i)
    m_DevType.AddString(FieldText(ModelTable.rows[i].name, sizeof ModelTable.rows[i].name));
  m_Chip.ResetContent();
  for (const char* n : kChipNames) m_Chip.AddString(n);
  m_VideoIn.ResetContent();
  for (const char* n : kVideoInputNames) m_VideoIn.AddString(n);

  // 2. Chip and video input from the version text (an index outside the
  // lists selects nothing).
  int major = 0, minor = 0, video = 0;
  unsigned chip = 0;
  // Fields missing from the text stay 0. For "2.8.8c.5", chip is 0x8C and video input 5, which
  // Needs3516C turns into chip item 4.
  std::sscanf(m_versionText.c_str(), "%d.%d.%x.%d", &major, &minor, &chip, &video);
  m_VideoIn.SetCurSel(video);
  m_Chip.SetCurSel(Needs3516C(video) ? 4 : ChipIndex(chip));

  // 3-5. IR level, menu language, IR switch mode, IR signal.
  m_IrLevel.ResetContent();
  m_IrLevel.AddString(Text(S, "LowLevel"));
  m_IrLevel.AddString(Text(S, "HighLevel"));
  // ir_level 1 selects the high level; any other value selects the low one.
  m_IrLevel.SetCurSel(m_cfg.ir_level == 1 ? 1 : 0);
  m_Language.SetCurSel(m_cfg.menu_language);
  m_IrSwitch.ResetContent();
  for (const char* k : {"KeepDay", "KeepNight", "OutsideSwitch", "TimeSwitch", "AlarmSwitch", "InsideSwitch"})
    m_IrSwitch.AddString(Text(S, k));
  // Only a packed version above 0x02080400 shows the stored switch mode; older versions show item
  // 2.
  m_IrSwitch.SetCurSel(m_packedVersion > 0x02080400 ? m_cfg.ir_switch : 2);
  m_IrSignal.ResetContent();
  m_IrSignal.AddString(Text(S, "Positive"));
  m_IrSignal.AddString(Text(S, "Negative"));
  m_IrSignal.SetCurSel(m_cfg.ir_signal);

  ZK_LOG(LOG_DEBUG, "dev %s -> dev_type = %0#x\n", m_address.c_str(), m_cfg.dev_type);

  // 7. The model row of the device type (recorders: also a channel or
  // screen count that is non-zero and equal).
  int match = -1;
  // The first row with the record's type is taken. A camera matches on the type alone, while a
  // recorder also needs one non-zero count equal to the row's, e.g. a record with 16 digital
  // channels matches a row of that type with 16 digital channels.
  for (int i = 0; i < ModelTable.count && i < ModelTableT::kRows && match < 0; ++i) {
    const ModelRow& r = ModelTable.rows[i];
    if (r.typeId != m_cfg.dev_type) continue;
    if (m_cfg.dev_type < kFirstRecorderType || (m_cfg.digital != 0 && r.digitalChannels == m_cfg.digital) ||
        (m_cfg.analog != 0 && r.analogChannels == m_cfg.analog) ||
        (m_cfg.screens != 0 && r.outputScreens == m_cfg.screens))
      match = i;
  }
  // Without a match, item 0 is selected although its counts are not shown.
  m_DevType.SetCurSel(match >= 0 ? match : 0);

  // 8. Texts of the record.
  SetDlgItemText(kSerial, DEV_TEXT(m_cfg.serial));
  SetDlgItemText(kProduct, DEV_TEXT(m_cfg.product));
  SetDlgItemText(kMac, DEV_TEXT(m_cfg.mac));
  SetDlgItemText(kMac2, DEV_TEXT(m_cfg.mac2));

  // 9. Counts of the model row, and the layout of its type.
  if (match >= 0) {
    ShowModelRow(match, true);
    ShowFeatureControls(ModelTable.rows[match].typeId, m_cfg.features);
  } else {
    SetDlgItemInt(kNetPorts, 1);
    for (int id : {kAnalog, kDigital, kScreens, kMaxRes, kMixEncode}) SetDlgItemInt(id, 0);
    Enable(kMac2, false);
    ShowFeatureControls(1, m_cfg.features);
  }

  // 10. Protocols, analytics, PTZ limit and P2P service.
  for (const ProtocolBox& b : kProtocols) Check(b.id, (m_cfg.platform & b.flags) != 0);
  for (const AnalyticsBox& b : kAnalytics) Check(b.id, (m_cfg.analytics & b.flag) != 0);
  m_PtzLimit.SetCheck(m_cfg.ptz_limit == 1 ? BST_CHECKED : BST_UNCHECKED);
  for (const P2PBox& b : kP2PBoxes) Check(b.id, b.code == m_cfg.p2p);

  // 11. Log-in and company texts.
  SetDlgItemText(kUserEdit, m_user);
  SetDlgItemText(kPasswordEdit, m_password);
  SetDlgItemText(kCompany, DEV_TEXT(m_cfg.company));
  SetDlgItemText(kCompanyAddr, DEV_TEXT(m_cfg.company_addr));

  // 12.
  ShowSyncModeControls(m_cfg.dev_type);
  ShowZoomModuleControls(m_cfg.dev_type, m_cfg.features);
}

void CManuCfgDlg::EnableFactoryFields() {
  // With a valid code the factory fields are enabled, and the second MAC field only when the port
  // field reads exactly "2"; the code itself writes 1 or 2 there.
  if (CheckFactoryAccessCode(m_accessCode)) {
    for (int id : {kSerial, kDevType, kChip, kVideoIn, kNetPorts, kAvd, kPea, kOsc, kFeatEptzBox, kFeatIrBox, kMac})
      Enable(id, true);
    Enable(kMac2, GetDlgItemText(kNetPorts) == "2");
    Enable(1157, true);
  } else {
    // Without a valid code these fields, the ZD and JV boxes and the Mobile KD box (1157) are
    // disabled.
    for (int id : {kSerial, kDevType, kChip, kNetPorts, kMac, kMac2, kAvd, kPea, kOsc, kKindZd, kKindJv, 1157})
      Enable(id, false);
  }
  // These are enabled with or without a code, so the EPTZ/ME and IR/IST boxes end up enabled
  // either way.
  for (int id : {1048, 1049, 1046, 1047, 1154, 1083, 1088, 1094, kVivi, kTutk, kOmv, kDana, kGoolink, kQq,
                 kFeatEptzBox, kFeatIrBox, kProduct})
    Enable(id, true);
  // The counts come from the model table and stay read-only.
  for (int id : {kAnalog, kDigital, kScreens, kMaxRes, kMixEncode}) Enable(id, false);
}

// The combo boxes are both enabled and shown as `show` says; their labels are only shown or
// hidden.
void CManuCfgDlg::ShowIrControls(bool show) {
  for (int id : {kIrLevel, kIrSwitch, kIrSignal}) {
    Enable(id, show);
    Show(id, show);
  }
  for (int id : {kIrSwitchLabel, kIrLevelLabel, kIrSignalLabel}) Show(id, show);
}

// Makes the four kind boxes behave as one group: only `id` stays checked.
void CManuCfgDlg::CheckOnlyKind(int id) {
  for (int k : {kFeatEptzBox, kFeatIrBox, kKindZd, kKindJv}) Check(k, k == id);
}

// After a click at most one P2P box is checked; unchecking can leave none.
void CManuCfgDlg::OnP2PBoxClicked(int id) {
  if (!Checked(id)) return;  // unchecking changes nothing else
  for (const P2PBox& b : kP2PBoxes)
    if (b.id != id) Check(b.id, false);
}

void CManuCfgDlg::ShowFeatureControls(uint32_t type, uint32_t flags) {
  const char* S = "ManuConfig";
  // The first layout in the process records its own type, so on that first call the recorder
  // branch compares against the type being laid out.
  if (!g_lastTypeSet) {
    g_lastTypeSet = true;
    g_lastType = type;
  }
  if (IsCamera(type)) {
    Show(kChip, true);
    Show(kVideoIn, true);
    SetDlgItemText(kGrpFeatures, Text(S, "IPCFeature"));
    SetDlgItemText(kFeatEptzBox, Text(S, "EPTZ"));
    SetDlgItemText(kFeatIrBox, "IR");
    for (int id : {kFeatEptzBox, kFeatIrBox}) {
      Enable(id, true);
      Show(id, true);
    }
    Check(kFeatEptzBox, (flags & kFeatEptz) != 0);
    Check(kFeatIrBox, (flags & kFeatIr) != 0);
    Check(kFeatLiftBox, (flags & kFeatLift) != 0);
    Check(kFeatCdsBox, (flags & kFeatOutsideCds) != 0);
    ShowIrControls(true);
    for (int id : {kKindZd, kKindJv}) {
      Enable(id, false);
      Show(id, false);
    }
    // The zoom limit field is offered only for 0x3101 and 0x3102, the CDS box for 0x3003 and
    // 0x3004, and the twin lens list only for 0x3004.
    const bool zoom = type == 0x3101 || type == 0x3102;
    Show(kMaxZoom, zoom);
    Show(kMaxZoomLabel, zoom);
    Enable(kMaxZoom, zoom);
    const bool cds = type == 0x3003 || type == 0x3004;
    Show(kFeatCdsBox, cds);
    Enable(kFeatCdsBox, cds);
    const bool twin = type == 0x3004;
    Show(kTwinLensLabel, twin);
    Show(kTwinLens, twin);
    Enable(kTwinLens, twin);
  } else {
    Show(kChip, false);
    Show(kVideoIn, false);
    SetDlgItemText(kGrpFeatures, Text(S, "NVRType"));
    SetDlgItemText(kFeatEptzBox, "ME");
    SetDlgItemText(kFeatIrBox, "IST");
    SetDlgItemText(kKindZd, "ZD");
    SetDlgItemText(kKindJv, "JV");
    // Recorders below 0x6001 offer ME, IST and JV; from 0x6001 they offer ME and ZD.
    if (type < kFirstZdRecorderType) {
      for (int id : {kFeatIrBox, kKindJv}) {
        Enable(id, true);
        Show(id, true);
      }
      Enable(kKindZd, false);
      Show(kKindZd, false);
      // Coming from a camera layout, the checks that meant EPTZ and IR there are replaced by ME
      // alone.
      if (IsCamera(g_lastType)) {
        Check(kFeatEptzBox, true);
        Check(kFeatIrBox, false);
        Check(kKindJv, false);
      }
      // Exactly one kind stays checked: IST, then JV, else ME.
      int keep = Checked(kFeatIrBox) ? kFeatIrBox : (Checked(kKindJv) ? kKindJv : kFeatEptzBox);
      CheckOnlyKind(keep);
    } else {
      Enable(kKindZd, true);
      Show(kKindZd, true);
      for (int id : {kFeatIrBox, kKindJv}) {
        Enable(id, false);
        Show(id, false);
      }
      // ZD stays when it was checked; otherwise ME is checked.
      CheckOnlyKind(Checked(kKindZd) ? kKindZd : kFeatEptzBox);
    }
    Enable(kMaxZoom, false);
    for (int id : {kMaxZoom, kMaxZoomLabel, kIrLevel, kIrSwitch, kIrSignal, kIrSwitchLabel, kIrLevelLabel,
                   kIrSignalLabel})
      Show(id, false);
  }
  for (int id : {kLanguage, kCompany, kCompanyAddr}) {
    Enable(id, true);
    Show(id, true);
  }
  // The type is recorded before the sub-layouts run, so the next switch compares with this one.
  g_lastType = type;
  // m_cfg.dev_type follows the layout, so ShowSyncModeFields and later calls see the chosen type.
  m_cfg.dev_type = type;
  ShowSyncModeControls(type);
  ShowZoomModuleControls(type, flags);
}

void CManuCfgDlg::ShowSyncModeControls(uint32_t type) {
  const char* S = "ManuConfig";
  m_SyncMode.ResetContent();
  m_SyncMode.AddString(Text(S, "TimeSeriesInside"));
  m_SyncMode.AddString(Text(S, "TimeSeriesOutside"));
  // Only types 0x3002 to 0x3004 have a sync mode; its selection is the top bit of m_cfg.timing.
  if (type == 0x3002 || type == 0x3003 || type == 0x3004) {
    Show(kSyncModeLabel, true);
    Show(kSyncMode, true);
    Enable(kSyncMode, true);
    m_SyncMode.SetCurSel(static_cast<int>(m_cfg.timing >> 31));
    ShowSyncModeFields();
    return;
  }
  // For any other type every sync control is hidden and the blanking fields are disabled and set
  // to 0.
  for (int id : {kSyncModeLabel, kSyncMode, kClockPhaseLabel, kClockPhaseDef, kClockPhase, kBlankWidthLabel,
                 kBlankHeightLabel, kBlankWidth, kBlankHeight})
    Show(id, false);
  Enable(kBlankWidth, false);
  Enable(kBlankHeight, false);
  SetDlgItemInt(kBlankWidth, 0);
  SetDlgItemInt(kBlankHeight, 0);
}

void CManuCfgDlg::ShowSyncModeFields() {
  Show(kClockPhaseLabel, true);
  Show(kClockPhase, true);
  // Bit 0 of m_cfg.timing is the clock phase. Mode 0 hides the outside fields; mode 1 shows them.
  // Each call reads m_cfg.timing again, so values typed into the blanking fields are replaced when
  // the mode changes.
  m_ClockPhase.SetCurSel(static_cast<int>(m_cfg.timing & 0x1));
  const int outside_ids[] = {kBlankWidthLabel, kBlankHeightLabel, kBlankWidth, kBlankHeight,
                             kClockPhaseDef,   kSyncPolarityLabel, kSyncPolarity};
  if (m_SyncMode.GetCurSel() == 0) {
    for (int id : outside_ids) Show(id, false);
    Enable(kBlankWidth, false);
    Enable(kBlankHeight, false);
    return;
  }
  for (int id : outside_ids) Show(id, true);
  Enable(kBlankWidth, true);
  Enable(kBlankHeight, true);
  m_SyncPolarity.SetCurSel(static_cast<int>((m_cfg.timing >> 1) & 0x1));
  // Bit 1 is the polarity, bits 12 to 20 the height (0 to 511) and bits 21 to 30 the width (0 to
  // 1023).
  unsigned height = (m_cfg.timing >> 12) & 0x1FF;
  unsigned width = (m_cfg.timing >> 21) & 0x3FF;
  // When both are 0, defaults apply: type 0x3004 gives 148 by 31, the video input of
  // kVideoInputBlankDefaults gives 240 by 16, and anything else 192 by 37, e.g. type 0x3003 with
  // video input 3 shows 192 and 37.
  if (width == 0 && height == 0) {
    if (m_cfg.dev_type == 0x3004) {
      width = 148;
      height = 31;
    } else if (m_cfg.video_input == kVideoInputBlankDefaults) {
      width = 240;
      height = 16;
    } else {
      width = 192;
      height = 37;
    }
  }
  SetDlgItemInt(kBlankWidth, width);
  SetDlgItemInt(kBlankHeight, height);
}

void CManuCfgDlg::ShowZoomModuleControls(uint32_t type, uint32_t flags) {
  const char* S = "ManuConfig";
  // The zoom module list is offered only for types 0x3002 to 0x4000.
  if (type < 0x3002 || type > 0x4000) {
    Show(kZoomModule, false);
    Enable(kZoomModule, false);
    Show(kZoomModuleLabel, false);
    return;
  }
  Show(kZoomModule, true);
  Show(kZoomModuleLabel, true);
  Enable(kZoomModule, true);
  m_ZoomModule.ResetContent();
  // For 0x3102, Visca with Pelco selects item 1 and Pelco alone item 2; for other types those are
  // items 2 and 1. The Visca-Pelco flag is tested first, so when both flags are set it wins.
  if (type == 0x3102) {
    for (const char* k : {"PrivatePro", "ModuleVisca", "IntegratePELCOD"}) m_ZoomModule.AddString(Text(S, k));
    m_ZoomModule.SetCurSel((flags & kFeatZoomViscaPelco) ? 1 : ((flags & kFeatZoomPelco) ? 2 : 0));
    return;
  }
  for (const char* t : {"None", "PELCO-D", "PELCO-D + Visca"}) m_ZoomModule.AddString(t);
  m_ZoomModule.SetCurSel((flags & kFeatZoomViscaPelco) ? 2 : ((flags & kFeatZoomPelco) ? 1 : 0));
  // The twin lens selection is set only outside the 0x3102 branch; TwinOne is tested before
  // TwinOnePtz.
  m_TwinLens.SetCurSel((flags & kFeatTwinOne) ? 1 : ((flags & kFeatTwinOnePtz) ? 2 : 0));
}

// ---- handlers ------------------------------------------------------------------------

void CManuCfgDlg::OnCbnSelchangeDevType() {
  const int sel = m_DevType.GetCurSel();
  // A selection of -1 (none) or one beyond the table's row capacity is logged and ignored.
  if (sel < 0 || sel > ModelTableT::kRows - 1) {
    ZK_LOG(LOG_WARN, "GetDevConfigByIndex err\n");
    return;
  }
  // With false, a single-port row leaves the second MAC field's state as it was.
  ShowModelRow(sel, false);
  ShowFeatureControls(ModelTable.rows[sel].typeId, m_cfg.features);
}

void CManuCfgDlg::OnCbnSelchangeSyncMode() { ShowSyncModeFields(); }

// More than one port enables the second MAC field; text that is not a number reads as 0 here.
void CManuCfgDlg::OnEnChangeNetPortCount() {
  Enable(kMac2, static_cast<int>(GetDlgItemInt(kNetPorts)) > 1);
}

void CManuCfgDlg::OnBnClickedEptz() {
  // The group caption tells the layouts apart: any caption other than the camera one means the
  // recorder layout, where this box is one of the kind group.
  if (GetDlgItemText(kGrpFeatures) != Text("ManuConfig", "IPCFeature")) CheckOnlyKind(kFeatEptzBox);
}

void CManuCfgDlg::OnBnClickedIr() {
  if (GetDlgItemText(kGrpFeatures) != Text("ManuConfig", "IPCFeature")) {
    CheckOnlyKind(kFeatIrBox);
    return;
  }
  // In the camera layout the IR box shows or hides the IR level, switch and signal controls.
  ShowIrControls(Checked(kFeatIrBox));
}

void CManuCfgDlg::OnBnClickedZd() { CheckOnlyKind(kKindZd); }
void CManuCfgDlg::OnBnClickedJv() { CheckOnlyKind(kKindJv); }

void CManuCfgDlg::OnBnClickedVivi() { OnP2PBoxClicked(kVivi); }
void CManuCfgDlg::OnBnClickedOmv() { OnP2PBoxClicked(kOmv); }
void CManuCfgDlg::OnBnClickedDana() { OnP2PBoxClicked(kDana); }
void CManuCfgDlg::OnBnClickedGoolink() { OnP2PBoxClicked(kGoolink); }
void CManuCfgDlg::OnBnClickedTutk() { OnP2PBoxClicked(kTutk); }
void CManuCfgDlg::OnBnClickedQq() { OnP2PBoxClicked(kQq); }

void CManuCfgDlg::OnBnClickedOk() {
  // Only shows the OperateNotSupp texts; the answer is not used and the dialog stays open, because
  // OnOK is not called.
  MessageBox(Text("ManuConfig", "OperateNotSupp"), Text("PromptMsg", "OperateNotSupp"), MB_OKCANCEL);
}
