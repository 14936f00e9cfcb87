// Tree; CTreeCtrl.
#include <QTreeWidget>

#include "compat/ui/controls.h"

namespace compat::ui::detail {
namespace {

class TreeKind final : public ControlFamily {
 public:
  std::unique_ptr<CWnd> NewWrapper() const override { return std::make_unique<CTreeCtrl>(); }
  // One column with a hidden header: all text and item data live in column 0.
  QWidget* Make(WndImpl* impl, const std::string&, const CRect&, QWidget* parent) const override {
    auto* t = new QTreeWidget(parent);
    t->setHeaderHidden(true);
    t->setColumnCount(1);
    // Reports each current-item change as TVN_SELCHANGED, with the item pointers as handles. Each
    // side's lParam is read from its data slot only when that item is not null.
    QObject::connect(t, &QTreeWidget::currentItemChanged, t,
                     [impl](QTreeWidgetItem* cur, QTreeWidgetItem* prev) {
                       NMTREEVIEW n;
                       n.hdr.code = TVN_SELCHANGED;
                       n.itemOld.hItem = reinterpret_cast<HTREEITEM>(prev);
                       n.itemNew.hItem = reinterpret_cast<HTREEITEM>(cur);
                       if (prev)
                         n.itemOld.lParam = static_cast<LPARAM>(prev->data(0, Qt::UserRole).toULongLong());
                       if (cur)
                         n.itemNew.lParam = static_cast<LPARAM>(cur->data(0, Qt::UserRole).toULongLong());
                       SendNotify(impl, &n.hdr);
                     });
    return t;
  }
};

}  // namespace

const ControlFamily& TreeFamily() { return FamilyObject<TreeKind>(); }

}  // namespace compat::ui::detail

using namespace compat::ui;
using detail::qs;
using detail::ss;
using detail::WndImpl;

// ---- CTreeCtrl ------------------------------------------------------------------------------

namespace {
// Handles are the item pointers themselves, with no table in between, so a handle stays usable
// only while its item exists.
QTreeWidgetItem* TI(HTREEITEM h) { return reinterpret_cast<QTreeWidgetItem*>(h); }
HTREEITEM TH(QTreeWidgetItem* i) { return reinterpret_cast<HTREEITEM>(i); }
// The TVI_ROOT, TVI_FIRST and TVI_LAST sentinels are not items; most calls below turn them away
// before any TI cast is followed.
bool Special(HTREEITEM h) { return h == TVI_ROOT || h == TVI_FIRST || h == TVI_LAST; }
}  // namespace

HTREEITEM CTreeCtrl::InsertItem(const std::string& text, HTREEITEM parent, HTREEITEM after) {
  return detail::CallOnWidget<QTreeWidget, HTREEITEM>(
      m_impl, nullptr, [text, parent, after](QTreeWidget* t, WndImpl* impl) -> HTREEITEM {
        // A null parent or TVI_ROOT puts the item at top level, under the invisible root.
        QTreeWidgetItem* p = (!parent || parent == TVI_ROOT) ? t->invisibleRootItem() : TI(parent);
        auto* item = new QTreeWidgetItem(QStringList(qs(text)));
        detail::Quiet quiet(impl);
        // TVI_FIRST goes first, and null, TVI_LAST or another sentinel appends. Otherwise the item
        // follows `after`: among A, B and C, an item placed after B lands at index 2. An `after`
        // that is not a child of p appends.
        if (after == TVI_FIRST) {
          p->insertChild(0, item);
        } else if (!after || after == TVI_LAST || Special(after)) {
          p->addChild(item);
        } else {
          int idx = p->indexOfChild(TI(after));
          p->insertChild(idx < 0 ? p->childCount() : idx + 1, item);
        }
        return TH(item);
      });
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM item) {
  if (!item || Special(item)) return FALSE;
  // Deleting the item removes it and all its children from the tree. TRUE means only that a window
  // exists; the deletion runs at once or is queued.
  return detail::DoOnWidget<QTreeWidget>(m_impl, [item](QTreeWidget*) { delete TI(item); });
}

BOOL CTreeCtrl::DeleteAllItems() {
  return detail::DoOnWidget<QTreeWidget>(m_impl, [](QTreeWidget* t) { t->clear(); });
}

BOOL CTreeCtrl::SelectItem(HTREEITEM item) {
  // There is no Quiet guard here, so the resulting currentItemChanged is reported as
  // TVN_SELCHANGED.
  return detail::DoOnWidget<QTreeWidget>(m_impl, [item](QTreeWidget* t) { t->setCurrentItem(TI(item)); });
}

