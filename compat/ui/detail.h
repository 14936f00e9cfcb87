// Inside of the window layer: the Qt side. Not for use outside compat/ui.
#pragma once

#include <QIcon>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <future>
#include <map>
#include <set>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "compat/ui/afx.h"

class QTimer;
class QEvent;

namespace compat::ui::detail {

QString qs(const std::string& s);
std::string ss(const QString& s);

// State a control family keeps on our side (the report list's rows, the
// colour button's choices). Made with the control's definition, before its
// window exists, and owned by the control's WndImpl.
class ControlState {
 public:
  virtual ~ControlState() = default;
};

// The window behind a wrapper: a dialog, a child page or one control.
struct WndImpl {
  CWnd* owner = nullptr;      // wrapper that receives this window's messages
  CDialog* dialog = nullptr;  // dialog a control belongs to (null for a dialog)
  CWnd* parent = nullptr;     // a dialog's parent window
  bool is_dialog = false;
  Ctl kind = Ctl::Static;
  int id = 0;
  uint32_t style = 0;
  QPointer<QWidget> widget;
  std::atomic<bool> created{false};
  std::map<UINT_PTR, QPointer<QTimer>> timers;
  // Timers a test holds (test::HoldTimer): set, they never fire by themselves.
  std::set<UINT_PTR> held_timers;
  std::vector<std::pair<UINT, std::string>> sys_menu;
  std::unique_ptr<ControlState> state;  // the control family's own; null when it keeps none
  // Set while the layer itself changes a control, so that no notification
  // is sent for it.
  int quiet = 0;
};

// The control family's state of a window as an S; null when it has none of
// that kind (no window, a dialog, or a control of another family).
template <class S>
S* StateOf(WndImpl* impl) {
  return impl ? dynamic_cast<S*>(impl->state.get()) : nullptr;
}
template <class S>
S* StateOf(const std::shared_ptr<WndImpl>& impl) {
  return StateOf<S>(impl.get());
}

// Marks, for its lifetime, a change the layer makes to a control itself
// (WndImpl::quiet), so that no notification is sent for it.
class Quiet {
 public:
  explicit Quiet(WndImpl* impl) : impl_(impl) { ++impl_->quiet; }
  ~Quiet() { --impl_->quiet; }
  Quiet(const Quiet&) = delete;
  Quiet& operator=(const Quiet&) = delete;

 private:
  WndImpl* impl_;
};

// The GUI thread's dispatcher: runs queued functions in order.
void Post(std::function<void()> fn);

// Runs fn on the GUI thread and waits for its result (at once when already
// there). Without a GUI the failure value is returned.
template <class R>
R Call(std::function<R()> fn, R fail) {
  if (IsGuiThread()) return fn();
  if (!GuiReady()) return fail;
  auto p = std::make_shared<std::promise<R>>();
  auto fut = p->get_future();
  Post([p, fn] { p->set_value(fn()); });
  return fut.get();
}
// Runs fn on the GUI thread: at once there, else queued.
void Do(std::function<void()> fn);

// A change with a result: on the GUI thread fn's result; from another thread
// fn is queued and `queued` is returned at once.
template <class R>
R Change(std::function<R()> fn, R queued) {
  if (IsGuiThread()) return fn();
  Post([fn] { fn(); });
  return queued;
}

// The window's Qt widget as a W; null when it is gone or of another kind.
// (dynamic_cast: some of the layer's widget classes have no meta-object of
// their own.)
template <class W>
W* As(WndImpl* impl) {
  return impl ? dynamic_cast<W*>(impl->widget.data()) : nullptr;
}

// The window classes' calls on their widget. Each runs fn on the GUI thread
// with the widget as a W, and with the window's inside as well when fn takes
// a second argument. Without a window, or when its widget is gone or of
// another kind, fn does not run.
template <class W, class F>
decltype(auto) ApplyTo(const F& fn, W* w, WndImpl* impl) {
  if constexpr (std::is_invocable_v<const F&, W*, WndImpl*>)
    return fn(w, impl);
  else
    return fn(w);
}

// fn bound to the window, for the GUI thread: `fail` where fn cannot run.
template <class W, class R, class F>
std::function<R()> BindToWidget(const std::shared_ptr<WndImpl>& impl, R fail, F fn) {
  return [impl, fail, fn]() -> R {
    W* w = As<W>(impl.get());
    return w ? static_cast<R>(ApplyTo(fn, w, impl.get())) : fail;
  };
}

// Waits for fn's result; `fail` where fn cannot run.
template <class W, class R, class F>
R CallOnWidget(const std::shared_ptr<WndImpl>& impl, R fail, F fn) {
  if (!impl) return fail;
  return Call<R>(BindToWidget<W>(impl, fail, std::move(fn)), fail);
}

// A change with a result: fn's result on the GUI thread (`fail` where fn
// cannot run); from another thread fn is queued and `queued` returned.
template <class W, class R, class F>
R ChangeOnWidget(const std::shared_ptr<WndImpl>& impl, R fail, R queued, F fn) {
  if (!impl) return fail;
  return Change<R>(BindToWidget<W>(impl, fail, std::move(fn)), queued);
}

// A change without a result, queued from another thread. False without a window.
template <class W, class F>
bool DoOnWidget(const std::shared_ptr<WndImpl>& impl, F fn) {
  if (!impl) return false;
  Do([impl, fn] {
    if (W* w = As<W>(impl.get())) ApplyTo(fn, w, impl.get());
  });
  return true;
}

// Watches a widget (and its children) for keys and mouse buttons and hands
// them to PreTranslateMessage.
void Watch(QWidget* w, WndImpl* impl);

QIcon IconOf(HICON icon);

// Runs the PreTranslateMessage walk for a message aimed at `target`.
bool WalkPreTranslate(WndImpl* target, MSG* msg);

// Virtual key of a Qt key (0 for keys a dialog does not see), and back.
WPARAM VirtualKey(int key);
int QtKey(UINT vk);

// Modal dialogs currently running, innermost last.
std::vector<CDialog*>& ModalStack();
QWidget* ModalParentWidget();

// Timers run this many times their stated interval (1 but in tests).
double TimeScale();
void SetTimeScale(double scale);

// Dialog geometry and list column widths are stated in pixels of the dialog
// font the designs were made for. Windows are laid out at the ratio of our
// dialog font to that one (layout.cpp); every coordinate the layer takes or
// gives relative to a window is in the stated pixels.
struct LayoutScale {
  double x = 1.0, y = 1.0;
};
LayoutScale Layout();
// Measures our dialog font (GUI thread, once the application exists).
void MeasureLayout();
// A fixed ratio for tests; {0, 0} returns to the measured one.
void SetLayout(LayoutScale scale);
int ToWidgetX(int x);
int ToWidgetY(int y);
int FromWidgetX(int x);
int FromWidgetY(int y);
// Edges are mapped one by one, so that a rectangle maps back exactly.
CRect ToWidget(const CRect& r);
CRect FromWidget(const CRect& r);

}  // namespace compat::ui::detail
