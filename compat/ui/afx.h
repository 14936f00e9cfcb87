// The window layer every dialog of the program is written on.
//
// Dialogs are classes derived from CDialog. A dialog describes its window in
// its constructor, as data: DefineDialog() for the caption and size and one
// DefineControl() per numbered control (pixels, relative to the dialog's
// client area). It maps commands, notifications and window messages to its
// member functions with MapCommand / MapNotify / MapMessage, and overrides
// OnInitDialog, OnOK, OnCancel, OnTimer, OnClose, PreTranslateMessage and
// DoDataExchange as it needs.
//
//   class CLanguageDlg : public CDialog {
//    public:
//     CLanguageDlg() : CDialog(150) {
//       DefineDialog("Language", 300, 110);
//       DefineControl(Ctl::Combo, 1149, "", 20, 20, 260, 24);
//       DefineControl(Ctl::PushButton, IDOK, "OK", 110, 70, 80, 26, kDefault);
//       DefineControl(Ctl::PushButton, IDCANCEL, "Cancel", 200, 70, 80, 26);
//       MapCommand(IDOK, &CLanguageDlg::OnBnClickedOk);
//       MapCommand(1149, CBN_SELCHANGE, &CLanguageDlg::OnSelChange);
//     }
//     ...
//   };
//
// Threads: windows and controls belong to the GUI thread (the thread that
// made the application object, see ui::InitGui). Every operation may be
// called from another thread: operations that change something are queued to
// the GUI thread in call order (together with PostMessage, so a worker's
// control changes and its posted messages arrive in the order it made them)
// and return at once (an index they return is then the one asked for);
// operations that read, and CTreeCtrl::InsertItem, are answered on the GUI
// thread while the caller waits, except the report list, which keeps its rows
// on our side and answers at once.
// Message boxes from a worker wait for the answer. The GUI thread must
// therefore never wait for a worker that may be reading a control or showing
// a message box.
//
// Text is UTF-8 everywhere.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "compat/oletime.h"

// ---- basic types ------------------------------------------------------------

using BOOL = int;
using UINT = unsigned int;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using INT_PTR = intptr_t;
using UINT_PTR = uintptr_t;
using DWORD_PTR = uintptr_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using COLORREF = uint32_t;  // red in the low byte, then green, then blue

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

struct PositionTag;
using POSITION = PositionTag*;  // iteration position: 1-based index, null at the end
struct TreeItemTag;
using HTREEITEM = TreeItemTag*;
struct IconTag;
using HICON = IconTag*;

