// The controls: the table of control families, and what every control
// shares (building, window text, notifications).
#include "compat/ui/controls.h"

#include <iterator>

namespace compat::ui::detail {
namespace {

using Family = const ControlFamily& (*)();
struct FamilyEntry {
  Ctl kind;
  Family family;
};

// Indexed by the Ctl value. The table holds accessor functions rather than objects, so each family
// is built on its first FamilyOf call.
constexpr FamilyEntry kFamilies[] = {
    {Ctl::Static, StaticFamily},
    {Ctl::GroupBox, GroupBoxFamily},
    {Ctl::PushButton, PushButtonFamily},
    {Ctl::CheckBox, CheckBoxFamily},
    {Ctl::RadioButton, RadioButtonFamily},
    {Ctl::Edit, EditFamily},
    {Ctl::Combo, ComboFamily},
    {Ctl::List, ListFamily},
    {Ctl::Tree, TreeFamily},
    {Ctl::Tab, TabFamily},
    {Ctl::Slider, SliderFamily},
    {Ctl::DateTime, DateTimeFamily},
    {Ctl::IPAddress, IPAddressFamily},
    {Ctl::ColorButton, ColorButtonFamily},
};

// Every kind has its entry, at the kind's own index.
constexpr bool EveryKindInPlace() {
  for (size_t i = 0; i < std::size(kFamilies); ++i)
    if (static_cast<size_t>(kFamilies[i].kind) != i) return false;
  // The count check makes a Ctl kind added after ColorButton without an entry fail at compile
  // time.
  return std::size(kFamilies) == static_cast<size_t>(Ctl::ColorButton) + 1;
}
static_assert(EveryKindInPlace(), "one family per Ctl, in the order of Ctl");

}  // namespace

// Indexes the table directly and relies on the static_assert for the layout.
const ControlFamily& FamilyOf(Ctl kind) { return kFamilies[static_cast<size_t>(kind)].family(); }

std::string ControlFamily::Text(WndImpl*, QWidget* w) const { return ss(w->windowTitle()); }

void ControlFamily::SetText(WndImpl*, QWidget* w, const std::string& text) const {
  w->setWindowTitle(qs(text));
}

// The family builds the widget, and the geometry is applied here so that every kind is placed the
// same way.
QWidget* MakeControl(WndImpl* impl, const std::string& text, const CRect& rect, QWidget* parent) {
  QWidget* w = FamilyOf(impl->kind).Make(impl, text, rect, parent);
  w->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
  return w;
}

std::string ControlText(WndImpl* impl) {
  QWidget* w = impl->widget.data();
  // Returns "" once the widget is gone.
  return w ? FamilyOf(impl->kind).Text(impl, w) : std::string();
}

void SetControlText(WndImpl* impl, const std::string& text) {
  if (QWidget* w = impl->widget.data()) FamilyOf(impl->kind).SetText(impl, w, text);
}

void SendCommand(WndImpl* impl, UINT code) {
  // Passes the control's id and the notification code. Nothing is sent without a dialog or while
  // the control is quiet.
  if (impl->dialog && !impl->quiet) impl->dialog->OnCommand(static_cast<UINT>(impl->id), code);
}

// Stamps the sender and id into the header before OnNotify, and the dialog's result in r is
// ignored.
void SendNotify(WndImpl* impl, NMHDR* hdr) {
  if (!impl->dialog || impl->quiet) return;
  hdr->hwndFrom = impl->owner;
  hdr->idFrom = static_cast<UINT_PTR>(impl->id);
  LRESULT r = 0;
  impl->dialog->OnNotify(hdr, &r);
}

}  // namespace compat::ui::detail
