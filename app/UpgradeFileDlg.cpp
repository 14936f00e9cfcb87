/*
 * Lays out the job parameter dialog and its network page, fills their texts from the language file
 * by mode, and checks the operator's input before the dialog ends with IDOK. OnInitDialog enables,
 * hides or creates controls for the mode set by the caller. OnBnClickedBrowse fills m_strFile, or,
 * for a multiple choice, the path and name lists. OnBnClickedStart checks the file edit, the
 * network fields and the step, asks for confirmation, and only then copies the bound edits into
 * the members with UpdateData. The caller presets members before DoModal and reads them back after
 * IDOK.
 */
#include "app/UpgradeFileDlg.h"

#include <filesystem>
#include <system_error>

#include "app/OptionObject.h"
#include "app/Settings.h"
#include "app/TaskSlot.h"

namespace {

std::string Lang(const char* section, const char* key) { return g_optionObject.GetString(section, key); }

// Any mode other than 1 to 3, kUpgrade included, takes its texts from the upgrade dialog's
// section.
const char* SectionOf(int mode) {
  switch (mode) {
    case CUpgradeFileDlg::kBatchIPv4: return "BatchModIPDlg";
    case CUpgradeFileDlg::kExport: return "ExportParamDlg";
    case CUpgradeFileDlg::kImport: return "ImportParamDlg";
    default: return "UpgradeFileDlg";
  }
}

constexpr const char* kParamFilter = "Param File (*.param)|*.param|All Files (*.*)|*.*||";
constexpr const char* kUpgradeFilter = "Upgrade File (*.bin)|*.bin|All Files (*.*)|*.*||";

}  // namespace

bool IsValidIPText(const std::string& text) {
  if (text.empty()) return true;
  int dots = 0;
  for (char c : text) {
    if (c == '.') ++dots;
    else if (c < '0' || c > '9') return false;
  }
  return dots == 3;
}

// ---- network page -------------------------------------------------------------------

CNetParam::CNetParam() : CDialog(IDD) {
  DefineDialog("", 460, 100);
  DefineControl(Ctl::CheckBox, IDC_CHK_DHCP, "", 10, 4, 210, 22);
  DefineControl(Ctl::CheckBox, IDC_CHK_AUTO_DNS, "", 230, 4, 210, 22);
  DefineControl(Ctl::Static, IDC_LBL_NETMASK, "", 10, 34, 90, 22);
  DefineControl(Ctl::Edit, IDC_EDIT_NETMASK, "", 100, 32, 120, 24);
  DefineControl(Ctl::Static, IDC_LBL_GATEWAY, "", 230, 34, 90, 22);
  DefineControl(Ctl::Edit, IDC_EDIT_GATEWAY, "", 320, 32, 120, 24);
  DefineControl(Ctl::Static, IDC_LBL_DNS1, "", 10, 66, 90, 22);
  DefineControl(Ctl::Edit, IDC_EDIT_DNS1, "", 100, 64, 120, 24);
  DefineControl(Ctl::Static, IDC_LBL_DNS2, "", 230, 66, 90, 22);
  DefineControl(Ctl::Edit, IDC_EDIT_DNS2, "", 320, 64, 120, 24);
  // The two check boxes switch the edits on and off as they are clicked.
  MapCommand(IDC_CHK_DHCP, &CNetParam::OnBnClickedEnableDhcp);
  MapCommand(IDC_CHK_AUTO_DNS, &CNetParam::OnBnClickedAutoDns);
}

void CNetParam::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_EDIT_NETMASK, m_Netmask);
  DDX_Control(dx, IDC_EDIT_GATEWAY, m_Gateway);
  DDX_Control(dx, IDC_EDIT_DNS1, m_Dns1);
  DDX_Control(dx, IDC_EDIT_DNS2, m_Dns2);
}

