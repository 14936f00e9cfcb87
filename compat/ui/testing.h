// Test hooks of the window layer, for headless runs
// (QT_QPA_PLATFORM=offscreen). Only test code includes this header.
//
// Typical use:
//   ui::test::Reset();                          // scripting on, logs cleared
//   ui::test::SetModalHook([](CDialog& d) {     // every modal dialog, once shown
//     if (d.GetTemplateId() == 150) {
//       ui::test::SelectCombo(d, 1149, 1);
//       ui::test::Click(d, IDOK);
//     }
//   });
//   ui::test::QueueMessageBoxAnswer(IDOK);
//   dlg.DoModal();
//
// Clicks, keys and mouse actions go through the same paths as the user's
// (PreTranslateMessage, notifications, message maps). All functions run on
// the GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "compat/ui/afx.h"

namespace compat::ui::test {

// Scripting on (message boxes, file dialogs, pop-up menus and the colour
// dialog never show; they take queued answers), every queue, log and hook
// cleared, time scale 1.
void Reset();
void SetScripting(bool on);

// Called for every modal dialog once it has initialised and is running.
void SetModalHook(std::function<void(CDialog&)> hook);
// The innermost running modal dialog, null when none.
CDialog* ActiveModal();

// Processes events until cond() holds or timeout_ms passes; true when it held.
bool PumpUntil(const std::function<bool()>& cond, int timeout_ms);
// Processes events for about `ms` milliseconds.
void Pump(int ms);

// Timers run `scale` times their stated interval (0.01: a 1000 ms timer
// fires every 10 ms).
void SetTimeScale(double scale);
double TimeScale();

// Holds timer `id` of `wnd`, so that a test decides when the step the window
// times happens (the end of a window that collects answers, say): while the
// window has the timer set, it never fires by itself and FireTimer delivers
// its ticks. The hold lasts as long as the window; a timer already running
// stops at once.
void HoldTimer(CWnd& wnd, UINT_PTR id);
// One tick of the held timer `id` of `wnd`, as its OnTimer: true when the
// window has the timer set (and the tick was delivered), false when it is
// not set, or not held.
bool FireTimer(CWnd& wnd, UINT_PTR id);

// Windows are laid out at the ratio of our dialog font to the one the
// dialogs were designed for (measured once the GUI starts). A fixed ratio
// for tests; (0, 0) returns to the measured one, as does Reset().
void SetLayoutScale(double x, double y);
double LayoutScaleX();
double LayoutScaleY();

// ---- user actions by control id (on `dlg`'s own controls) ----
// Push button, check box or radio button; nothing when disabled or hidden.
void Click(CWnd& dlg, int id);
void SelectCombo(CWnd& dlg, int id, int index);  // CBN_SELCHANGE
void TypeText(CWnd& dlg, int id, const std::string& text);  // EN_CHANGE
// Report list; row -1 clicks below the last row. Ctrl adds to the selection.
void ClickRow(CWnd& dlg, int id, int row, bool ctrl = false);
void RightClickRow(CWnd& dlg, int id, int row);
void DoubleClickRow(CWnd& dlg, int id, int row);
void ClickHeader(CWnd& dlg, int id, int column);
// Drags the right edge of a column's heading so that the column is `width`
// (stated pixels) wide.
void DragColumn(CWnd& dlg, int id, int column, int width);
void SelectTreeItem(CWnd& dlg, int id, HTREEITEM item);
void SelectTab(CWnd& dlg, int id, int index);  // TCN_SELCHANGE
// Slider: press, move to pos, release (WM_LBUTTONUP reaches PreTranslateMessage).
void DragSlider(CWnd& dlg, int id, int pos);
// Key down and up on a control (0: the dialog itself).
void PressKey(CWnd& dlg, int id, UINT vk);
void KeyDown(CWnd& dlg, int id, UINT vk);
void KeyUp(CWnd& dlg, int id, UINT vk);
void SetDateTime(CWnd& dlg, int id, const SYSTEMTIME& st);
void SetAddress(CWnd& dlg, int id, const std::string& dotted);  // as typed
// The close box of a dialog.
void CloseWindow(CWnd& dlg);
// The window-menu entry `id` (e.g. IDM_ABOUTBOX).
void SysCommand(CWnd& dlg, UINT id);
// Colour button: the automatic entry, a palette entry, or the other-colours
// entry (which opens the colour dialog, see QueueColorAnswer).
void ChooseAutomaticColor(CWnd& dlg, int id);
void ChoosePaletteColor(CWnd& dlg, int id, int index);
void ChooseOtherColor(CWnd& dlg, int id);

// ---- scripted answers ----
struct MessageBoxRecord {
  std::string text, caption;
  UINT type;
  int answer;
  bool from_gui_thread;
};
// Answers in order; without one, a scripted box answers its default button.
void QueueMessageBoxAnswer(int answer);
std::vector<MessageBoxRecord> MessageBoxes();

struct FileDialogRecord {
  bool open;
  bool multi;
  std::string title, filter, file_name;
};
// Paths chosen by the next file dialog; an empty list cancels it. Without a
// queued answer a scripted file dialog is cancelled.
void QueueFileDialogAnswer(std::vector<std::string> paths);
std::vector<FileDialogRecord> FileDialogs();

struct MenuRecord {
  std::vector<CMenu::Item> items;
  int answer;
};
// Command chosen from the next pop-up menu (0: dismissed, also the default).
void QueuePopupMenuAnswer(UINT command);
std::vector<MenuRecord> PopupMenus();

// Colour the next colour dialog returns; -1 cancels (the default).
void QueueColorAnswer(int64_t color);

// ---- read-back ----
struct ControlState {
  Ctl kind{};
  bool exists = false;
  bool enabled = false;
  bool visible = false;  // own flag
  std::string text;      // window text (edit contents, button label, ...)
  int checked = 0;
  int cur_sel = -1;                // combo, tab
  std::vector<std::string> items;  // combo entries, tab labels
  int pos = 0, range_min = 0, range_max = 0;  // slider
  uint32_t address = 0;                       // IP control
  int address_fields = 0;
  COLORREF color = 0;  // colour button
  std::vector<std::vector<std::string>> rows;  // report list cells
  std::vector<std::string> columns;            // report list headings
  std::vector<int> column_widths;              // report list, as shown, in stated pixels
  std::vector<int> selected;                   // report list
  int top_row = -1;                            // report list: the row at the top of the view
  DWORD ex_style = 0;
  bool password = false;
  int limit = 0;  // edit limit, 0 none
  CRect rect;  // stated pixels; a top-level window's corner is on the screen
};
ControlState State(CWnd& dlg, int id);

// Every text of a dialog's shown controls that its control cuts off, one
// line each naming the control and the text: labels of static texts,
// buttons and check boxes (too wide or too high for the room the control
// leaves them), and list headings and cells wider than their column.
std::vector<std::string> ClippedTexts(CWnd& dlg);

// The text the toolkit gives a standard button (IDOK, IDCANCEL, IDYES, IDNO)
// in its own dialogs, in the toolkit language in use.
std::string StandardButtonText(int id);

// Every pair of a dialog's shown controls that lie over each other, its
// child pages' controls included, one line each naming both. A group box or
// tab strip around the whole of another control is its frame, not an
// overlap.
std::vector<std::string> OverlappingControls(CWnd& dlg);

}  // namespace compat::ui::test