inline constexpr COLORREF RGB(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
inline constexpr int GetRValue(COLORREF c) { return c & 0xFF; }
inline constexpr int GetGValue(COLORREF c) { return (c >> 8) & 0xFF; }
inline constexpr int GetBValue(COLORREF c) { return (c >> 16) & 0xFF; }

struct CPoint {
  int x = 0, y = 0;
};
struct CRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

// ---- numbers ------------------------------------------------------------------

// Dialog results and message-box answers.
inline constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5,
                     IDYES = 6, IDNO = 7;

// Message-box flags.
inline constexpr UINT MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2,
                      MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5,
                      MB_ICONERROR = 0x10, MB_ICONSTOP = 0x10, MB_ICONHAND = 0x10,
                      MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30,
                      MB_ICONEXCLAMATION = 0x30, MB_ICONINFORMATION = 0x40,
                      MB_ICONASTERISK = 0x40, MB_DEFBUTTON1 = 0x0, MB_DEFBUTTON2 = 0x100,
                      MB_DEFBUTTON3 = 0x200, MB_TYPEMASK = 0xF, MB_ICONMASK = 0xF0;

// Window messages (those a dialog sees in PreTranslateMessage or maps).
inline constexpr UINT WM_CLOSE = 0x0010, WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101,
                      WM_COMMAND = 0x0111, WM_SYSCOMMAND = 0x0112, WM_TIMER = 0x0113,
                      WM_LBUTTONDOWN = 0x0201, WM_LBUTTONUP = 0x0202,
                      WM_LBUTTONDBLCLK = 0x0203, WM_RBUTTONDOWN = 0x0204,
                      WM_RBUTTONUP = 0x0205, WM_USER = 0x0400, WM_APP = 0x8000;

// Virtual keys.
inline constexpr UINT VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_ESCAPE = 0x1B,
                      VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23,
                      VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27,
                      VK_DOWN = 0x28, VK_DELETE = 0x2E, VK_F1 = 0x70;

// Command notification codes (MapCommand).
inline constexpr UINT BN_CLICKED = 0, CBN_SELCHANGE = 1, CBN_DROPDOWN = 7, EN_CHANGE = 0x0300;

// WM_NOTIFY codes (MapNotify).
inline constexpr UINT NM_CLICK = static_cast<UINT>(-2), NM_DBLCLK = static_cast<UINT>(-3),
                      NM_RCLICK = static_cast<UINT>(-5),
                      HDN_ITEMCLICK = static_cast<UINT>(-302),
                      TVN_SELCHANGED = static_cast<UINT>(-402),
                      TCN_SELCHANGE = static_cast<UINT>(-551);

// ShowWindow.
inline constexpr int SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOW = 5;

// Check states.
inline constexpr UINT BST_UNCHECKED = 0, BST_CHECKED = 1, BST_INDETERMINATE = 2;

// Combo and list results.
inline constexpr int CB_ERR = -1, LB_ERR = -1;

// Report list.
inline constexpr DWORD LVS_EX_GRIDLINES = 0x1, LVS_EX_FULLROWSELECT = 0x20,
                       LVS_EX_TWOCLICKACTIVATE = 0x80, LVS_EX_ONECLICKACTIVATE = 0x40;
inline constexpr int LVCFMT_LEFT = 0, LVCFMT_RIGHT = 1, LVCFMT_CENTER = 2;
inline constexpr UINT LVIS_FOCUSED = 0x1, LVIS_SELECTED = 0x2;
inline constexpr UINT LVNI_ALL = 0x0, LVNI_FOCUSED = 0x1, LVNI_SELECTED = 0x2;

// Tree.
inline constexpr UINT TVE_COLLAPSE = 0x1, TVE_EXPAND = 0x2, TVE_TOGGLE = 0x3;
inline constexpr UINT TVC_UNKNOWN = 0, TVC_BYMOUSE = 1, TVC_BYKEYBOARD = 2;
extern HTREEITEM const TVI_ROOT;
extern HTREEITEM const TVI_FIRST;
extern HTREEITEM const TVI_LAST;

// Menus.
inline constexpr UINT MF_STRING = 0x0, MF_GRAYED = 0x1, MF_DISABLED = 0x2, MF_CHECKED = 0x8,
                      MF_SEPARATOR = 0x800, MF_BYCOMMAND = 0x0;
inline constexpr UINT TPM_LEFTALIGN = 0x0, TPM_RIGHTBUTTON = 0x2, TPM_RETURNCMD = 0x100;

// File dialogs.
inline constexpr DWORD OFN_READONLY = 0x1, OFN_OVERWRITEPROMPT = 0x2, OFN_HIDEREADONLY = 0x4,
                       OFN_ALLOWMULTISELECT = 0x200, OFN_PATHMUSTEXIST = 0x800,
                       OFN_FILEMUSTEXIST = 0x1000, OFN_EXPLORER = 0x80000;

// Date and time picker.
inline constexpr DWORD GDT_ERROR = static_cast<DWORD>(-1), GDT_VALID = 0, GDT_NONE = 1;

// The About entry of a dialog's window menu.
inline constexpr UINT IDM_ABOUTBOX = 0x0010;

// ---- controls in a dialog template ------------------------------------------------

enum class Ctl {
  Static,       // text label
  GroupBox,     // frame with a title
  PushButton,   // BN_CLICKED
  CheckBox,     // auto check box, BN_CLICKED
  RadioButton,  // auto radio button, BN_CLICKED; see kGroup
  Edit,         // one line, EN_CHANGE
  Combo,        // drop-down list, CBN_SELCHANGE
  List,         // report list: NM_CLICK, NM_RCLICK, NM_DBLCLK, HDN_ITEMCLICK
  Tree,         // TVN_SELCHANGED
  Tab,          // tab strip, TCN_SELCHANGE
  Slider,       // horizontal track bar
  DateTime,     // date (default) or time-of-day picker (kTimeFormat)
  IPAddress,    // four-field IPv4 address
  ColorButton,  // colour picker button
};

// Style bits of DefineControl.
inline constexpr uint32_t kHidden = 1u << 0;      // created hidden
inline constexpr uint32_t kDisabled = 1u << 1;    // created disabled
// A radio button with kGroup starts a group: the radio buttons defined after
// it, up to the next one with kGroup, are exclusive (other controls may lie
// between them).
inline constexpr uint32_t kGroup = 1u << 2;
inline constexpr uint32_t kDefault = 1u << 3;     // the default push button (Enter)
inline constexpr uint32_t kPassword = 1u << 4;    // edit shows bullets
inline constexpr uint32_t kNumber = 1u << 5;      // edit takes digits only
inline constexpr uint32_t kReadOnly = 1u << 6;    // edit cannot be typed in
inline constexpr uint32_t kTimeFormat = 1u << 7;  // date-time picker shows the time of day
inline constexpr uint32_t kCenter = 1u << 8;      // static text centred
inline constexpr uint32_t kRight = 1u << 9;       // static text right-aligned
inline constexpr uint32_t kNoSortHeader = 1u << 10;  // list header not clickable

namespace compat::ui::detail {
struct WndImpl;
}

class CWnd;
class CDialog;
class CDataExchange;

// The message a dialog sees in PreTranslateMessage: keys (WM_KEYDOWN and
// WM_KEYUP with the virtual key in wParam) and mouse buttons over a control
// (WM_LBUTTONDOWN/UP, WM_RBUTTONDOWN/UP). hwnd is the control (or the dialog).
struct MSG {
  CWnd* hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  CPoint pt;
};

struct NMHDR {
  CWnd* hwndFrom = nullptr;
  UINT_PTR idFrom = 0;
  UINT code = 0;
};
// NM_CLICK, NM_RCLICK, NM_DBLCLK of a report list: iItem is the row under the
// mouse (-1 when none), iSubItem its column.
struct NMITEMACTIVATE {
  NMHDR hdr;
  int iItem = -1;
  int iSubItem = -1;
  UINT uNewState = 0, uOldState = 0, uChanged = 0;
  CPoint ptAction;
  LPARAM lParam = 0;
  UINT uKeyFlags = 0;
};
using NMLISTVIEW = NMITEMACTIVATE;
// HDN_ITEMCLICK of a report list's header, sent with the list's own id:
// iItem is the column.
struct NMHEADER {
  NMHDR hdr;
  int iItem = -1;
  int iButton = 0;
};
struct TVITEM {
  HTREEITEM hItem = nullptr;
  LPARAM lParam = 0;
};
struct NMTREEVIEW {
  NMHDR hdr;
  UINT action = TVC_UNKNOWN;
  TVITEM itemOld;
  TVITEM itemNew;
};
using LPNMHDR = NMHDR*;
using LPNMITEMACTIVATE = NMITEMACTIVATE*;
using LPNMHEADER = NMHEADER*;
using LPNMTREEVIEW = NMTREEVIEW*;

// ---- windows ---------------------------------------------------------------------

class CWnd {
 public:
  CWnd();
  virtual ~CWnd();
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  // True while the window exists (between creation and the end of DoModal
  // or destruction of the parent).
  bool IsCreated() const;
  // Non-zero while the window exists.
  UINT_PTR GetSafeHwnd() const { return IsCreated() ? reinterpret_cast<UINT_PTR>(this) : 0; }

  void SetWindowText(const std::string& text);
  std::string GetWindowText() const;
  void GetWindowText(std::string& out) const { out = GetWindowText(); }
  int GetWindowTextLength() const { return static_cast<int>(GetWindowText().size()); }

  // Returns whether the window was disabled before.
  BOOL EnableWindow(BOOL enable = TRUE);
  BOOL IsWindowEnabled() const;
  // Returns whether the window was visible before.
  BOOL ShowWindow(int cmd);
  // The window's own visibility flag (not its parent's).
  BOOL IsWindowVisible() const;

  void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
  void MoveWindow(const CRect& r, BOOL repaint = TRUE) {
    MoveWindow(r.left, r.top, r.Width(), r.Height(), repaint);
  }
  // Rectangle in screen coordinates; ScreenToClient makes it relative to a
  // window's client area (e.g. the dialog's, for MoveWindow of a control).
  void GetWindowRect(CRect* r) const;
  void GetClientRect(CRect* r) const;
  void ScreenToClient(CRect* r) const;
  void ScreenToClient(CPoint* p) const;
  void ClientToScreen(CRect* r) const;
  void ClientToScreen(CPoint* p) const;
  void SetFocus();
  void Invalidate(BOOL erase = TRUE);

  int GetDlgCtrlID() const;
  CWnd* GetParent() const;
  // Focused control of this dialog (or this window), null when none.
  CWnd* GetFocus() const;

  // Any thread. Queued to the GUI thread and delivered in order to the
  // handler MapMessage registered for msg (also WM_COMMAND: wParam low word
  // the id, high word the code). FALSE when the window does not exist.
  BOOL PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
  // GUI thread: runs the handler at once and returns its result (0 when no
  // handler); from another thread it is posted and 0 returned.
  LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

  // Window timers: OnTimer(id) on the GUI thread every `ms` milliseconds. A
  // second SetTimer with the same id replaces the first. Returns id.
  UINT_PTR SetTimer(UINT_PTR id, UINT ms, void* unused = nullptr);
  BOOL KillTimer(UINT_PTR id);

  // Message box owned by this window (any thread; see MessageBox below).
  int MessageBox(const std::string& text, const std::string& caption = "", UINT type = MB_OK);

  // Window icon (big and small are the same here).
  HICON SetIcon(HICON icon, BOOL big);

  // Adds an entry to the window's menu (right-click on the dialog's free
  // area, and F1 for IDM_ABOUTBOX); choosing it calls OnSysCommand(id, 0).
  void AppendSystemMenu(UINT id, const std::string& text);

  virtual BOOL PreTranslateMessage(MSG* msg);
  virtual void OnTimer(UINT_PTR id);
  virtual void OnSysCommand(UINT id, LPARAM lParam);
  // The window's close box; the default of a dialog is OnCancel.
  virtual void OnClose();
  // The window is about to be destroyed (end of DoModal, DestroyWindow, or
  // the end of the dialog a page sits in); its controls still exist. A
  // dialog runs it before its child pages.
  virtual void OnDestroy();

  // Message maps. Handlers run on the GUI thread.
  //  - MapCommand(id, fn): BN_CLICKED of a control, or a menu command.
  //  - MapCommand(id, code, fn): another command notification of control id
  //    (CBN_SELCHANGE, EN_CHANGE).
  //  - MapNotify(id, code, fn): WM_NOTIFY of control id; fn(NMHDR*, LRESULT*),
  //    the NMHDR is the head of the code's structure (NMITEMACTIVATE, ...).
  //  - MapMessage(msg, fn): a window message; fn(WPARAM, LPARAM) -> LRESULT.
  template <class T>
  void MapCommand(UINT id, void (T::*fn)()) {
    MapCommand(id, BN_CLICKED, fn);
  }
  template <class T>
  void MapCommand(UINT id, UINT code, void (T::*fn)()) {
    T* self = static_cast<T*>(this);
    AddCommandHandler(id, code, [self, fn] { (self->*fn)(); });
  }
  template <class T>
  void MapNotify(UINT id, UINT code, void (T::*fn)(NMHDR*, LRESULT*)) {
    T* self = static_cast<T*>(this);
    AddNotifyHandler(id, code, [self, fn](NMHDR* h, LRESULT* r) { (self->*fn)(h, r); });
  }
  template <class T>
  void MapMessage(UINT msg, LRESULT (T::*fn)(WPARAM, LPARAM)) {
    T* self = static_cast<T*>(this);
    AddMessageHandler(msg, [self, fn](WPARAM w, LPARAM l) { return (self->*fn)(w, l); });
  }
  void AddCommandHandler(UINT id, UINT code, std::function<void()> fn);
  void AddNotifyHandler(UINT id, UINT code, std::function<void(NMHDR*, LRESULT*)> fn);
  void AddMessageHandler(UINT msg, std::function<LRESULT(WPARAM, LPARAM)> fn);

  // Runs the command map for (id, code); a dialog falls back to OnOK for
  // IDOK and OnCancel for IDCANCEL. TRUE when something handled it.
  virtual BOOL OnCommand(UINT id, UINT code);
  // Runs the notify map; TRUE when a handler ran.
  BOOL OnNotify(NMHDR* hdr, LRESULT* result);
  // Runs the message map (GUI thread); TRUE when a handler ran.
  BOOL OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);

  // Internal: the window behind the wrapper.
  const std::shared_ptr<compat::ui::detail::WndImpl>& impl() const { return m_impl; }
  void AttachImpl(std::shared_ptr<compat::ui::detail::WndImpl> impl);

 protected:
  std::shared_ptr<compat::ui::detail::WndImpl> m_impl;

 private:
  std::map<std::pair<UINT, UINT>, std::function<void()>> m_commands;
  std::map<std::pair<UINT, UINT>, std::function<void(NMHDR*, LRESULT*)>> m_notifies;
  std::map<UINT, std::function<LRESULT(WPARAM, LPARAM)>> m_messages;
};

