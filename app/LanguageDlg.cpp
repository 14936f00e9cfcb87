/*
 * Lets the user choose the interface language: the constructor lays out a drop-down list and two
 * buttons, OnInitDialog fills the two entries and selects the stored choice, each selection change
 * records the index in m_selected, and OK writes that index through WriteLanguageId before
 * closing.
 */
#include "app/LanguageDlg.h"

#include "app/Settings.h"
#include "compat/locale.h"

CLanguageDlg::CLanguageDlg() : CDialog(IDD) {
  DefineDialog("Language", 260, 100);
  DefineControl(Ctl::Combo, IDC_LANGUAGE, "", 20, 18, 220, 26);
  DefineControl(Ctl::PushButton, IDOK, "OK", 70, 60, 80, 28, kDefault);
  DefineControl(Ctl::PushButton, IDCANCEL, "Cancel", 160, 60, 80, 28);
  MapCommand(IDOK, &CLanguageDlg::OnBnClickedOk);
  MapCommand(IDC_LANGUAGE, CBN_SELCHANGE, &CLanguageDlg::OnCbnSelchangeLanguage);
}

void CLanguageDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_LANGUAGE, m_language);
}

BOOL CLanguageDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_language.InsertString(0, "Simplified Chinese");
  m_language.InsertString(1, "English");
  m_selected = ReadLanguageId();
  // A stored value other than 0 or 1 falls back to the system locale, e.g. a simplified Chinese
  // locale selects item 0 and any other locale selects item 1.
  if (m_selected != 0 && m_selected != 1)
    m_selected = compat::default_locale_id() == compat::kLocaleChineseSimplified ? 0 : 1;
  m_language.SetCurSel(m_selected);
  return TRUE;
}

void CLanguageDlg::OnCbnSelchangeLanguage() { m_selected = m_language.GetCurSel(); }

void CLanguageDlg::OnBnClickedOk() {
  WriteLanguageId(m_selected);
  CDialog::OnOK();
}
