// The encoding page: the audio controls shared by all streams and one tab
// per video stream of the device. Reads the encoding record of the current
// device and writes the stream shown to every logged-in device.
#pragma once

#include "app/MainStream.h"
#include "app/SecondStream.h"
#include "app/ThirdStream.h"
#include "compat/ui/afx.h"
#include "sdk/vmx_net_api.h"

class CEncodeDlg : public CDialog {
 public:
  enum { IDD = 141, IDC_AUDIO_INPUT = 1009, IDC_AUDIO = 1016, IDC_TABS = 1017, IDC_SAVE = 1068, IDC_REFRESH = 1069 };

  explicit CEncodeDlg(CWnd* parent = nullptr);
  ~CEncodeDlg() override;

  BOOL OnInitDialog() override;
  void OnDestroy() override;
  void OnTcnSelchangeStreamTab(NMHDR* hdr, LRESULT* result);
  void OnBnClickedSave();
  void OnBnClickedRefresh();

  // Fills tab `stream`'s page and the audio controls from its record, or
  // writes them into it (false when the page has a combo without a
  // selection; nothing is written then).
  void ShowStream(int stream);
  bool SaveStream(int stream);
  int SelectedStream() const { return m_tabs.GetCurSel(); }
  int StreamPages() const { return m_pageCount; }

  CMainStream m_mainStream;
  CSecondStream m_secondStream;
  CThirdStream m_thirdStream;

 protected:
  void DoDataExchange(CDataExchange* dx) override;

 private:
  CStreamPage* Page(int stream);
  void ShowTab(int stream);

  CButton m_audio;
  CComboBox m_audioInput;
  CTabCtrl m_tabs;
  int m_pageCount = 0;
};

// The encoding page open now (null when none); GUI thread only.
extern CEncodeDlg* g_encodeDlg;

// Reply callback of the refresh.
void encode_get_callback(vmx_cb_t* block, vmx_event_t* ev);

void ShowMainStream(CEncodeDlg* dlg);
void ShowSecondStream(CEncodeDlg* dlg);
void ShowThirdStream(CEncodeDlg* dlg);
bool SaveMainStream(CEncodeDlg* dlg);
bool SaveSecondStream(CEncodeDlg* dlg);
bool SaveThirdStream(CEncodeDlg* dlg);
