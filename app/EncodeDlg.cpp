/*
 * Runs the encoding page, with one tab per video stream, capped at three. Refresh takes a new
 * record generation and sends a read that carries this generation in the callback's user pointer.
 * The callback copies the answer and posts it to the GUI thread, where AcceptReadAnswer decides
 * whether it replaces the shared encoding record, and the tab shown at that moment is then
 * refilled. Save writes the shown tab's page and the audio controls into that stream's part of the
 * record, then sends the whole record to every device. g_encodeDlg points at the open page so the
 * posted tasks can reach it.
 */
#include "app/EncodeDlg.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/PubData.h"

CEncodeDlg* g_encodeDlg = nullptr;

namespace {
// Stream 2 maps to Third and stream 1 to Second; any other value, including -1, falls to Main.
NET_DEV_ENCODE_STREAM_T& StreamRecord(int stream) {
  NET_DEV_PARAM_ENCODECFG_T& r = g_pubData.m_encodeCfg;
  return stream == 2 ? r.Third : stream == 1 ? r.Second : r.Main;
}
}  // namespace

void encode_get_callback(vmx_cb_t* block, vmx_event_t* ev) {
  if (!block || !ev) return;
  // The generation of the encoding record the read went out with.
  const auto generation = static_cast<unsigned>(reinterpret_cast<uintptr_t>(block->user));
  if (ev->err != 0) {
    // The message appears only if a page is still open when the task runs.
    compat::ui::RunOnGuiThread([] {
      if (g_encodeDlg) g_encodeDlg->MessageBox("获取编码参数失败");
    });
    return;
  }
  // The payload is copied into a vector that the posted task owns, so the GUI-thread task never
  // reads ev->data.
  std::vector<uint8_t> bytes;
  if (ev->data && ev->size > 0) {
    auto* p = static_cast<const uint8_t*>(ev->data);
    bytes.assign(p, p + ev->size);
  }
  compat::ui::RunOnGuiThread([generation, bytes = std::move(bytes)] {
    // A save or a newer read after this read keeps what the page holds.
    if (!g_pubData.AcceptReadAnswer(kIdEncodeCfg, generation)) return;
    NET_DEV_PARAM_ENCODECFG_T& r = g_pubData.m_encodeCfg;
    // A short answer leaves the rest of the record zero, and a longer one is cut at the record's
    // size. For example, a 100-byte answer fills the first 100 bytes.
    std::memset(&r, 0, sizeof r);
    std::memcpy(&r, bytes.data(), std::min(sizeof r, bytes.size()));
    // The tab shown now, not the one the request was made for.
    if (g_encodeDlg) g_encodeDlg->ShowStream(g_encodeDlg->SelectedStream());
  });
}

void ShowMainStream(CEncodeDlg* dlg) { dlg->ShowStream(0); }
void ShowSecondStream(CEncodeDlg* dlg) { dlg->ShowStream(1); }
void ShowThirdStream(CEncodeDlg* dlg) { dlg->ShowStream(2); }
bool SaveMainStream(CEncodeDlg* dlg) { return dlg->SaveStream(0); }
bool SaveSecondStream(CEncodeDlg* dlg) { return dlg->SaveStream(1); }
bool SaveThirdStream(CEncodeDlg* dlg) { return dlg->SaveStream(2); }

CEncodeDlg::CEncodeDlg(CWnd* parent) : CDialog(IDD, parent) {
  DefineDialog("", 510, 530);
  DefineControl(Ctl::CheckBox, IDC_AUDIO, "启用音频", 12, 14, 130, 22);
  DefineControl(Ctl::Static, -1, "音频输入", 160, 14, 80, 22);
  DefineControl(Ctl::Combo, IDC_AUDIO_INPUT, "", 246, 10, 130, 26);
  DefineControl(Ctl::Tab, IDC_TABS, "", 10, 48, 490, 380);
  DefineControl(Ctl::PushButton, IDC_SAVE, "保存", 300, 440, 90, 30);
  DefineControl(Ctl::PushButton, IDC_REFRESH, "刷新", 400, 440, 90, 30);
  MapNotify(IDC_TABS, TCN_SELCHANGE, &CEncodeDlg::OnTcnSelchangeStreamTab);
  MapCommand(IDC_SAVE, &CEncodeDlg::OnBnClickedSave);
  MapCommand(IDC_REFRESH, &CEncodeDlg::OnBnClickedRefresh);
  // The pointer is also set in OnInitDialog, and it is cleared in the destructor and OnDestroy
  // only while it still points here, so an older page cannot clear a newer page's pointer.
  g_encodeDlg = this;
}

