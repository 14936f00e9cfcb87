// The job parameter dialog: the one modal dialog in which the operator gives
// the parameters of the firmware upgrade (mode 0), the batch IPv4 change
// (mode 1, with the network page CNetParam), the parameter export (mode 2)
// and the parameter import (mode 3). It only collects and checks values; the
// caller presets some of them and reads them back after IDOK.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "compat/ui/afx.h"

// True for the empty text, or for digits and dots with exactly three dots.
bool IsValidIPText(const std::string& text);

// The network page of the batch IPv4 change (dialog 135).
class CNetParam : public CDialog {
 public:
  enum {
    IDD = 135,
    IDC_EDIT_NETMASK = 1053,
    IDC_EDIT_GATEWAY = 1054,
    IDC_EDIT_DNS1 = 1055,
    IDC_EDIT_DNS2 = 1056,
    IDC_CHK_DHCP = 1057,
    IDC_CHK_AUTO_DNS = 1058,
    IDC_LBL_NETMASK = 1139,
    IDC_LBL_DNS1 = 1140,
    IDC_LBL_GATEWAY = 1141,
    IDC_LBL_DNS2 = 1142,
  };
  CNetParam();

  CEdit m_Netmask, m_Gateway, m_Dns1, m_Dns2;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnBnClickedEnableDhcp();
  void OnBnClickedAutoDns();
};

class CUpgradeFileDlg : public CDialog {
 public:
  enum {
    IDD = 130,
    IDC_BTN_START = 1009,
    IDC_EDIT_FILE = 1013,
    IDC_BTN_BROWSE = 1014,
    IDC_EDIT_USER = 1015,
    IDC_EDIT_PASSWORD = 1016,
    IDC_EDIT_COUNT = 1048,
    IDC_EDIT_STEP = 1049,
    IDC_IP_BEGIN = 1050,
    IDC_LBL_FILE = 1052,
    IDC_RADIO_FILE_A = 1110,
    IDC_RADIO_FILE_B = 1111,
    IDC_LBL_BEGIN = 1133,
    IDC_LBL_COUNT = 1134,
    IDC_LBL_STEP = 1135,
    IDC_GRP_FILE_TYPE = 1136,
    IDC_LBL_USER = 1137,
    IDC_LBL_PASSWORD = 1138,
  };
  enum Mode { kUpgrade = 0, kBatchIPv4 = 1, kExport = 2, kImport = 3 };

  CUpgradeFileDlg();

  DWORD m_dwBeginIP = 0xC0A801A0;  // 192.168.1.160, host order
  int m_nSpecifyAddr = 0;
  int m_nCount = 1;
  int m_nStep = 1;
  int m_nMode = kUpgrade;
  std::string m_strFile;
  std::string m_strUser = "admin";
  std::string m_strPassword;
  std::string m_strNetmask, m_strGateway, m_strDns1, m_strDns2;
  int m_nDhcp = 0;
  int m_nAutoDns = 0;
  CNetParam m_Page;
  std::vector<std::string> m_ChosenPaths;
  std::vector<std::string> m_ChosenNames;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnBnClickedBrowse();
  void OnBnClickedStart();

 private:
  void SetCaptions();
  void ShowError(const char* key);
};
