// Drop-down list; CComboBox.
#include <QComboBox>

#include "compat/ui/controls.h"

namespace compat::ui::detail {
namespace {

class ComboKind final : public ControlFamily {
 public:
  std::unique_ptr<CWnd> NewWrapper() const override { return std::make_unique<CComboBox>(); }
  QWidget* Make(WndImpl* impl, const std::string&, const CRect&, QWidget* parent) const override {
    auto* c = new QComboBox(parent);
    c->setEditable(false);
    // activated is emitted only for a choice the user makes, not for setCurrentIndex, so the
    // programmatic changes in this file send no CBN_SELCHANGE.
    QObject::connect(c, &QComboBox::activated, c, [impl](int) { SendCommand(impl, CBN_SELCHANGE); });
    return c;
  }
  // The selected entry's text; "" without a selection.
  std::string Text(WndImpl*, QWidget* w) const override {
    auto* c = static_cast<QComboBox*>(w);
    return c->currentIndex() < 0 ? std::string() : ss(c->currentText());
  }
  // Selects the entry with that text (none when there is no such entry).
  void SetText(WndImpl* impl, QWidget* w, const std::string& text) const override {
    auto* c = static_cast<QComboBox*>(w);
    int i = c->findText(qs(text));
    // findText gives -1 for text that is not in the list, and setting -1 clears the selection.
    // Quiet is held across the change, as in the other programmatic changes in this file.
    Quiet quiet(impl);
    c->setCurrentIndex(i);
  }
};

}  // namespace

const ControlFamily& ComboFamily() { return FamilyObject<ComboKind>(); }

}  // namespace compat::ui::detail

using namespace compat::ui;
using detail::qs;
using detail::ss;
using detail::WndImpl;

// ---- CComboBox --------------------------------------------------------------------------

int CComboBox::AddString(const std::string& text) { return InsertString(-1, text); }

int CComboBox::InsertString(int index, const std::string& text) {
  // A negative index appends. An index equal to the count also appends, but one past it fails:
  // with 3 entries, index 3 inserts at 3 while index 4 returns CB_ERR.
  return detail::ChangeOnWidget<QComboBox>(m_impl, CB_ERR, index < 0 ? 0 : index,
                                           [index, text](QComboBox* c, WndImpl* impl) -> int {
                                             int at = index < 0 ? c->count() : index;
                                             if (at > c->count()) return CB_ERR;
                                             // The selection is read before the insert, because
                                             // QComboBox selects an entry inserted into an empty
                                             // list.
                                             int cur = c->currentIndex();
                                             detail::Quiet quiet(impl);
                                             c->insertItem(at, qs(text));
                                             // A first entry does not become the selection by itself.
                                             if (cur < 0) c->setCurrentIndex(-1);
                                             return at;
                                           });
}

int CComboBox::DeleteString(int index) {
  return detail::ChangeOnWidget<QComboBox>(m_impl, CB_ERR, 0, [index](QComboBox* c, WndImpl* impl) -> int {
    // Returns the number of entries left, so deleting from 3 entries gives 2; an index out of
    // range gives CB_ERR and removes nothing.
    if (index < 0 || index >= c->count()) return CB_ERR;
    detail::Quiet quiet(impl);
    c->removeItem(index);
    return c->count();
  });
}

void CComboBox::ResetContent() {
  detail::DoOnWidget<QComboBox>(m_impl, [](QComboBox* c, WndImpl* impl) {
    detail::Quiet quiet(impl);
    c->clear();
  });
}

int CComboBox::GetCount() const {
  return detail::CallOnWidget<QComboBox>(m_impl, 0, [](QComboBox* c) { return c->count(); });
}

// An index out of range, -1 included, clears the selection and returns CB_ERR; a valid index is
// selected and returned.
int CComboBox::SetCurSel(int index) {
  return detail::ChangeOnWidget<QComboBox>(m_impl, CB_ERR, index < 0 ? CB_ERR : index,
                                           [index](QComboBox* c, WndImpl* impl) -> int {
                                             bool ok = index >= 0 && index < c->count();
                                             detail::Quiet quiet(impl);
                                             c->setCurrentIndex(ok ? index : -1);
                                             return ok ? index : CB_ERR;
                                           });
}

int CComboBox::GetCurSel() const {
  return detail::CallOnWidget<QComboBox>(m_impl, CB_ERR, [](QComboBox* c) { return c->currentIndex(); });
}

int CComboBox::GetLBText(int index, std::string& out) const {
  using Result = std::pair<int, std::string>;
  // The length is the byte size of the std::string that ss gives, not the count of Qt characters.
  // On a bad index out is emptied and CB_ERR is returned.
  auto r = detail::CallOnWidget<QComboBox>(m_impl, Result{CB_ERR, {}}, [index](QComboBox* c) -> Result {
    if (index < 0 || index >= c->count()) return {CB_ERR, {}};
    std::string s = ss(c->itemText(index));
    return {static_cast<int>(s.size()), s};
  });
  out = r.second;
  return r.first;
}

std::string CComboBox::GetLBText(int index) const {
  std::string s;
  GetLBText(index, s);
  return s;
}

int CComboBox::SetItemData(int index, DWORD_PTR data) {
  return detail::ChangeOnWidget<QComboBox>(m_impl, CB_ERR, 0, [index, data](QComboBox* c) -> int {
    if (index < 0 || index >= c->count()) return CB_ERR;
    // The value is stored as qulonglong in the item's default data role and read back with
    // toULongLong in GetItemData.
    c->setItemData(index, QVariant::fromValue<qulonglong>(data));
    return 0;
  });
}

DWORD_PTR CComboBox::GetItemData(int index) const {
  return detail::CallOnWidget<QComboBox, DWORD_PTR>(m_impl, 0, [index](QComboBox* c) -> DWORD_PTR {
    // An index out of range reads as 0, the same as an entry that was never given data, because an
    // empty QVariant converts to 0.
    if (index < 0 || index >= c->count()) return 0;
    return static_cast<DWORD_PTR>(c->itemData(index).toULongLong());
  });
}

int CComboBox::FindStringExact(int start, const std::string& text) const {
  return detail::CallOnWidget<QComboBox>(m_impl, CB_ERR, [start, text](QComboBox* c) -> int {
    int n = c->count();
    QString q = qs(text);
    // The search starts just after start, wraps around and ends on start itself, comparing whole
    // texts without regard to case. With 4 entries, start 2 tries 3, 0, 1, 2, and start -1 tries
    // 0, 1, 2, 3. With no entries the loop is skipped and CB_ERR is returned.
    for (int k = 1; k <= n; ++k) {
      int i = (start + k) % n;
      // C++ % keeps the sign of the left side, so a start below -1 gives a negative i: start -3
      // with k 1 gives -2, which becomes 2.
      if (i < 0) i += n;
      if (c->itemText(i).compare(q, Qt::CaseInsensitive) == 0) return i;
    }
    return CB_ERR;
  });
}
