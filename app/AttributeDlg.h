// The configuration dialog: a tree of parameter groups on the left, the page
// of the chosen item in the middle and the result rows of the last save on
// the right.
#pragma once

#include <map>

#include "app/ControlDevice.h"
#include "app/DeviceTime.h"
#include "app/EncodeDlg.h"
#include "app/HwSetDlg.h"
#include "app/ImgSet.h"
#include "app/IrCutDlg.h"
#include "app/OsdSetDlg.h"
#include "compat/ui/afx.h"

class CAttributeDlg : public CDialog {
 public:
  enum { IDD = 137, IDC_TREE = 1065, IDC_RESULTS = 1066, IDC_FRAME = 1067 };

  explicit CAttributeDlg(CWnd* parent = nullptr);
  ~CAttributeDlg() override;

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnDestroy() override;
  void InitParamTree();
  void OnTvnSelchangedParamTree(NMHDR* hdr, LRESULT* result);
  void ShowPage(CDialog* page);
  LRESULT OnAddResultRow(WPARAM row, LPARAM);
  // GUI thread: the result list is emptied for a new save.
  void ClearResultList();
  // GUI thread: a read answer of `msg_id` is in its record.
  void OnReadAnswer(int msg_id);

  CDeviceTime m_timePage;
  CControlDevice m_controlPage;
  CIrCutDlg m_irCutPage;
  CEncodeDlg m_encodePage;
  CImgSet m_imagePage;
  CHwSetDlg m_platformPage;
  COsdSetDlg m_osdPage;

 protected:
  void DoDataExchange(CDataExchange* dx) override;

 private:
  HTREEITEM AddPage(const std::string& text, HTREEITEM parent, CDialog* page, UINT templateId);

  CTreeCtrl m_tree;
  CListCtrl m_results;
  std::map<HTREEITEM, CDialog*> m_pageMap;
  HTREEITEM m_currentItem = nullptr;
};