int GetDlgCtrlID(const CWnd* wnd);

// ---- controls ----------------------------------------------------------------------
// Each control class is a handle onto a control of a dialog: GetDlgItem(id)
// returns one of the right class, and DDX_Control binds a member object to
// the control with that id. Calls on an unbound handle do nothing and
// return the failure value.

class CStatic : public CWnd {
 public:
  void SetIcon(HICON icon);
};

class CButton : public CWnd {
 public:
  void SetCheck(int check);
  int GetCheck() const;
};

class CEdit : public CWnd {
 public:
  void SetLimitText(UINT max_chars);  // 0 removes the limit
  UINT GetLimitText() const;
  void SetReadOnly(BOOL ro = TRUE);
  void SetSel(int start, int end);
};

class CComboBox : public CWnd {
 public:
  int AddString(const std::string& text);
  int InsertString(int index, const std::string& text);  // -1 appends
  int DeleteString(int index);
  void ResetContent();
  int GetCount() const;
  // Out-of-range index (also -1): no selection, returns CB_ERR.
  int SetCurSel(int index);
  int GetCurSel() const;  // -1 without a selection
  int GetLBText(int index, std::string& out) const;
  std::string GetLBText(int index) const;
  int SetItemData(int index, DWORD_PTR data);
  DWORD_PTR GetItemData(int index) const;
  int FindStringExact(int start, const std::string& text) const;
};

