// Tab strip with the page area below it; CTabCtrl.
#include <QFrame>
#include <QTabBar>

#include "compat/ui/controls.h"

namespace compat::ui::detail {

// The tab strip along the top of a frame; the pages sit in the frame below.
class TabFrame : public QFrame {
 public:
  // Bar height in stated pixels. resizeEvent scales it with ToWidgetY, and AdjustRect uses it
  // unscaled, so page rectangles given in stated pixels sit just below the bar.
  static constexpr int kBarHeight = 24;  // stated pixels, like the pages below it

  explicit TabFrame(QWidget* parent) : QFrame(parent) {
    bar = new QTabBar(this);
    bar->setDrawBase(true);
    bar->setExpanding(false);
    setFrameShape(QFrame::StyledPanel);
  }
  QTabBar* bar;

 protected:
  // Lays the bar across the frame's full width at each resize, so the bar follows the frame's
  // scaled size.
  void resizeEvent(QResizeEvent* e) override {
    QFrame::resizeEvent(e);
    bar->setGeometry(0, 0, width(), ToWidgetY(kBarHeight));
  }
};

// A tab control's calls work on the tab strip inside its frame. (Only this
// file asks for a tab control's widget as a QTabBar.)
template <>
QTabBar* As<QTabBar>(WndImpl* impl) {
  // A tab control's widget is a TabFrame, so every QTabBar call in CTabCtrl reaches the frame's
  // bar. The result is null when the widget is gone or is not a TabFrame.
  auto* t = As<TabFrame>(impl);
  return t ? t->bar : nullptr;
}

namespace {

class TabKind final : public ControlFamily {
 public:
  std::unique_ptr<CWnd> NewWrapper() const override { return std::make_unique<CTabCtrl>(); }
  QWidget* Make(WndImpl* impl, const std::string&, const CRect&, QWidget* parent) const override {
    auto* t = new TabFrame(parent);
    // Each change of current tab becomes a TCN_SELCHANGE to the owner. The Quiet guards in the
    // CTabCtrl calls below mark the layer's own changes so that they send none.
    QObject::connect(t->bar, &QTabBar::currentChanged, t, [impl](int) {
      NMHDR n;
      n.code = TCN_SELCHANGE;
      SendNotify(impl, &n);
    });
    return t;
  }
};

}  // namespace

const ControlFamily& TabFamily() { return FamilyObject<TabKind>(); }

}  // namespace compat::ui::detail

using namespace compat::ui;
using detail::qs;
using detail::ss;
using detail::WndImpl;

// ---- CTabCtrl -----------------------------------------------------------------------------------

int CTabCtrl::InsertItem(int index, const std::string& text) {
  return detail::ChangeOnWidget<QTabBar>(m_impl, -1, index < 0 ? 0 : index,
                                         [index, text](QTabBar* b, WndImpl* impl) {
                                           // Inserting into an empty bar makes the new tab current
                                           // and fires currentChanged, which Quiet keeps from
                                           // being reported. An index past the end appends: with 3
                                           // tabs, InsertItem(7, ...) returns 3.
                                           detail::Quiet quiet(impl);
                                           int at = b->insertTab(index < 0 ? b->count() : index, qs(text));
                                           return at;
                                         });
}

BOOL CTabCtrl::DeleteItem(int index) {
  return detail::ChangeOnWidget<QTabBar>(m_impl, FALSE, TRUE, [index](QTabBar* b, WndImpl* impl) -> BOOL {
    if (index < 0 || index >= b->count()) return FALSE;
    detail::Quiet quiet(impl);
    b->removeTab(index);
    return TRUE;
  });
}

BOOL CTabCtrl::DeleteAllItems() {
  return detail::DoOnWidget<QTabBar>(m_impl, [](QTabBar* b, WndImpl* impl) {
    detail::Quiet quiet(impl);
    while (b->count()) b->removeTab(0);
  });
}

int CTabCtrl::GetItemCount() const {
  return detail::CallOnWidget<QTabBar>(m_impl, 0, [](QTabBar* b) { return b->count(); });
}

int CTabCtrl::GetCurSel() const {
  return detail::CallOnWidget<QTabBar>(m_impl, -1, [](QTabBar* b) { return b->currentIndex(); });
}

int CTabCtrl::SetCurSel(int index) {
  // Returns the previous selection. It returns -1 for an out-of-range index (and nothing changes),
  // when there is no window, or when the change is queued from another thread.
  return detail::ChangeOnWidget<QTabBar>(m_impl, -1, -1, [index](QTabBar* b, WndImpl* impl) -> int {
    int old = b->currentIndex();
    if (index < 0 || index >= b->count()) return -1;
    detail::Quiet quiet(impl);
    b->setCurrentIndex(index);
    return old;
  });
}

std::string CTabCtrl::GetItemText(int index) const {
  return detail::CallOnWidget<QTabBar>(m_impl, std::string(), [index](QTabBar* b) {
    return index >= 0 && index < b->count() ? ss(b->tabText(index)) : std::string();
  });
}

// Pure arithmetic in stated pixels, with no widget involved: insets of 2 on the left, right and
// bottom and 26 on the top. Shrinking {0,0,200,150} gives {2,26,198,148}, and growing undoes it
// exactly.
void CTabCtrl::AdjustRect(BOOL larger, CRect* r) const {
  if (!r) return;
  const int top = detail::TabFrame::kBarHeight + 2;
  if (larger) {
    r->left -= 2;
    r->right += 2;
    r->bottom += 2;
    r->top -= top;
  } else {
    r->left += 2;
    r->right -= 2;
    r->bottom -= 2;
    r->top += top;
  }
}