BOOL CNetParam::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(IDC_CHK_DHCP, Lang("BatchModIPDlg", "EnableDHCP"));
  SetDlgItemText(IDC_CHK_AUTO_DNS, Lang("BatchModIPDlg", "AutoDNS"));
  SetDlgItemText(IDC_LBL_NETMASK, Lang("BatchModIPDlg", "NetMask"));
  SetDlgItemText(IDC_LBL_GATEWAY, Lang("BatchModIPDlg", "Gateway"));
  SetDlgItemText(IDC_LBL_DNS1, Lang("BatchModIPDlg", "DNSServer") + "1");
  SetDlgItemText(IDC_LBL_DNS2, Lang("BatchModIPDlg", "DNSServer") + "2");
  m_Netmask.SetWindowText("255.255.255.0");
  m_Gateway.SetWindowText("192.168.1.1");
  m_Dns1.SetWindowText("192.168.1.1");
  m_Dns2.SetWindowText("");
  // The auto-DNS box starts disabled; OnBnClickedEnableDhcp enables it only while DHCP is checked.
  if (CWnd* w = GetDlgItem(IDC_CHK_AUTO_DNS)) w->EnableWindow(FALSE);
  return TRUE;
}

// With DHCP checked, the mask and gateway edits are disabled, and the DNS edits are left as the
// auto-DNS box set them. Unchecking DHCP enables both DNS edits again, but it leaves the auto-DNS
// box's own check state unchanged.
void CNetParam::OnBnClickedEnableDhcp() {
  const bool on = IsDlgButtonChecked(IDC_CHK_DHCP) == BST_CHECKED;
  m_Netmask.EnableWindow(on ? FALSE : TRUE);
  m_Gateway.EnableWindow(on ? FALSE : TRUE);
  if (CWnd* w = GetDlgItem(IDC_CHK_AUTO_DNS)) w->EnableWindow(on ? TRUE : FALSE);
  if (!on) {
    m_Dns1.EnableWindow(TRUE);
    m_Dns2.EnableWindow(TRUE);
  }
}

void CNetParam::OnBnClickedAutoDns() {
  // A checked auto-DNS box disables both DNS edits; an unchecked one enables them.
  const BOOL enable = IsDlgButtonChecked(IDC_CHK_AUTO_DNS) == BST_CHECKED ? FALSE : TRUE;
  m_Dns1.EnableWindow(enable);
  m_Dns2.EnableWindow(enable);
}

// ---- job parameter dialog -------------------------------------------------------------

CUpgradeFileDlg::CUpgradeFileDlg() : CDialog(IDD) {
  m_strPassword = DefaultDevicePassword();
  DefineDialog("", 460, 270);
  DefineControl(Ctl::Static, IDC_LBL_BEGIN, "", 10, 12, 96, 22);
  DefineControl(Ctl::IPAddress, IDC_IP_BEGIN, "", 110, 10, 170, 24);
  DefineControl(Ctl::Static, IDC_LBL_COUNT, "", 10, 40, 96, 22);
  DefineControl(Ctl::Edit, IDC_EDIT_COUNT, "", 110, 38, 60, 24);
  DefineControl(Ctl::Static, IDC_LBL_STEP, "", 200, 40, 70, 22);
  DefineControl(Ctl::Edit, IDC_EDIT_STEP, "", 280, 38, 60, 24);
  DefineControl(Ctl::GroupBox, IDC_GRP_FILE_TYPE, "", 10, 64, 440, 46);
  // kGroup starts the radio group, so checking A or B unchecks the other.
  DefineControl(Ctl::RadioButton, IDC_RADIO_FILE_A, "", 20, 82, 200, 22, kGroup);
  DefineControl(Ctl::RadioButton, IDC_RADIO_FILE_B, "", 230, 82, 200, 22);
  DefineControl(Ctl::Static, IDC_LBL_FILE, "", 10, 122, 96, 22);
  DefineControl(Ctl::Edit, IDC_EDIT_FILE, "", 110, 120, 260, 24);
  DefineControl(Ctl::PushButton, IDC_BTN_BROWSE, "", 376, 119, 74, 26);
  DefineControl(Ctl::Static, IDC_LBL_USER, "", 10, 172, 96, 22);
  DefineControl(Ctl::Edit, IDC_EDIT_USER, "", 110, 170, 170, 24);
  DefineControl(Ctl::Static, IDC_LBL_PASSWORD, "", 10, 200, 96, 22);
  DefineControl(Ctl::Edit, IDC_EDIT_PASSWORD, "", 110, 198, 170, 24, kPassword);
  DefineControl(Ctl::PushButton, IDC_BTN_START, "", 180, 234, 110, 28, kDefault);
  MapCommand(IDC_BTN_BROWSE, &CUpgradeFileDlg::OnBnClickedBrowse);
  MapCommand(IDC_BTN_START, &CUpgradeFileDlg::OnBnClickedStart);
}

void CUpgradeFileDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, IDC_EDIT_FILE, m_strFile);
  DDX_Text(dx, IDC_EDIT_USER, m_strUser);
  DDX_Text(dx, IDC_EDIT_PASSWORD, m_strPassword);
  // The begin address is exchanged as a 32-bit value in host order, the same order as the member's
  // preset.
  DDX_IPAddress(dx, IDC_IP_BEGIN, m_dwBeginIP);
}

void CUpgradeFileDlg::SetCaptions() {
  const char* sec = SectionOf(m_nMode);
  SetWindowText(Lang(sec, "Caption"));
  SetDlgItemText(IDC_LBL_BEGIN, Lang(sec, "BeginIP"));
  SetDlgItemText(IDC_LBL_COUNT, Lang(sec, m_nMode == kBatchIPv4 ? "ModCount" : "UpgradeCount"));
  SetDlgItemText(IDC_LBL_STEP, Lang(sec, "StepLen"));
  // The file-type controls get texts only outside the batch IPv4 mode, which hides them.
  if (m_nMode != kBatchIPv4) {
    const bool upgrade = m_nMode == kUpgrade;
    SetDlgItemText(IDC_GRP_FILE_TYPE, Lang(sec, "FileType"));
    SetDlgItemText(IDC_RADIO_FILE_A, Lang(sec, upgrade ? "FullNetworkFile" : "BinaryFile"));
    SetDlgItemText(IDC_RADIO_FILE_B, Lang(sec, upgrade ? "OtherFile" : "XMLFile"));
    SetDlgItemText(IDC_LBL_FILE, Lang(sec, "Caption"));
    SetDlgItemText(IDC_BTN_BROWSE, Lang(sec, "Scan"));
  }
  SetDlgItemText(IDC_LBL_USER, Lang("ManuConfig", "UserName"));
  SetDlgItemText(IDC_LBL_PASSWORD, Lang("ManuConfig", "Password"));
  SetDlgItemText(IDC_BTN_START, Lang(sec, m_nMode == kBatchIPv4 ? "BeginMod" : "BeginUpgrade"));
}