class CListCtrl : public CWnd {
 public:
  DWORD SetExtendedStyle(DWORD ex);
  DWORD GetExtendedStyle() const;
  int InsertColumn(int col, const std::string& heading, int fmt = LVCFMT_LEFT, int width = -1,
                   int subItem = -1);
  BOOL DeleteColumn(int col);
  int GetColumnCount() const;
  int GetColumnWidth(int col) const;
  BOOL SetColumnWidth(int col, int width);
  std::string GetColumnHeading(int col) const;

  // Inserts a row at index (clamped to the row count); returns its index.
  int InsertItem(int index, const std::string& text);
  BOOL SetItemText(int row, int col, const std::string& text);
  std::string GetItemText(int row, int col) const;
  int GetItemText(int row, int col, char* buf, int len) const;
  BOOL DeleteItem(int row);
  BOOL DeleteAllItems();
  int GetItemCount() const;
  BOOL SetItemData(int row, DWORD_PTR data);
  DWORD_PTR GetItemData(int row) const;

  // Selection (several rows may be selected).
  UINT GetSelectedCount() const;
  POSITION GetFirstSelectedItemPosition() const;
  int GetNextSelectedItem(POSITION& pos) const;
  // Next row after `start` (-1: from the first) with all `flags` states.
  int GetNextItem(int start, UINT flags) const;
  BOOL SetItemState(int row, UINT state, UINT mask);  // row -1: every row
  UINT GetItemState(int row, UINT mask) const;
  BOOL EnsureVisible(int row, BOOL partialOk = FALSE);
  std::vector<int> GetSelectedRows() const;
};

