// The manufacturing dialog: one device's manufacturing record shown against
// the model table. Factory-only fields open only with the factory access
// code; the dialog's OK button stays disabled and its command reports that
// the operation is not supported, so every run ends with Cancel.
#pragma once

#include <cstdint>
#include <string>

#include "app/SearchPayloads.h"
#include "compat/ui/afx.h"

class CManuCfgDlg : public CDialog {
 public:
  enum { IDD = 133 };

  // `record`: the working record, 832 bytes in host order. `address`: shown
  // in the caption. `access_code`: what was typed into the main window.
  // `version_text`: the hardware version text (chip and video input).
  CManuCfgDlg(const uint8_t* record, const std::string& address, const std::string& access_code,
              const std::string& version_text, CWnd* parent = nullptr);
  ~CManuCfgDlg() override;

  // Stores the packed software version that chooses the IR switch mode and
  // the write-back size.
  void ParseVersionText(const char* text);
  uint32_t PackedVersion() const { return m_packedVersion; }

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void InitCaptions();
  void LoadConfig();
  void EnableFactoryFields();
  void ShowFeatureControls(uint32_t type, uint32_t flags);
  void ShowSyncModeControls(uint32_t type);
  void ShowSyncModeFields();
  void ShowZoomModuleControls(uint32_t type, uint32_t flags);

  void OnCbnSelchangeDevType();
  void OnCbnSelchangeSyncMode();
  void OnEnChangeNetPortCount();
  void OnBnClickedEptz();
  void OnBnClickedIr();
  void OnBnClickedZd();
  void OnBnClickedJv();
  void OnBnClickedVivi();
  void OnBnClickedOmv();
  void OnBnClickedDana();
  void OnBnClickedGoolink();
  void OnBnClickedTutk();
  void OnBnClickedQq();
  void OnBnClickedOk();

  // The working record (host order) and the write-back log-in.
  const J_ManufCfg_T& Record() const { return m_cfg; }
  const std::string& User() const { return m_user; }
  const std::string& Password() const { return m_password; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;

 private:
  void Show(int id, bool show);
  void Enable(int id, bool enable);
  void Check(int id, bool check);
  bool Checked(int id) const;
  // Checks `id` and unchecks the others of the recorder kind boxes.
  void CheckOnlyKind(int id);
  // A P2P box was clicked: once checked, the other five are unchecked.
  void OnP2PBoxClicked(int id);
  void ShowIrControls(bool show);
  // Port count, channel counts and resolutions of a model row.
  void ShowModelRow(int row, bool disable_second_mac);
  std::string Text(const char* section, const char* key) const;

  J_ManufCfg_T m_cfg;
  std::string m_user;
  std::string m_password;
  std::string m_address;
  std::string m_accessCode;
  std::string m_versionText;
  uint32_t m_packedVersion = 0;

  CComboBox m_DevType, m_Language, m_SyncMode, m_Chip, m_VideoIn, m_IrLevel, m_IrSwitch, m_ZoomModule,
      m_TwinLens, m_ClockPhase, m_IrSignal, m_SyncPolarity;
  CButton m_PtzLimit;
};

namespace manucfg_test {
// The type the feature layout applied last in this process; forgetting it
// makes the next layout the first one.
void ForgetLastType();
}  // namespace manucfg_test
