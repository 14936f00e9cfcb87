// Inside of the window layer: the control families. Not for use outside
// compat/ui.
//
// Each kind of control (Ctl) has a family: the wrapper class GetDlgItem
// hands out, the state the family keeps on our side, how its widget is
// built and how its window text reads and changes. The table in
// controls.cpp maps each Ctl to its family; the families live one file per
// kind of widget (ctl_*.cpp), next to their wrapper classes' calls.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "compat/ui/detail.h"

class QToolButton;

namespace compat::ui::detail {

class ControlFamily {
 public:
  // The wrapper class of the family's controls (CButton, CListCtrl, ...).
  virtual std::unique_ptr<CWnd> NewWrapper() const = 0;
  // The family's state for a new control definition; null when it keeps none.
  virtual std::unique_ptr<ControlState> NewState(WndImpl*) const { return nullptr; }
  // Builds the control's widget inside `parent`; its signals notify the
  // dialog through impl. `rect` is where it will stand.
  virtual QWidget* Make(WndImpl* impl, const std::string& text, const CRect& rect, QWidget* parent) const = 0;
  // Window text (GUI thread, widget alive); the base uses the widget's title.
  virtual std::string Text(WndImpl* impl, QWidget* w) const;
  virtual void SetText(WndImpl* impl, QWidget* w, const std::string& text) const;

 protected:
  ~ControlFamily() = default;
};

// The family of a kind of control.
const ControlFamily& FamilyOf(Ctl kind);

// The one object of family class K (made on first use, so that dialogs
// defined at any time of start-up find it).
template <class K>
const ControlFamily& FamilyObject() {
  static const K family;
  return family;
}

// The families (one accessor per kind, defined in the ctl_*.cpp files).
const ControlFamily& StaticFamily();
const ControlFamily& GroupBoxFamily();
const ControlFamily& PushButtonFamily();
const ControlFamily& CheckBoxFamily();
const ControlFamily& RadioButtonFamily();
const ControlFamily& EditFamily();
const ControlFamily& ComboFamily();
const ControlFamily& ListFamily();
const ControlFamily& TreeFamily();
const ControlFamily& TabFamily();
const ControlFamily& SliderFamily();
const ControlFamily& DateTimeFamily();
const ControlFamily& IPAddressFamily();
const ControlFamily& ColorButtonFamily();

// Builds the Qt widget of a control definition inside `parent`, placed at rect.
QWidget* MakeControl(WndImpl* impl, const std::string& text, const CRect& rect, QWidget* parent);
std::string ControlText(WndImpl* impl);
void SetControlText(WndImpl* impl, const std::string& text);

// Notifications to the control's dialog; none while the layer itself
// changes the control (Quiet).
void SendCommand(WndImpl* impl, UINT code);
void SendNotify(WndImpl* impl, NMHDR* hdr);

// Radio groups: a radio button marked kGroup starts a group; the radio
// buttons defined after it belong to it, whatever other controls lie
// between. The ids of the group of radio button `id`, in definition order;
// empty when `id` is no radio button of `dlg`.
std::vector<int> RadioGroup(const CDialog& dlg, int id);

// ---- report list -------------------------------------------------------------------

// The list's rows and columns, kept on our side so that any thread can read
// and change them; the widget follows on the GUI thread.
struct ListColumn {
  std::string heading;
  int fmt = LVCFMT_LEFT;
  int width = 80;     // as stated by the dialog
  int dragged = -1;   // widget pixels the operator dragged it to; -1 none
};
struct ListRow {
  std::vector<std::string> cells;
  DWORD_PTR data = 0;
  bool selected = false;
};
class ListState : public ControlState {
 public:
  std::mutex mu;  // the fields below
  std::vector<ListColumn> cols;
  std::vector<ListRow> rows;
  DWORD ex_style = 0;
  bool sync_queued = false;
};

// A column is shown at its stated width in the layout's ratio, widened to
// its widest heading or cell text seen so far, unless the operator dragged
// it: then it keeps the dragged width for the life of the window.
// Brings the list widget in line with the rows on our side (GUI thread).
// Changes are coalesced: one queued sync per batch of changes; input on the
// list, EnsureVisible and the test hooks flush a pending sync first.
void SyncList(WndImpl* impl);
// Width a report list's cell needs to show its text whole; -1 for a widget
// that is no report list.
int ListCellNeed(QWidget* list, int row, int col);
void FlushListSync(WndImpl* impl);
void RequestListSync(const std::shared_ptr<WndImpl>& impl);

// ---- colour button -----------------------------------------------------------------

// The colour button's pop-up and the colour chosen from it: an automatic
// entry, a palette, and an entry that opens the colour dialog. GUI thread.
class ColorPopup : public ControlState {
 public:
  static constexpr COLORREF kAutomatic = static_cast<COLORREF>(-1);
  static constexpr int kPaletteSize = 20;

  explicit ColorPopup(WndImpl* impl) : impl_(impl) {}

  void SetAutomatic(const std::string& label, COLORREF color, bool enabled);
  void SetOther(const std::string& label, bool enabled);
  void SetColumns(int columns) { columns_ = columns; }
  // kAutomatic, or a colour (only its colour bytes are kept).
  void SetColor(COLORREF color);

  COLORREF color() const { return color_; }
  COLORREF automatic_color() const { return auto_color_; }
  bool automatic_enabled() const { return auto_enabled_; }
  bool other_enabled() const { return other_enabled_; }

  // The pop-up's entries.
  void ChooseAutomatic();
  void ChoosePalette(int index);  // nothing outside the palette
  void ChooseOther();             // asks the colour dialog; cancel changes nothing

  // Shows the pop-up below `button` and waits until it closes.
  void Exec(QToolButton* button);
  // The button's face: a swatch of the colour, and the automatic entry's
  // label while that is chosen.
  void Paint();

 private:
  void Choose(COLORREF color);

  WndImpl* impl_;
  COLORREF color_ = kAutomatic;
  COLORREF auto_color_ = 0;
  bool auto_enabled_ = true;
  std::string auto_label_ = "Automatic";
  bool other_enabled_ = true;
  std::string other_label_ = "More Colors...";
  int columns_ = 5;
};

}  // namespace compat::ui::detail