class CTreeCtrl : public CWnd {
 public:
  HTREEITEM InsertItem(const std::string& text, HTREEITEM parent = TVI_ROOT,
                       HTREEITEM after = TVI_LAST);
  BOOL DeleteItem(HTREEITEM item);
  BOOL DeleteAllItems();
  // Selects (and makes current) an item; TVN_SELCHANGED follows when the
  // selection changes, as with a click.
  BOOL SelectItem(HTREEITEM item);
  HTREEITEM GetSelectedItem() const;
  std::string GetItemText(HTREEITEM item) const;
  BOOL SetItemText(HTREEITEM item, const std::string& text);
  BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
  DWORD_PTR GetItemData(HTREEITEM item) const;
  BOOL Expand(HTREEITEM item, UINT code);
  HTREEITEM GetRootItem() const;
  HTREEITEM GetChildItem(HTREEITEM item) const;
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
  HTREEITEM GetParentItem(HTREEITEM item) const;
  BOOL ItemHasChildren(HTREEITEM item) const;
  UINT GetCount() const;
};

class CTabCtrl : public CWnd {
 public:
  int InsertItem(int index, const std::string& text);
  BOOL DeleteItem(int index);
  BOOL DeleteAllItems();
  int GetItemCount() const;
  int GetCurSel() const;
  // Programmatic selection: no TCN_SELCHANGE. Returns the previous one.
  int SetCurSel(int index);
  std::string GetItemText(int index) const;
  // Display area of the pages, relative to the tab control, from its window
  // rectangle (larger = FALSE) or the reverse.
  void AdjustRect(BOOL larger, CRect* r) const;
};

