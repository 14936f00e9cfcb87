/*
 * Both buttons go through Send, which puts the command and a zero parameter into the member record
 * m_control and hands it to SendToAllDevices as a set POST of kIdDevControl.
 */
#include "app/ControlDevice.h"

#include "app/PubData.h"

CControlDevice::CControlDevice(CWnd* parent) : CDialog(IDD, parent) {
  DefineDialog("", 510, 530);
  DefineControl(Ctl::GroupBox, -1, "系统控制", 10, 8, 490, 90);
  DefineControl(Ctl::PushButton, IDC_REBOOT, "重启设备", 40, 44, 120, 32);
  DefineControl(Ctl::PushButton, IDC_FACTORY_RESET, "恢复出厂", 190, 44, 120, 32);
  MapCommand(IDC_REBOOT, &CControlDevice::OnBnClickedReboot);
  MapCommand(IDC_FACTORY_RESET, &CControlDevice::OnBnClickedFactoryReset);
}

void CControlDevice::OnBnClickedReboot() { Send(kCommandReboot); }

void CControlDevice::OnBnClickedFactoryReset() { Send(kCommandFactoryReset); }

void CControlDevice::Send(int32_t command) {
  m_control.Command = command;
  m_control.Param = 0;
  // The device-control message exists only in the set POST.
  SendToAllDevices(kIdDevControl, &m_control, sizeof m_control, kSetPost);
}