HTREEITEM CTreeCtrl::GetSelectedItem() const {
  return detail::CallOnWidget<QTreeWidget, HTREEITEM>(m_impl, nullptr,
                                                      [](QTreeWidget* t) { return TH(t->currentItem()); });
}

// An item handle is only followed while its tree exists: the items go with
// the tree's widget when the dialog closes.
std::string CTreeCtrl::GetItemText(HTREEITEM item) const {
  // Null and sentinel handles give an empty string without reaching the GUI thread.
  if (!item || Special(item)) return {};
  return detail::CallOnWidget<QTreeWidget>(m_impl, std::string(),
                                           [item](QTreeWidget*) { return ss(TI(item)->text(0)); });
}

BOOL CTreeCtrl::SetItemText(HTREEITEM item, const std::string& text) {
  if (!item || Special(item)) return FALSE;
  return detail::DoOnWidget<QTreeWidget>(m_impl,
                                         [item, text](QTreeWidget*) { TI(item)->setText(0, qs(text)); });
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data) {
  if (!item || Special(item)) return FALSE;
  return detail::DoOnWidget<QTreeWidget>(m_impl, [item, data](QTreeWidget*) {
    // Stored as a qulonglong in column 0's UserRole, the same slot the selection notification
    // reads for lParam.
    TI(item)->setData(0, Qt::UserRole, QVariant::fromValue<qulonglong>(data));
  });
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const {
  if (!item || Special(item)) return 0;
  return detail::CallOnWidget<QTreeWidget, DWORD_PTR>(m_impl, 0, [item](QTreeWidget*) -> DWORD_PTR {
    // An item never given data yields 0, since an empty QVariant converts to 0.
    return static_cast<DWORD_PTR>(TI(item)->data(0, Qt::UserRole).toULongLong());
  });
}

BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code) {
  if (!item || Special(item)) return FALSE;
  return detail::DoOnWidget<QTreeWidget>(m_impl, [item, code](QTreeWidget*) {
    auto* i = TI(item);
    // Codes other than these three leave the item as it is, though the call still returns TRUE
    // when there is a window.
    if (code == TVE_EXPAND)
      i->setExpanded(true);
    else if (code == TVE_COLLAPSE)
      i->setExpanded(false);
    else if (code == TVE_TOGGLE)
      i->setExpanded(!i->isExpanded());
  });
}

HTREEITEM CTreeCtrl::GetRootItem() const {
  return detail::CallOnWidget<QTreeWidget, HTREEITEM>(m_impl, nullptr, [](QTreeWidget* t) -> HTREEITEM {
    return t->topLevelItemCount() ? TH(t->topLevelItem(0)) : nullptr;
  });
}

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM item) const {
  if (!item) return nullptr;
  // TVI_ROOT's first child is the first top-level item.
  if (item == TVI_ROOT) return GetRootItem();
  return detail::CallOnWidget<QTreeWidget, HTREEITEM>(m_impl, nullptr, [item](QTreeWidget*) -> HTREEITEM {
    return TI(item)->childCount() ? TH(TI(item)->child(0)) : nullptr;
  });
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM item) const {
  if (!item || Special(item)) return nullptr;
  return detail::CallOnWidget<QTreeWidget, HTREEITEM>(m_impl, nullptr, [item](QTreeWidget* t) -> HTREEITEM {
    QTreeWidgetItem* i = TI(item);
    // Top-level items have no parent, so they are looked up under the invisible root. The last of
    // three top-level items has idx 2, and 3 is not below 3, so null comes back.
    QTreeWidgetItem* p = i->parent() ? i->parent() : t->invisibleRootItem();
    int idx = p->indexOfChild(i);
    return idx >= 0 && idx + 1 < p->childCount() ? TH(p->child(idx + 1)) : nullptr;
  });
}

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM item) const {
  if (!item || Special(item)) return nullptr;
  // A top-level item's parent is null, so this returns a null handle for it.
  return detail::CallOnWidget<QTreeWidget, HTREEITEM>(
      m_impl, nullptr, [item](QTreeWidget*) { return TH(TI(item)->parent()); });
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const {
  if (!item || Special(item)) return FALSE;
  return detail::CallOnWidget<QTreeWidget>(
      m_impl, FALSE, [item](QTreeWidget*) -> BOOL { return TI(item)->childCount() > 0; });
}

UINT CTreeCtrl::GetCount() const {
  return detail::CallOnWidget<QTreeWidget>(m_impl, 0u, [](QTreeWidget* t) {
    UINT n = 0;
    // The iterator visits every item at every depth, collapsed or not: one top-level item with two
    // children counts 3.
    QTreeWidgetItemIterator it(t);
    while (*it) {
      ++n;
      ++it;
    }
    return n;
  });
}