class CSliderCtrl : public CWnd {
 public:
  void SetRange(int min, int max, BOOL redraw = FALSE);
  void SetRangeMin(int min, BOOL redraw = FALSE);
  void SetRangeMax(int max, BOOL redraw = FALSE);
  int GetRangeMin() const;
  int GetRangeMax() const;
  void SetPos(int pos);
  int GetPos() const;
  int SetLineSize(int size);
  int SetPageSize(int size);
  void SetTicFreq(int freq);
};

class CDateTimeCtrl : public CWnd {
 public:
  BOOL SetTime(const SYSTEMTIME* st);
  BOOL SetTime(time_t t);  // local time
  DWORD GetTime(SYSTEMTIME* st) const;  // GDT_VALID
  // FALSE when the shown value cannot be made a local time.
  BOOL GetTime(time_t& t) const;
};

class CIPAddressCtrl : public CWnd {
 public:
  // Host order: the first field is the highest byte.
  void SetAddress(DWORD address);
  void SetAddress(BYTE f0, BYTE f1, BYTE f2, BYTE f3);
  // Number of non-blank fields; blank fields read as 0.
  int GetAddress(DWORD& address) const;
  void ClearAddress();
  BOOL IsBlank() const;
};

class CColorButton : public CWnd {
 public:
  // The automatic entry: while chosen, GetColor() is (COLORREF)-1.
  void EnableAutomaticButton(const std::string& label, COLORREF automatic, BOOL enable = TRUE);
  // The entry that opens the full colour dialog.
  void EnableOtherButton(const std::string& label, BOOL altDialog = TRUE, BOOL enable = TRUE);
  void SetColumnsNumber(int columns);
  void SetColor(COLORREF color);  // (COLORREF)-1 chooses the automatic entry
  COLORREF GetColor() const;
  COLORREF GetAutomaticColor() const;
};

