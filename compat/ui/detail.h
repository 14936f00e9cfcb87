// Inside of the window layer: the Qt side. Not for use outside compat/ui.
#pragma once

#include <QIcon>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "compat/ui/afx.h"
#include "compat/ui/testing.h"

class QTimer;
class QEvent;

namespace compat::ui::detail {

QString qs(const std::string& s);
std::string ss(const QString& s);

// Report list rows kept on our side so that any thread can read them.
struct ListColumn {
  std::string heading;
  int fmt = LVCFMT_LEFT;
  int width = 80;
};
struct ListRow {
  std::vector<std::string> cells;
  DWORD_PTR data = 0;
  bool selected = false;
};
struct ListData {
  std::mutex mu;
  std::vector<ListColumn> cols;
  std::vector<ListRow> rows;
  DWORD ex_style = 0;
  bool sync_queued = false;
};

struct WndImpl {
  CWnd* owner = nullptr;      // wrapper that receives this window's messages
  CDialog* dialog = nullptr;  // dialog a control belongs to (null for a dialog)
  CWnd* parent = nullptr;     // a dialog's parent window
  bool is_dialog = false;
  Ctl kind = Ctl::Static;
  int id = 0;
  uint32_t style = 0;
  int radio_group = 0;
  QPointer<QWidget> widget;
  std::atomic<bool> created{false};
  std::map<UINT_PTR, QPointer<QTimer>> timers;
  std::vector<std::pair<UINT, std::string>> sys_menu;

  ListData list;
  // Colour button.
  COLORREF color = static_cast<COLORREF>(-1);
  COLORREF auto_color = 0;
  bool auto_enabled = true;
  std::string auto_label = "Automatic";
  bool other_enabled = true;
  std::string other_label = "More Colors...";
  int palette_columns = 5;
  // Set while the layer itself changes a control, so that no notification
  // is sent for it.
  int quiet = 0;
};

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
template <class W>
W* As(WndImpl* impl) {
  return impl ? qobject_cast<W*>(impl->widget.data()) : nullptr;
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

// Builds the Qt widget of a control definition inside `parent`.
QWidget* MakeControl(const std::shared_ptr<WndImpl>& impl, const std::string& text,
                     const CRect& rect, QWidget* parent);
// Watches a widget (and its children) for keys and mouse buttons and hands
// them to PreTranslateMessage.
void Watch(QWidget* w, WndImpl* impl);
// Brings the list widget in line with the rows on our side (GUI thread).
// Changes are coalesced: one queued sync per batch of changes; input on the
// list, EnsureVisible and the test hooks flush a pending sync first.
void SyncList(WndImpl* impl);
void FlushListSync(WndImpl* impl);
void RequestListSync(const std::shared_ptr<WndImpl>& impl);

std::string ControlText(WndImpl* impl);
void SetControlText(WndImpl* impl, const std::string& text);

// Colour button choices (the menu's entries).
void ColorChooseAuto(WndImpl* impl);
void ColorChoosePalette(WndImpl* impl, int index);
void ColorChooseOther(WndImpl* impl);
void PaintColorButton(WndImpl* impl);
QIcon IconOf(HICON icon);

// Runs the PreTranslateMessage walk for a message aimed at `target`.
bool WalkPreTranslate(WndImpl* target, MSG* msg);

// Virtual key of a Qt key (0 for keys a dialog does not see), and back.
WPARAM VirtualKey(int key);
int QtKey(UINT vk);

// Modal dialogs currently running, innermost last.
std::vector<CDialog*>& ModalStack();
QWidget* ModalParentWidget();

// Test hook state (scripted answers are taken on the GUI thread).
struct TestState {
  std::atomic<bool> scripting{false};
  std::function<void(CDialog&)> modal_hook;
  std::atomic<double> time_scale{1.0};
  std::mutex mu;  // the fields below
  std::vector<int> box_answers;
  std::vector<test::MessageBoxRecord> boxes;
  std::vector<std::vector<std::string>> file_answers;
  std::vector<test::FileDialogRecord> files;
  std::vector<UINT> menu_answers;
  std::vector<test::MenuRecord> menus;
  std::vector<int64_t> color_answers;
};
TestState& Test();

// Moves the first of the scripted answers in `queue` to `answer` (the test
// state's lock held); leaves `answer` alone when there is none.
template <class T, class U>
void TakeAnswer(std::vector<T>& queue, U& answer) {
  if (queue.empty()) return;
  answer = std::move(queue.front());
  queue.erase(queue.begin());
}

}  // namespace compat::ui::detail
