// The P2P configuration dialog and the P2P record of a device (the answer to
// search message 7). The dialog lists target devices and offers one P2P
// service; it sends nothing. The program's own menus never open it.
#pragma once

#include <cstdint>
#include <vector>

#include "app/DeviceTable.h"
#include "compat/ui/afx.h"

// The 260-byte payload of the answer to search message 7.
struct P2PConfigRecord {
  uint8_t service = 0;     // 0: no P2P configuration
  uint8_t reserved[3] = {};
  char id[256] = {};       // zero-terminated
};
static_assert(sizeof(P2PConfigRecord) == kP2PCfgSize);

class CP2PConfig : public CDialogEx {
 public:
  enum {
    IDD = 149,
    IDC_COUNT = 1048,
    IDC_TARGETS = 1108,
    IDC_VIVI = 1103,
    IDC_OMV = 1104,
    IDC_DANA = 1019,
    IDC_GOOLINK = 1020,
    IDC_FILE = 1106,
    IDC_BROWSE = 1105,
    IDC_USER = 1039,
    IDC_PASSWORD = 1034,
    IDC_CONFIGURE = 1107,
    IDC_REFRESH = 1072,
  };
  // Bits of the record's first byte that set the initial check states.
  enum : uint8_t { kBitVivi = 0x2, kBitDana = 0x8, kBitOmv = 0x10, kBitGoolink = 0x20 };

  explicit CP2PConfig(CWnd* parent = nullptr);
  ~CP2PConfig() override;

  BOOL OnInitDialog() override;
  void InitList();
  void OnBnClickedVivi();
  void OnBnClickedOmv();
  void OnBnClickedDana();
  void OnBnClickedGoolink();

  std::vector<NET_DEV_SADPINFO> m_targets;  // empty when the dialog opens
  P2PConfigRecord m_record;                 // zeroed

 protected:
  void DoDataExchange(CDataExchange* dx) override;

 private:
  // A service box became checked: the other three are unchecked and the
  // configuration file is offered only for DANA.
  void OnServiceChecked(int id, bool file);
  CListCtrl m_list;
};