// ---- data exchange -----------------------------------------------------------------

class CDataExchange {
 public:
  CDataExchange(CDialog* dlg, BOOL save) : m_pDlgWnd(dlg), m_bSaveAndValidate(save) {}
  CDialog* m_pDlgWnd;
  BOOL m_bSaveAndValidate;  // TRUE: controls -> members
};

void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_Text(CDataExchange* dx, int id, std::string& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, unsigned& value);
void DDX_Check(CDataExchange* dx, int id, int& value);
void DDX_Radio(CDataExchange* dx, int id, int& value);  // index within the group, -1 none
void DDX_CBIndex(CDataExchange* dx, int id, int& value);
void DDX_IPAddress(CDataExchange* dx, int id, DWORD& value);
void DDX_Slider(CDataExchange* dx, int id, int& value);

// ---- dialogs --------------------------------------------------------------------------

class CDialog : public CWnd {
 public:
  explicit CDialog(UINT templateId = 0, CWnd* parent = nullptr);
  ~CDialog() override;

  // Runs the dialog modally on the GUI thread; returns the EndDialog code
  // (-1 when it cannot run).
  virtual INT_PTR DoModal();
  // Creates the dialog as a modeless child page of `parent` (a dialog or a
  // control such as a tab), hidden until ShowWindow; runs OnInitDialog.
  virtual BOOL Create(UINT templateId, CWnd* parent);
  BOOL Create(CWnd* parent) { return Create(m_templateId, parent); }
  void EndDialog(int result);
  void DestroyWindow();

  virtual BOOL OnInitDialog();  // base: UpdateData(FALSE)
  virtual void OnOK();          // base: UpdateData(TRUE), EndDialog(IDOK)
  virtual void OnCancel();      // base: EndDialog(IDCANCEL)
  virtual void DoDataExchange(CDataExchange* dx);
  BOOL UpdateData(BOOL save = TRUE);

  // Base: Escape sends IDCANCEL; Enter clicks the focused push button, else
  // the default push button, else sends IDOK. A child page leaves both to
  // its parent. TRUE when the key was used.
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnClose() override;
  BOOL OnCommand(UINT id, UINT code) override;

  CWnd* GetDlgItem(int id) const;
  void SetDlgItemText(int id, const std::string& text);
  std::string GetDlgItemText(int id) const;
  UINT GetDlgItemText(int id, std::string& out) const;
  // Reads the whole text as a decimal number (leading and trailing blanks
  // allowed, a sign when `sign`); anything else, or an overflow, gives 0 and
  // *ok = FALSE.
  UINT GetDlgItemInt(int id, BOOL* ok = nullptr, BOOL sign = TRUE) const;
  void SetDlgItemInt(int id, UINT value, BOOL sign = TRUE);
  void CheckDlgButton(int id, UINT check);
  UINT IsDlgButtonChecked(int id) const;
  // Checks `check` and unchecks the other radio buttons from first to last.
  void CheckRadioButton(int first, int last, int check);
  // Id of the checked radio button from first to last, 0 when none.
  int GetCheckedRadioButton(int first, int last) const;
  void GotoDlgCtrl(CWnd* control);

  UINT GetTemplateId() const { return m_templateId; }
  bool IsModal() const { return m_modal; }
  // True once EndDialog has been called in the current run.
  bool HasEnded() const { return m_ended; }
  // The dialog's template (set in the constructor).
  struct ControlDef {
    Ctl kind;
    int id;
    std::string text;
    CRect rect;
    uint32_t style;
  };
  const std::vector<ControlDef>& Controls() const { return m_defs; }
  // Internal: marks the window and its controls as gone.
  void DetachWindow();

 protected:
  void DefineDialog(const std::string& caption, int width, int height);
  void DefineControl(Ctl kind, int id, const std::string& text, int x, int y, int width,
                     int height, uint32_t style = 0);

 private:
  friend struct compat::ui::detail::WndImpl;
  void BuildWindow(bool child, CWnd* parent);
  CWnd* ControlWrapper(int id) const;