BOOL CUpgradeFileDlg::OnInitDialog() {
  // Count and step are not bound by DoDataExchange. They are written here from the members and
  // read back with GetDlgItemInt when the job starts.
  SetDlgItemInt(IDC_EDIT_COUNT, static_cast<UINT>(m_nCount), TRUE);
  SetDlgItemInt(IDC_EDIT_STEP, static_cast<UINT>(m_nStep), TRUE);
  CDialog::OnInitDialog();
  SetCaptions();
  auto enable = [this](int id, BOOL on) {
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on);
  };
  auto show = [this](int id, int cmd) {
    if (CWnd* w = GetDlgItem(id)) w->ShowWindow(cmd);
  };
  switch (m_nMode) {
    case kUpgrade:
      // With m_nSpecifyAddr equal to 1, the address range stays editable under its own caption.
      // Otherwise the upgrade goes without a range, so begin, count and step are disabled.
      if (m_nSpecifyAddr == 1) {
        SetWindowText(Lang("UpgradeFileDlg", "SpecifyIP"));
      } else {
        enable(IDC_IP_BEGIN, FALSE);
        enable(IDC_EDIT_COUNT, FALSE);
        enable(IDC_EDIT_STEP, FALSE);
      }
      break;
    case kBatchIPv4: {
      // The batch change needs no file. The network page is created as a child and placed below
      // the address row, over the space of the hidden file controls.
      for (int id : {IDC_EDIT_FILE, IDC_BTN_BROWSE, IDC_EDIT_COUNT}) enable(id, FALSE);
      for (int id : {IDC_EDIT_FILE, IDC_BTN_BROWSE, IDC_LBL_FILE, IDC_GRP_FILE_TYPE, IDC_RADIO_FILE_A, IDC_RADIO_FILE_B})
        show(id, SW_HIDE);
      m_Page.Create(CNetParam::IDD, this);
      CRect r;
      GetWindowRect(&r);
      m_Page.MoveWindow(0, 60, r.Width(), 100);
      m_Page.ShowWindow(SW_SHOW);
      break;
    }
    case kExport:
      show(IDC_RADIO_FILE_B, SW_HIDE);
      break;
    case kImport:
      // Import uses the file edit, Browse and the count, so they are enabled and shown explicitly.
      for (int id : {IDC_EDIT_FILE, IDC_BTN_BROWSE, IDC_EDIT_COUNT}) enable(id, TRUE);
      for (int id : {IDC_EDIT_FILE, IDC_BTN_BROWSE, IDC_LBL_FILE}) show(id, SW_SHOW);
      show(IDC_RADIO_FILE_B, SW_HIDE);
      break;
    default:
      break;
  }
  // Radio A starts checked in every mode, so the upgrade's Browse opens a single-file dialog until
  // B is chosen.
  CheckDlgButton(IDC_RADIO_FILE_A, BST_CHECKED);
  CheckDlgButton(IDC_RADIO_FILE_B, BST_UNCHECKED);
  return TRUE;
}

void CUpgradeFileDlg::OnBnClickedBrowse() {
  // A multiple choice is offered only when neither import, export nor the upgrade with radio A
  // applies. In practice this means the upgrade with radio B, because batch mode hides Browse.
  const bool multi = !(m_nMode == kImport || m_nMode == kExport ||
                       (m_nMode == kUpgrade && IsDlgButtonChecked(IDC_RADIO_FILE_A) == BST_CHECKED));
  if (!multi) {
    const DWORD must_exist = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    std::unique_ptr<CFileDialog> fd;
    if (m_nMode == kImport) {
      fd = std::make_unique<CFileDialog>(TRUE, nullptr, nullptr, must_exist, kParamFilter, this);
      fd->SetTitle("Param File");
    } else if (m_nMode == kExport) {
      // The export writes a new file: its folder must exist, and an existing
      // file is only replaced after asking.
      fd = std::make_unique<CFileDialog>(FALSE, nullptr, nullptr,
                                         OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT, kParamFilter,
                                         this);
      fd->SetTitle("Param File");
    } else {
      fd = std::make_unique<CFileDialog>(TRUE, nullptr, nullptr, must_exist, kUpgradeFilter, this);
      fd->SetTitle("Upgrade file");
    }
    // Cancelling keeps m_strFile. In both cases the edits are rewritten from the members, so the
    // file edit shows m_strFile.
    if (fd->DoModal() == IDOK) {
      const std::string path = fd->GetPathName();
      // The window layer's save dialog takes a path in a folder that does
      // not exist: such a choice is not taken.
      std::error_code ec;
      const std::filesystem::path folder = std::filesystem::path(path).parent_path();
      // Choices in the other modes are always taken. An export path is taken when it has no folder
      // part or its folder exists; the error_code keeps is_directory from throwing.
      if (m_nMode != kExport || folder.empty() || std::filesystem::is_directory(folder, ec)) m_strFile = path;
    }
    SetDlgItemText(IDC_EDIT_FILE, m_strFile);
    SetDlgItemText(IDC_EDIT_USER, m_strUser);
    SetDlgItemText(IDC_EDIT_PASSWORD, m_strPassword);
    return;
  }
  // The multiple choice appends to the path and name lists and does not set m_strFile. Nothing
  // here clears the lists, so each Browse adds to what earlier ones chose.
  const std::string filter = Lang("UpgradeFileDlg", "AllFile") + "(*.*)|*.*";
  CFileDialog fd(TRUE, "*.*", nullptr, OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY, filter.c_str(), this);
  if (fd.DoModal() != IDOK) return;
  POSITION pos = fd.GetStartPosition();
  while (pos != nullptr) {
    std::string path = fd.GetNextPathName(pos);
    // The name is cut at the last '/', then loses its last four characters. For example,
    // "/fw/cam.bin" gives "cam", while a name of four characters or fewer gives the empty text.
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    name = name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
    m_ChosenPaths.push_back(path);
    m_ChosenNames.push_back(name);
  }
}

