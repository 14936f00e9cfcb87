#include "app/AttributeDlg.h"

#include <mutex>

#include "app/PubData.h"

namespace {
// A control's window rectangle relative to the dialog, in stated pixels.
CRect RectIn(CDialog& dlg, CWnd& control) {
  CRect r;
  control.GetWindowRect(&r);
  dlg.ScreenToClient(&r);
  return r;
}
}  // namespace

CAttributeDlg::CAttributeDlg(CWnd* parent) : CDialog(IDD, parent) {
  DefineDialog("属性配置", 1000, 580);
  DefineControl(Ctl::Tree, IDC_TREE, "", 10, 10, 190, 560);
  DefineControl(Ctl::GroupBox, IDC_FRAME, "", 206, 4, 516, 570);
  DefineControl(Ctl::List, IDC_RESULTS, "", 730, 10, 260, 560, kNoSortHeader);
  MapNotify(IDC_TREE, TVN_SELCHANGED, &CAttributeDlg::OnTvnSelchangedParamTree);
  MapMessage(WM_ADD_RESULT_ROW, &CAttributeDlg::OnAddResultRow);
}

CAttributeDlg::~CAttributeDlg() {
  std::lock_guard<std::mutex> g(g_pubData.m_resultLock);
  if (g_pubData.m_attributeDlg == this) g_pubData.m_attributeDlg = nullptr;
}

void CAttributeDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_TREE, m_tree);
  DDX_Control(dx, IDC_RESULTS, m_results);
}

BOOL CAttributeDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_results.SetExtendedStyle(m_results.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES |
                             LVS_EX_TWOCLICKACTIVATE);
  const int width = (RectIn(*this, m_results).Width() - 1) / 2;
  m_results.InsertColumn(0, "设备IP", LVCFMT_CENTER, width);
  m_results.InsertColumn(1, "保存状态", LVCFMT_CENTER, width);
  {
    std::lock_guard<std::mutex> g(g_pubData.m_resultLock);
    g_pubData.m_attributeDlg = this;
  }
  InitParamTree();
  return TRUE;
}

HTREEITEM CAttributeDlg::AddPage(const std::string& text, HTREEITEM parent, CDialog* page, UINT templateId) {
  HTREEITEM item = m_tree.InsertItem(text, parent);
  page->Create(templateId, this);
  m_pageMap[item] = page;
  return item;
}

void CAttributeDlg::InitParamTree() {
  HTREEITEM root = m_tree.InsertItem("参数列表");
  HTREEITEM system = m_tree.InsertItem("系统配置", root);
  HTREEITEM time = AddPage("时间配置", system, &m_timePage, CDeviceTime::IDD);
  // Selecting the first page shows it before the others exist.
  m_tree.SelectItem(time);
  AddPage("系统维护", system, &m_controlPage, CControlDevice::IDD);
  AddPage("红外配置", system, &m_irCutPage, CIrCutDlg::IDD);
  HTREEITEM av = m_tree.InsertItem("音视频配置", root);
  AddPage("编码参数", av, &m_encodePage, CEncodeDlg::IDD);
  AddPage("图像参数", av, &m_imagePage, CImgSet::IDD);
  AddPage("OSD参数", av, &m_osdPage, COsdSetDlg::IDD);
  HTREEITEM network = m_tree.InsertItem("网络配置", root);
  for (HTREEITEM item : {root, system, av, network}) m_tree.Expand(item, TVE_EXPAND);
}

void CAttributeDlg::OnTvnSelchangedParamTree(NMHDR* hdr, LRESULT* result) {
  if (result) *result = 0;
  HTREEITEM item = reinterpret_cast<NMTREEVIEW*>(hdr)->itemNew.hItem;
  if (!item || item == m_tree.GetRootItem()) return;
  HTREEITEM parent = m_tree.GetParentItem(item);
  if (!parent || !m_tree.GetParentItem(parent)) return;
  auto it = m_pageMap.find(item);
  if (it == m_pageMap.end()) return;
  CDialog* page = it->second;
  CRect tree;
  m_tree.GetClientRect(&tree);
  CRect frame = RectIn(*this, *GetDlgItem(IDC_FRAME));
  page->MoveWindow(tree.Width() + 10, 20, frame.Width() - 5, frame.Height() - 10, TRUE);
  page->ShowWindow(SW_SHOW);
  ShowPage(page);
  if (m_currentItem && m_currentItem != item) {
    auto old = m_pageMap.find(m_currentItem);
    if (old != m_pageMap.end()) old->second->ShowWindow(SW_HIDE);
  }
  m_currentItem = item;
}

void CAttributeDlg::ShowPage(CDialog* page) {
  if (page == &m_encodePage)
    m_encodePage.OnBnClickedRefresh();
  else if (page == &m_imagePage)
    m_imagePage.OnBnClickedRefresh();
  else if (page == &m_irCutPage)
    m_irCutPage.OnBnClickedRefresh();
  else if (page == &m_osdPage)
    m_osdPage.OnBnClickedRefresh();
  // A new page starts a new result list: answers of a save made on the page
  // before belong to the old one and are neither counted nor shown.
  ResetSaveResults();
}

void CAttributeDlg::ClearResultList() { m_results.DeleteAllItems(); }

LRESULT CAttributeDlg::OnAddResultRow(WPARAM row, LPARAM) {
  std::lock_guard<std::mutex> g(g_pubData.m_resultLock);
  const auto& devices = g_pubData.m_resultDevices;
  const auto& states = g_pubData.m_resultStates;
  if (row >= devices.size()) return 1;
  // Rows are listed in order from the stored rows, so a message that an
  // earlier save posted before the list was emptied adds the row now stored
  // at its place, and the later message of that row finds it there.
  for (size_t k = static_cast<size_t>(m_results.GetItemCount()); k <= row; ++k) {
    int at = m_results.InsertItem(static_cast<int>(k), devices[k]);
    if (k < states.size()) m_results.SetItemText(at, 1, states[k]);
  }
  return 1;
}

void CAttributeDlg::OnReadAnswer(int msg_id) {
  switch (msg_id) {
    case kIdTime:
    case kIdNtpCfg: m_timePage.ShowRecord(msg_id); break;
    case kIdDayNight: m_irCutPage.ShowRecord(); break;
    case kIdVideoInEffect: m_imagePage.ShowRecord(); break;
    case kIdVencOsd: m_osdPage.ShowRecord(); break;
    default: break;
  }
}

BOOL CAttributeDlg::PreTranslateMessage(MSG* msg) {
  // Enter and Escape go to the focused control; they never end the dialog.
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN)) return FALSE;
  return CDialog::PreTranslateMessage(msg);
}

void CAttributeDlg::OnDestroy() {
  std::lock_guard<std::mutex> g(g_pubData.m_resultLock);
  if (g_pubData.m_attributeDlg == this) g_pubData.m_attributeDlg = nullptr;
}
