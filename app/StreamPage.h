// The form every stream tab of the encoding page shows; CMainStream,
// CSecondStream and CThirdStream differ only in template, height and the
// capability byte of their resolutions.
#pragma once

#include <string>
#include <vector>

#include "compat/ui/afx.h"
#include "protocol/device/vid_encode.h"

// Resolution code <-> name ("" and -1 for the unknown).
std::string ResolutionName(int code);
int ResolutionFromName(const std::string& name);

class CStreamPage : public CDialog {
 public:
  enum {
    IDC_RESOLUTION = 1009,
    IDC_QUALITY = 1010,
    IDC_BITRATE = 1011,
    IDC_STANDARD = 1012,
    IDC_BITRATE_TYPE = 1013,
    IDC_PROFILE = 1014,
    IDC_ENCODE_MODE = 1015,
    IDC_FRAME_PRIORITY = 1016,
    IDC_FRAME_RATE = 1053,
    IDC_IFRAME_INTERVAL = 1054,
  };

  // stream: 0 main, 1 second, 2 third.
  CStreamPage(UINT templateId, int height, int stream, CWnd* parent);

  BOOL OnInitDialog() override;
  // Fills the form from a stream record (the audio controls are the
  // encoding page's).
  void Show(const NET_DEV_ENCODE_STREAM_T& s);
  // Writes the form into a stream record; false, with the record unchanged,
  // when a combo has no selection.
  bool Save(NET_DEV_ENCODE_STREAM_T& s);

  std::vector<std::string> m_resolutionNames;

 protected:
  void DoDataExchange(CDataExchange* dx) override;

 private:
  int m_stream;
  CComboBox m_resolution, m_quality, m_standard, m_bitRateType, m_profile, m_encodeMode;
  CButton m_framePriority;
};