  UINT m_templateId;
  CWnd* m_pParentWnd;
  std::string m_caption;
  int m_width = 300, m_height = 200;
  std::vector<ControlDef> m_defs;
  std::vector<std::unique_ptr<CWnd>> m_wrappers;  // one per control definition, same order
  bool m_modal = false;
  bool m_ended = false;
  int m_result = -1;
};
using CDialogEx = CDialog;

// ---- menus ---------------------------------------------------------------------------------

class CMenu {
 public:
  CMenu();
  ~CMenu();
  BOOL CreatePopupMenu();
  BOOL AppendMenu(UINT flags, UINT_PTR id = 0, const std::string& text = "");
  BOOL DestroyMenu();
  int GetMenuItemCount() const { return static_cast<int>(m_items.size()); }
  // Shows the menu at screen point (x, y) and waits for a choice. Without
  // TPM_RETURNCMD the chosen command is posted to `owner` as a command
  // (OnCommand(id, 0)) and the result is TRUE when something was chosen;
  // with TPM_RETURNCMD the command id is returned instead. 0 when dismissed.
  BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner);

  struct Item {
    UINT flags;
    UINT_PTR id;
    std::string text;
  };
  const std::vector<Item>& Items() const { return m_items; }

 private:
  bool m_created = false;
  std::vector<Item> m_items;
};

BOOL GetCursorPos(CPoint* pt);

// ---- message boxes and file dialogs ------------------------------------------------------------

// Any thread. From a worker, the box is shown by the GUI thread and the
// worker waits for the answer. Returns IDOK, IDCANCEL, IDYES, IDNO, ...
// An empty caption shows the application name (the test log keeps it empty).
int MessageBox(CWnd* owner, const std::string& text, const std::string& caption, UINT type);
// Caption: the application name (empty in the test log).
int AfxMessageBox(const std::string& text, UINT type = MB_OK);

class CFileDialog {
 public:
  // filter: "Name (*.x)|*.x|All Files (*.*)|*.*||"
  CFileDialog(BOOL open, const char* defExt = nullptr, const char* fileName = nullptr,
              DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* filter = nullptr,
              CWnd* parent = nullptr);
  void SetTitle(const std::string& title) { m_title = title; }
  INT_PTR DoModal();  // IDOK or IDCANCEL; GUI thread

  std::string GetPathName() const;  // first chosen path
  std::string GetFileName() const;  // its name
  std::string GetFileExt() const;   // its extension without the point
  std::string GetFolderPath() const;
  POSITION GetStartPosition() const;
  std::string GetNextPathName(POSITION& pos) const;
  const std::vector<std::string>& GetPathNames() const { return m_paths; }

 private:
  bool m_open;
  std::string m_defExt, m_fileName, m_filter, m_title;
  DWORD m_flags;
  CWnd* m_parent;
  std::vector<std::string> m_paths;
};

// ---- application -----------------------------------------------------------------------------

namespace compat::ui {

// Makes the application object on the calling thread (which becomes the GUI
// thread), once; later calls do nothing. Returns false when no display can
// be opened.
bool InitGui(int& argc, char** argv);
bool GuiReady();
bool IsGuiThread();
// The toolkit's own texts (standard buttons, file dialogs) in the language
// of `locale` (e.g. "zh_CN"), from the translations the system installed
// with the toolkit; an empty locale returns to their English. GUI thread.
// False when no translation for the locale is installed.
bool UseToolkitLanguage(const std::string& locale);
// Name shown as the caption of AfxMessageBox.
void SetAppName(const std::string& name);
std::string AppName();
// Runs fn on the GUI thread, queued behind earlier queued work; any thread.
void RunOnGuiThread(std::function<void()> fn);
// Icons by number: a PNG file, or, without one, a drawn stand-in.
void RegisterIcon(UINT id, const std::string& png_path);
HICON LoadIcon(UINT id);

}  // namespace compat::ui

// Waits `ms` milliseconds on the calling thread (any thread), times the
// window timers' time scale, like the timers: the long waits that a design
// states in seconds shrink with the timers under test.
void Sleep(DWORD ms);