// Each error text comes from the upgrade dialog's section, whatever the mode.
void CUpgradeFileDlg::ShowError(const char* key) { MessageBox(Lang("UpgradeFileDlg", key), "", MB_OK); }

void CUpgradeFileDlg::OnBnClickedStart() {
  // The job gets the edit's text as it stands when OK ends the dialog
  // (typed or pasted after browsing included), so that text is what is
  // checked. The jobs keep the path in a buffer of that size: a longer one
  // would be cut to another name.
  const std::string file = m_nMode != kBatchIPv4 ? GetDlgItemText(IDC_EDIT_FILE) : std::string();
  // The limit counts the terminator: 255 characters pass and 256 are refused.
  if (file.size() >= kJobFilePathSize) {
    ShowError("PathTooLong");
    return;
  }
  // A file is chosen through Browse: a path typed without one is not taken.
  // A field emptied after browsing would hand every job an empty path.
  if (m_strFile.empty() || (m_nMode != kBatchIPv4 && file.empty())) {
    if (m_nMode != kBatchIPv4) {
      ShowError("NoUpgradeFile");
      return;
    }
    m_strNetmask = m_Page.GetDlgItemText(CNetParam::IDC_EDIT_NETMASK);
    m_strGateway = m_Page.GetDlgItemText(CNetParam::IDC_EDIT_GATEWAY);
    m_strDns1 = m_Page.GetDlgItemText(CNetParam::IDC_EDIT_DNS1);
    m_strDns2 = m_Page.GetDlgItemText(CNetParam::IDC_EDIT_DNS2);
    m_nDhcp = m_Page.IsDlgButtonChecked(CNetParam::IDC_CHK_DHCP) == BST_CHECKED ? 1 : 0;
    m_nAutoDns = m_Page.IsDlgButtonChecked(CNetParam::IDC_CHK_AUTO_DNS) == BST_CHECKED ? 1 : 0;
    // DNS2 is not checked, and an empty mask, gateway or DNS1 passes.
    if (!IsValidIPText(m_strNetmask) || !IsValidIPText(m_strGateway) || !IsValidIPText(m_strDns1)) {
      ShowError("BadInputParam");
      return;
    }
  }
  // The texts are read as signed numbers. Text that is not a number gives 0, and the step check
  // then refuses it; the count is not checked here.
  m_nCount = static_cast<int>(GetDlgItemInt(IDC_EDIT_COUNT, nullptr, TRUE));
  m_nStep = static_cast<int>(GetDlgItemInt(IDC_EDIT_STEP, nullptr, TRUE));
  if (m_nStep < 1) {
    ShowError("BadStepLen");
    return;
  }
  // Cancelling the confirmation leaves the dialog open and the members untouched.
  if (MessageBox(Lang("UpgradeFileDlg", "AskConfirm"), Lang("PromptMsg", "Warning"), MB_OKCANCEL | MB_ICONQUESTION) !=
      IDOK)
    return;
  // After confirmation, the file, user, password and begin address are copied from the controls
  // into the members, and then the dialog closes with IDOK.
  UpdateData(TRUE);
  EndDialog(IDOK);
}
