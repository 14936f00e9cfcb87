// The maintenance page: reboot or factory reset of every logged-in device.
#pragma once

#include "compat/ui/afx.h"
#include "protocol/device/dev_control.h"

class CControlDevice : public CDialog {
 public:
  enum { IDD = 139, IDC_REBOOT = 1031, IDC_FACTORY_RESET = 1032 };
  enum : int32_t { kCommandReboot = 2, kCommandFactoryReset = 3 };

  explicit CControlDevice(CWnd* parent = nullptr);
  void OnBnClickedReboot();
  void OnBnClickedFactoryReset();

  NET_DEV_MSG_DEV_CONTROL_T m_control{};

 private:
  void Send(int32_t command);
};
