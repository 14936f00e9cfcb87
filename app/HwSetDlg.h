// The platform access page: the settings with which a device registers at
// a video platform. The configuration dialog builds it with its pages but
// gives it no tree item, so it is never shown, and it sends nothing.
#pragma once

#include "compat/ui/afx.h"

class CHwSetDlg : public CDialog {
 public:
  enum {
    IDD = 147,
    IDC_DEVICE_ID = 1053,
    IDC_DEVICE_PASSWORD = 1054,
    IDC_LOCAL_PORT = 1055,
    IDC_SERVER_ID = 1056,
    IDC_SAVE = 1068,
    IDC_REFRESH = 1069,
    IDC_REGION = 1379,
    IDC_SERVER_ADDRESS = 1454,
    IDC_SERVER_PORT = 1455,
  };
  static constexpr int kRegions = 34;
  static const char* const kRegionNames[kRegions];

  explicit CHwSetDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;

 private:
  void OnNothing() {}
  CEdit m_deviceId, m_devicePassword, m_localPort, m_serverId, m_serverAddress, m_serverPort;
  CComboBox m_region;
};