CEncodeDlg::~CEncodeDlg() {
  if (g_encodeDlg == this) g_encodeDlg = nullptr;
}

void CEncodeDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_AUDIO, m_audio);
  DDX_Control(dx, IDC_AUDIO_INPUT, m_audioInput);
  DDX_Control(dx, IDC_TABS, m_tabs);
}

CStreamPage* CEncodeDlg::Page(int stream) {
  // Before OnInitDialog m_pageCount is 0, so every stream gives null. A stream with no tab also
  // gives null, and ShowStream and SaveStream then do nothing.
  if (stream < 0 || stream >= m_pageCount) return nullptr;
  return stream == 0 ? static_cast<CStreamPage*>(&m_mainStream)
         : stream == 1 ? static_cast<CStreamPage*>(&m_secondStream)
                       : static_cast<CStreamPage*>(&m_thirdStream);
}

BOOL CEncodeDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  g_encodeDlg = this;
  m_audioInput.AddString("MIC");
  m_audioInput.AddString("线输入");
  CRect area;
  m_tabs.GetClientRect(&area);
  // The pages are inset from the tab's client area, 20 units at the top and 4 on the other sides,
  // so they sit below the tab labels.
  area.top += 20;
  area.bottom -= 4;
  area.left += 4;
  area.right -= 4;
  const int streams = std::min<int>(g_pubData.StreamCount(), 3);
  const char* labels[3] = {"主码流", "次码流", "三码流"};
  const UINT templates[3] = {CMainStream::IDD, CSecondStream::IDD, CThirdStream::IDD};
  // A count of 0 still gives one tab (the main stream), and a count of 5 gives three.
  m_pageCount = std::max(streams, 1);
  for (int s = 0; s < m_pageCount; ++s) {
    m_tabs.InsertItem(s, labels[s]);
    Page(s)->Create(templates[s], &m_tabs);
    Page(s)->MoveWindow(area, TRUE);
  }
  m_tabs.SetCurSel(0);
  ShowTab(0);
  return TRUE;
}

void CEncodeDlg::OnDestroy() {
  if (g_encodeDlg == this) g_encodeDlg = nullptr;
}

void CEncodeDlg::ShowTab(int stream) {
  for (int s = 0; s < m_pageCount; ++s) Page(s)->ShowWindow(s == stream ? SW_SHOW : SW_HIDE);
}

void CEncodeDlg::OnTcnSelchangeStreamTab(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  ShowTab(SelectedStream());
  // Switching tabs also reads the record again, and its answer fills the newly selected tab.
  OnBnClickedRefresh();
}

void CEncodeDlg::OnBnClickedRefresh() {
  const unsigned generation = g_pubData.NewRecordGeneration(kIdEncodeCfg);
  vmx_cb_t block{0, reinterpret_cast<void*>(static_cast<uintptr_t>(generation)), encode_get_callback};
  // A non-zero return means the read could not be sent; no answer will come for this generation.
  if (RequestFromCurrentDevice(kIdEncodeCfg, &g_pubData.m_encodeCfg, sizeof g_pubData.m_encodeCfg, block) != 0)
    MessageBox("获取设备编码参数失败");
}

void CEncodeDlg::ShowStream(int stream) {
  CStreamPage* page = Page(stream);
  if (!page) return;
  const NET_DEV_ENCODE_STREAM_T& s = StreamRecord(stream);
  page->Show(s);
  // The record's input mode is used directly as the combo row, and a non-zero mix type checks the
  // audio box.
  m_audioInput.SetCurSel(s.AudioInputMode);
  m_audio.SetCheck(s.StreamMixType ? BST_CHECKED : BST_UNCHECKED);
}

bool CEncodeDlg::SaveStream(int stream) {
  CStreamPage* page = Page(stream);
  if (!page) return false;
  NET_DEV_ENCODE_STREAM_T& s = StreamRecord(stream);
  // When the page refuses, neither the page fields nor the audio fields of the record are changed.
  if (!page->Save(s)) return false;
  s.AudioInputMode = m_audioInput.GetCurSel();
  s.StreamMixType = m_audio.GetCheck() == BST_CHECKED ? 1 : 0;
  return true;
}

void CEncodeDlg::OnBnClickedSave() {
  ResetSaveResults();
  // With no tab selected, SelectedStream is -1 and Page gives null, so this also ends in the
  // message.
  if (!SaveStream(SelectedStream())) {
    MessageBox("编码参数未选择完整，未保存");
    return;
  }
  // The whole record goes out, so the other streams carry the values last read or saved.
  SendToAllDevices(kIdEncodeCfg, &g_pubData.m_encodeCfg, sizeof g_pubData.m_encodeCfg);
}
