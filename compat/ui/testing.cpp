// Test hooks: user actions by control id, scripted answers, read-back.
// Everything the tests drive the layer with is here; the production code
// only sees the prompts seam (prompts.h) and the timer scale.
#include "compat/ui/testing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>
#include <QTabBar>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <chrono>
#include <iterator>

#include "compat/ui/controls.h"
#include "compat/ui/detail.h"
#include "compat/ui/prompts.h"

namespace compat::ui::test {

using detail::qs;
using detail::ss;

namespace {

// Moves the first of the scripted answers in `queue` to `answer`; leaves
// `answer` alone when there is none.
template <class T, class U>
void TakeAnswer(std::vector<T>& queue, U& answer) {
  // With no answer queued, `answer` keeps whatever default the caller put there.
  if (queue.empty()) return;
  answer = std::move(queue.front());
  // Answers are taken first in, first out, so they are used in the order they were queued.
  queue.erase(queue.begin());
}

// The scripted user: answers from the queues while scripting is on (the
// screen's otherwise), and a log of what was asked. Message boxes may be
// asked for from any thread but are answered on the GUI thread.
class Scripted final : public detail::Prompts {
 public:
  // Atomic because it is read outside `mu`, and message boxes may be asked for from another
  // thread.
  std::atomic<bool> scripting{false};
  // Not guarded by `mu`; it is set and called on the GUI thread.
  std::function<void(CDialog&)> modal_hook;
  std::mutex mu;  // the fields below
  std::vector<int> box_answers;
  std::vector<MessageBoxRecord> boxes;
  std::vector<std::vector<std::string>> file_answers;
  std::vector<FileDialogRecord> files;
  std::vector<UINT> menu_answers;
  std::vector<MenuRecord> menus;
  std::vector<int64_t> color_answers;

  int AnswerBox(const Box& box) override {
    // The default button is the answer when scripting is on and no answer is queued.
    int answer = box.buttons[box.def];
    if (scripting) {
      std::lock_guard<std::mutex> lk(mu);
      TakeAnswer(box_answers, answer);
    } else {
      // The lock is not held here, because the on-screen box blocks until the user answers.
      answer = detail::OnScreen().AnswerBox(box);
    }
    // A new lock is needed because the first one ended with its block. Every box is logged,
    // whether scripted or shown on screen.
    std::lock_guard<std::mutex> lk(mu);
    boxes.push_back(MessageBoxRecord{box.text, box.caption, box.type, answer, box.from_gui_thread});
    return answer;
  }

  std::vector<std::string> ChooseFiles(const Files& f) override {
    {
      std::lock_guard<std::mutex> lk(mu);
      // The request is logged before it is answered, so on-screen dialogs appear in the log too.
      // The inner block releases `mu` before the on-screen dialog blocks.
      files.push_back(FileDialogRecord{f.open, f.multi, f.title, f.filter, f.file_name});
    }
    if (!scripting) return detail::OnScreen().ChooseFiles(f);
    std::vector<std::string> paths;
    std::lock_guard<std::mutex> lk(mu);
    // An empty queue leaves `paths` empty, which reads as a cancelled dialog.
    TakeAnswer(file_answers, paths);
    // A single-file dialog returns only the first queued path: {"a", "b"} gives {"a"}.
    if (!f.multi && paths.size() > 1) paths.resize(1);
    return paths;
  }

  UINT_PTR ChooseFromMenu(const std::vector<CMenu::Item>& items, CPoint at, QWidget* parent) override {
    UINT_PTR chosen = 0;
    if (scripting) {
      std::lock_guard<std::mutex> lk(mu);
      // The queued command is used up even when it is then rejected. For example, if 42 is queued
      // and entry 42 is greyed, the menu returns 0.
      TakeAnswer(menu_answers, chosen);
      // Only an enabled entry of this menu can be chosen.
      bool found = false;
      for (auto& it : items)
        if (chosen && it.id == chosen && !(it.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED))) found = true;
      // An id that is absent, a separator, greyed or disabled counts as a dismissed menu.
      if (!found) chosen = 0;
    } else {
      chosen = detail::OnScreen().ChooseFromMenu(items, at, parent);
    }
    std::lock_guard<std::mutex> lk(mu);
    // The log stores the chosen command as an int.
    menus.push_back(MenuRecord{items, static_cast<int>(chosen)});
    return chosen;
  }

  int64_t ChooseColor(COLORREF start, QWidget* parent) override {
    // Colours chosen on screen are not logged.
    if (!scripting) return detail::OnScreen().ChooseColor(start, parent);
    int64_t answer = -1;
    std::lock_guard<std::mutex> lk(mu);
    // An empty queue gives -1, the cancelled answer.
    TakeAnswer(color_answers, answer);
    return answer;
  }

  void ModalRunning(CDialog& dlg) override {
    if (!modal_hook) return;
    // Calling a copy lets the hook replace `modal_hook` while it runs without destroying the
    // function being called.
    auto hook = modal_hook;  // the hook may set another
    hook(dlg);
  }
};

// The scripted user, put in place by the first test hook that needs it.
Scripted& User() {
  // The static initialiser runs once; it installs the scripted user as the prompts. The object is
  // never deleted, so it outlives every later call through Ask().
  static Scripted* user = [] {
    auto* u = new Scripted;
    detail::SetPrompts(u);
    return u;
  }();
  return *user;
}

ulong NextStamp() {
  // Each synthetic event gets a strictly later timestamp, starting at 1001. The counter is not
  // atomic, so it is meant for the GUI thread only.
  static ulong stamp = 1000;
  return ++stamp;
}

detail::WndImpl* Item(CWnd& dlg, int id) {
  // Id 0 stands for the window itself. Other ids are looked up among a dialog's items, so any
  // other window yields null.
  if (id == 0) return dlg.impl().get();
  auto* d = dynamic_cast<CDialog*>(&dlg);
  if (!d) return nullptr;
  CWnd* w = d->GetDlgItem(id);
  return w ? w->impl().get() : nullptr;
}

QWidget* Widget(CWnd& dlg, int id) {
  detail::WndImpl* impl = Item(dlg, id);
  return impl ? impl->widget.data() : nullptr;
}

void Mouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button,
           Qt::KeyboardModifiers mods = Qt::NoModifier) {
  // Press and double-click events carry the button as held; a release carries none, as after a
  // real release.
  Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent ev(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, held, mods);
  ev.setTimestamp(NextStamp());
  // sendEvent delivers the event at once, so its effects can be seen when this returns.
  QApplication::sendEvent(target, &ev);
}

void Key(QWidget* target, QEvent::Type type, UINT vk) {
  QKeyEvent ev(type, detail::QtKey(vk), Qt::NoModifier);
  ev.setTimestamp(NextStamp());
  QApplication::sendEvent(target, &ev);
}

QWidget* KeyTarget(CWnd& dlg, int id) {
  QWidget* w = Widget(dlg, id);
  if (!w) return nullptr;
  // A widget with a focus proxy takes its keys through that proxy.
  if (QWidget* p = w->focusProxy()) return p;
  if (auto* d = qobject_cast<QDateTimeEdit*>(w)) return d;
  detail::WndImpl* impl = Item(dlg, id);
  // An IP address control is made of line edits; keys go to its first field.
  if (impl && impl->kind == Ctl::IPAddress) {
    auto edits = w->findChildren<QLineEdit*>();
    if (!edits.isEmpty()) return edits.front();
  }
  return w;
}

QTableWidget* Table(CWnd& dlg, int id) {
  if (detail::WndImpl* impl = Item(dlg, id))
    if (impl->kind == Ctl::List) detail::FlushListSync(impl);
  return qobject_cast<QTableWidget*>(Widget(dlg, id));
}

QPoint RowPoint(QTableWidget* t, int row) {
  // A row out of range, or a table with no columns, gives a point in empty space. That point is 8
  // pixels below the last row's bottom, or at y 8 when the table is empty. For example, a last row
  // ending at 59 gives (4, 67).
  if (row < 0 || row >= t->rowCount() || t->columnCount() == 0) {
    int y = t->rowCount() ? t->visualRect(t->model()->index(t->rowCount() - 1, 0)).bottom() + 8 : 8;
    return QPoint(4, y);
  }
  // The centre of the row's first cell, in viewport coordinates, which is where Mouse sends the
  // clicks.
  return t->visualRect(t->model()->index(row, 0)).center();
}

}  // namespace

// Scripting comes on, the hook is cleared, the time scale goes back to 1 and the logs and queues
// are emptied. The first call also installs the scripted user.
void Reset() {
  auto& u = User();
  u.scripting = true;
  u.modal_hook = nullptr;
  detail::SetTimeScale(1.0);
  // Zero scales clear the fixed ratio, so Layout() goes back to the measured one.
  detail::SetLayout(detail::LayoutScale{0, 0});
  std::lock_guard<std::mutex> lk(u.mu);
  u.box_answers.clear();
  u.boxes.clear();
  u.file_answers.clear();
  u.files.clear();
  u.menu_answers.clear();
  u.menus.clear();
  u.color_answers.clear();
}

void SetScripting(bool on) { User().scripting = on; }

void SetModalHook(std::function<void(CDialog&)> hook) { User().modal_hook = std::move(hook); }

CDialog* ActiveModal() {
  auto& s = detail::ModalStack();
  // The last entry of the modal stack is the innermost running modal dialog.
  return s.empty() ? nullptr : s.back();
}

bool PumpUntil(const std::function<bool()>& cond, int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    QCoreApplication::sendPostedEvents();
    // Each round delivers posted events and then processes events for up to 5 ms. `cond` is
    // checked after each round, so even a timeout of 0 runs one round.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (cond()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // The loop sleeps 1 ms so that it does not spin while waiting.
    QThread::msleep(1);
  }
}

void Pump(int ms) {
  // The condition is never true, so this pumps for the full `ms`.
  PumpUntil([] { return false; }, ms);
}

// A scale of zero or less resets to 1.
void SetTimeScale(double scale) { detail::SetTimeScale(scale > 0 ? scale : 1.0); }
double TimeScale() { return detail::TimeScale(); }

void HoldTimer(CWnd& wnd, UINT_PTR id) {
  const auto& impl = wnd.impl();
  if (!impl) return;
  // The id is marked held even when no timer with it exists yet. A running timer is stopped, so it
  // fires only through FireTimer.
  impl->held_timers.insert(id);
  auto it = impl->timers.find(id);
  if (it != impl->timers.end() && it->second) it->second->stop();
}

bool FireTimer(CWnd& wnd, UINT_PTR id) {
  const auto impl = wnd.impl();
  // Only held timers can be fired by hand.
  if (!impl || impl->held_timers.count(id) == 0) return false;
  auto it = impl->timers.find(id);
  // The timer must still be set and the window must have an owner. OnTimer is then called directly
  // and synchronously.
  if (it == impl->timers.end() || !it->second || impl->owner == nullptr) return false;
  impl->owner->OnTimer(id);
  return true;
}

// Both values must be above 0 to fix the ratio; otherwise the measured ratio applies again.
void SetLayoutScale(double x, double y) { detail::SetLayout(detail::LayoutScale{x, y}); }
double LayoutScaleX() { return detail::Layout().x; }
double LayoutScaleY() { return detail::Layout().y; }

void Click(CWnd& dlg, int id) {
  auto* b = qobject_cast<QAbstractButton*>(Widget(dlg, id));
  // A hidden or disabled button is not clicked, as a user could not click it. click() emits the
  // same signals a real click does.
  if (!b || b->isHidden() || !b->isEnabled()) return;
  b->click();
}

void SelectCombo(CWnd& dlg, int id, int index) {
  auto* c = qobject_cast<QComboBox*>(Widget(dlg, id));
  // An index out of range, or a disabled combo box, is ignored.
  if (!c || !c->isEnabled() || index < 0 || index >= c->count()) return;
  detail::WndImpl* impl = Item(dlg, id);
  {
    // The index is set inside a Quiet scope for the control. `activated` is then emitted by hand,
    // since Qt emits it only for a user's choice.
    detail::Quiet quiet(impl);
    c->setCurrentIndex(index);
  }
  emit c->activated(index);
}

void TypeText(CWnd& dlg, int id, const std::string& text) {
  auto* e = qobject_cast<QLineEdit*>(Widget(dlg, id));
  if (!e || !e->isEnabled() || e->isReadOnly()) return;
  QString q = qs(text);
  // Text longer than the edit's limit is cut as typing would stop there: limit 5 and "abcdefg"
  // give "abcde".
  if (e->maxLength() < q.size()) q.truncate(e->maxLength());
  // The whole content is replaced, not appended to.
  e->setText(q);
}

void ClickRow(CWnd& dlg, int id, int row, bool ctrl) {
  QTableWidget* t = Table(dlg, id);
  if (!t || !t->isEnabled()) return;
  QPoint p = RowPoint(t, row);
  Qt::KeyboardModifiers m = ctrl ? Qt::ControlModifier : Qt::NoModifier;
  // The press and release go to the viewport, where a table view takes its mouse input. Ctrl is
  // carried on both events.
  Mouse(t->viewport(), QEvent::MouseButtonPress, p, Qt::LeftButton, m);
  Mouse(t->viewport(), QEvent::MouseButtonRelease, p, Qt::LeftButton, m);
}

void RightClickRow(CWnd& dlg, int id, int row) {
  QTableWidget* t = Table(dlg, id);
  if (!t || !t->isEnabled()) return;
  QPoint p = RowPoint(t, row);
  Mouse(t->viewport(), QEvent::MouseButtonPress, p, Qt::RightButton);
  Mouse(t->viewport(), QEvent::MouseButtonRelease, p, Qt::RightButton);
}

void DoubleClickRow(CWnd& dlg, int id, int row) {
  QTableWidget* t = Table(dlg, id);
  if (!t || !t->isEnabled()) return;
  QPoint p = RowPoint(t, row);
  // Press, release, double-click and release is the order of events a real double click delivers.
  Mouse(t->viewport(), QEvent::MouseButtonPress, p, Qt::LeftButton);
  Mouse(t->viewport(), QEvent::MouseButtonRelease, p, Qt::LeftButton);
  Mouse(t->viewport(), QEvent::MouseButtonDblClick, p, Qt::LeftButton);
  Mouse(t->viewport(), QEvent::MouseButtonRelease, p, Qt::LeftButton);
}

void ClickHeader(CWnd& dlg, int id, int column) {
  QTableWidget* t = Table(dlg, id);
  if (!t || !t->isEnabled() || column < 0 || column >= t->columnCount()) return;
  // A header whose sections are not clickable ignores the click. Otherwise the click signal is
  // emitted directly, not through mouse events.
  if (!t->horizontalHeader()->sectionsClickable()) return;
  emit t->horizontalHeader()->sectionClicked(column);
}

// `width` is in design units and is scaled for the widget: 100 at a ratio of 1.25 gives a section
// 125 pixels wide.
void DragColumn(CWnd& dlg, int id, int column, int width) {
  QTableWidget* t = Table(dlg, id);
  if (!t || !t->isEnabled() || column < 0 || column >= t->columnCount()) return;
  // What the header does while the edge is dragged.
  t->horizontalHeader()->resizeSection(column, detail::ToWidgetX(width));
}

void SelectTreeItem(CWnd& dlg, int id, HTREEITEM item) {
  auto* t = qobject_cast<QTreeWidget*>(Widget(dlg, id));
  if (!t || !t->isEnabled() || !item) return;
  // The HTREEITEM is used as the QTreeWidgetItem pointer itself; it must belong to this tree.
  t->setCurrentItem(reinterpret_cast<QTreeWidgetItem*>(item));
}

void SelectTab(CWnd& dlg, int id, int index) {
  QWidget* w = Widget(dlg, id);
  // The tab strip's QTabBar is found among its children.
  auto* bar = w ? w->findChild<QTabBar*>() : nullptr;
  if (!bar || !w->isEnabled() || index < 0 || index >= bar->count()) return;
  bar->setCurrentIndex(index);
}

void DragSlider(CWnd& dlg, int id, int pos) {
  auto* s = qobject_cast<QSlider*>(Widget(dlg, id));
  if (!s || !s->isEnabled()) return;
  s->setValue(pos);
  // After the value is set, a left-button release at the slider's centre follows, as at the end of
  // a drag.
  Mouse(s, QEvent::MouseButtonRelease, s->rect().center(), Qt::LeftButton);
}

void KeyDown(CWnd& dlg, int id, UINT vk) {
  if (QWidget* w = KeyTarget(dlg, id)) Key(w, QEvent::KeyPress, vk);
}

void KeyUp(CWnd& dlg, int id, UINT vk) {
  if (QWidget* w = KeyTarget(dlg, id)) Key(w, QEvent::KeyRelease, vk);
}

void PressKey(CWnd& dlg, int id, UINT vk) {
  // PressKey sends a key press followed by its release to the same target.
  KeyDown(dlg, id, vk);
  KeyUp(dlg, id, vk);
}

void SetDateTime(CWnd& dlg, int id, const SYSTEMTIME& st) {
  auto* d = qobject_cast<QDateTimeEdit*>(Widget(dlg, id));
  if (!d || !d->isEnabled()) return;
  // Only the date and the time to the second are used; milliseconds and the weekday are not.
  d->setDateTime(QDateTime(QDate(st.wYear, st.wMonth, st.wDay), QTime(st.wHour, st.wMinute, st.wSecond)));
}

void SetAddress(CWnd& dlg, int id, const std::string& dotted) {
  detail::WndImpl* impl = Item(dlg, id);
  if (!impl || !impl->widget || !impl->widget->isEnabled()) return;
  // The address is given as dotted text and set as the control's text.
  detail::SetControlText(impl, dotted);
}

void CloseWindow(CWnd& dlg) {
  // close() goes through the widget's close event, as the title bar's close button does.
  if (QWidget* w = dlg.impl() ? dlg.impl()->widget.data() : nullptr) w->close();
}

void SysCommand(CWnd& dlg, UINT id) {
  // Only a command listed in the window's system menu is delivered, with 0 as the second argument.
  for (auto& [mid, text] : dlg.impl()->sys_menu)
    if (mid == id) {
      dlg.OnSysCommand(id, 0);
      return;
    }
}

namespace {
// StateOf returns null when the control is not a colour popup, and then the choices below do
// nothing.
detail::ColorPopup* Popup(CWnd& dlg, int id) { return detail::StateOf<detail::ColorPopup>(Item(dlg, id)); }
}  // namespace

void ChooseAutomaticColor(CWnd& dlg, int id) {
  // The automatic colour can be chosen only while it is enabled.
  if (auto* p = Popup(dlg, id))
    if (p->automatic_enabled()) p->ChooseAutomatic();
}

void ChoosePaletteColor(CWnd& dlg, int id, int index) {
  // The palette index is passed on unchecked here.
  if (auto* p = Popup(dlg, id)) p->ChoosePalette(index);
}

void ChooseOtherColor(CWnd& dlg, int id) {
  if (auto* p = Popup(dlg, id))
    if (p->other_enabled()) p->ChooseOther();
}

void QueueMessageBoxAnswer(int answer) {
  // Each queued answer is used by the next message box asked while scripting.
  std::lock_guard<std::mutex> lk(User().mu);
  User().box_answers.push_back(answer);
}

std::vector<MessageBoxRecord> MessageBoxes() {
  std::lock_guard<std::mutex> lk(User().mu);
  // A copy of the log is taken under the lock, so it can be read while boxes go on being logged.
  return User().boxes;
}

void QueueFileDialogAnswer(std::vector<std::string> paths) {
  std::lock_guard<std::mutex> lk(User().mu);
  User().file_answers.push_back(std::move(paths));
}

std::vector<FileDialogRecord> FileDialogs() {
  std::lock_guard<std::mutex> lk(User().mu);
  return User().files;
}

void QueuePopupMenuAnswer(UINT command) {
  std::lock_guard<std::mutex> lk(User().mu);
  User().menu_answers.push_back(command);
}

std::vector<MenuRecord> PopupMenus() {
  std::lock_guard<std::mutex> lk(User().mu);
  return User().menus;
}

void QueueColorAnswer(int64_t color) {
  std::lock_guard<std::mutex> lk(User().mu);
  User().color_answers.push_back(color);
}

namespace {

// The values of the widget classes that several kinds share.
void ReadWidget(QWidget* w, ControlState& s) {
  // Each cast is tried on its own, so a widget of several matching classes fills every matching
  // field. `checked` is 0 or 1.
  if (auto* b = qobject_cast<QAbstractButton*>(w)) s.checked = b->isChecked() ? 1 : 0;
  if (auto* c = qobject_cast<QComboBox*>(w)) {
    s.cur_sel = c->currentIndex();
    for (int i = 0; i < c->count(); ++i) s.items.push_back(ss(c->itemText(i)));
  }
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    s.password = e->echoMode() == QLineEdit::Password;
    // 32767 is QLineEdit's default maximum length, and it is reported as 0, meaning no limit.
    s.limit = e->maxLength() == 32767 ? 0 : e->maxLength();
  }
  if (auto* sl = qobject_cast<QSlider*>(w)) {
    s.pos = sl->value();
    s.range_min = sl->minimum();
    s.range_max = sl->maximum();
  }
}

void ReadList(detail::ListState& list, ControlState& s) {
  // The list's mutex guards its columns and rows while they are copied.
  std::lock_guard<std::mutex> lk(list.mu);
  for (auto& c : list.cols) s.columns.push_back(c.heading);
  for (size_t r = 0; r < list.rows.size(); ++r) {
    s.rows.push_back(list.rows[r].cells);
    // Selected rows are listed by index in ascending order.
    if (list.rows[r].selected) s.selected.push_back(static_cast<int>(r));
  }
  s.ex_style = list.ex_style;
}

// What only one kind of control has.
void ReadKind(detail::WndImpl* impl, QWidget* w, ControlState& s) {
  if (impl->kind == Ctl::Tab) {
    if (auto* bar = w->findChild<QTabBar*>()) {
      s.cur_sel = bar->currentIndex();
      for (int i = 0; i < bar->count(); ++i) s.items.push_back(ss(bar->tabText(i)));
    }
  }
  if (impl->kind == Ctl::IPAddress) {
    if (auto* ip = dynamic_cast<CIPAddressCtrl*>(impl->owner)) {
      DWORD a = 0;
      // `address_fields` is what GetAddress returns; `address` holds the packed address it fills.
      s.address_fields = ip->GetAddress(a);
      s.address = a;
    }
  }
  if (auto* popup = detail::StateOf<detail::ColorPopup>(impl)) s.color = popup->color();
  if (auto* list = detail::StateOf<detail::ListState>(impl)) ReadList(*list, s);
  if (auto* t = qobject_cast<QTableWidget*>(w)) {
    // The row at the top of the view; -1 when the table is empty.
    s.top_row = t->rowAt(0);
    // Widths are reported in design units: 125 pixels at a ratio of 1.25 gives 100.
    for (int c = 0; c < t->columnCount(); ++c) s.column_widths.push_back(detail::FromWidgetX(t->columnWidth(c)));
  }
}

}  // namespace

ControlState State(CWnd& dlg, int id) {
  ControlState s;
  detail::WndImpl* impl = Item(dlg, id);
  // A missing control or widget returns the state without `exists` set.
  if (!impl || !impl->widget) return s;
  if (impl->kind == Ctl::List) detail::FlushListSync(impl);
  QWidget* w = impl->widget.data();
  s.exists = true;
  s.kind = impl->kind;
  s.enabled = w->isEnabled();
  s.visible = !w->isHidden();
  QRect g = w->geometry();
  // A top-level window keeps its position in screen pixels and has only its size converted. A
  // child has its whole rectangle converted; QRect's right and bottom are inclusive, hence the +1.
  // For example, x 10 and width 120 at a ratio of 1.25 give left 8 and right 104.
  if (w->isWindow())
    s.rect = CRect{g.left(), g.top(), g.left() + detail::FromWidgetX(g.width()),
                   g.top() + detail::FromWidgetY(g.height())};
  else
    s.rect = detail::FromWidget(CRect{g.left(), g.top(), g.right() + 1, g.bottom() + 1});
  // A dialog's text is its window title.
  s.text = impl->is_dialog ? ss(w->windowTitle()) : detail::ControlText(impl);
  ReadWidget(w, s);
  ReadKind(impl, w, s);
  return s;
}

namespace {

// Built by appending: "\"" + text + "\"" draws a false -Wrestrict from g++ 12
// in an optimised build.
std::string Quoted(const QString& text) {
  std::string out = "\"";
  out += ss(text);
  out += '"';
  return out;
}

// The room a button's style leaves its label.
QRect LabelRoom(QAbstractButton* b) {
  QStyleOptionButton opt;
  opt.initFrom(b);
  opt.text = b->text();
  // Check boxes and radio buttons have their own contents sub-element. Every other button is
  // measured as a push button.
  QStyle::SubElement room = qobject_cast<QCheckBox*>(b)      ? QStyle::SE_CheckBoxContents
                            : qobject_cast<QRadioButton*>(b) ? QStyle::SE_RadioButtonContents
                                                             : QStyle::SE_PushButtonContents;
  return b->style()->subElementRect(room, &opt, b);
}

void ClippedIn(QWidget* w, std::vector<std::string>& out) {
  const QFontMetrics fm(w->font());
  // The text must fit on one line, in both width and height.
  auto fits = [&](const QString& text, const QRect& room) {
    return fm.horizontalAdvance(text) <= room.width() && fm.height() <= room.height();
  };
  if (auto* l = qobject_cast<QLabel*>(w)) {
    if (l->text().isEmpty()) return;
    QRect room = l->contentsRect();
    // A word-wrapped label must fit its height at its width. An unwrapped one must fit on a single
    // line.
    bool whole = l->wordWrap() ? l->heightForWidth(room.width()) <= room.height() : fits(l->text(), room);
    if (!whole) out.push_back("static text " + Quoted(l->text()));
  } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    if (!b->text().isEmpty() && !fits(b->text(), LabelRoom(b))) out.push_back("button " + Quoted(b->text()));
  } else if (auto* t = qobject_cast<QTableWidget*>(w)) {
    QHeaderView* h = t->horizontalHeader();
    for (int c = 0; c < t->columnCount(); ++c) {
      // Hidden columns are not checked.
      if (t->isColumnHidden(c)) continue;
      auto* head = t->horizontalHeaderItem(c);
      if (head && !head->text().isEmpty()) {
        // The room the style leaves the heading's text in its section.
        QStyleOptionHeader opt;
        opt.initFrom(h);
        opt.text = head->text();
        // The section is measured as a rectangle at the origin, as wide as the column and as high
        // as the header.
        opt.rect = QRect(0, 0, t->columnWidth(c), h->height());
        QRect room = h->style()->subElementRect(QStyle::SE_HeaderLabel, &opt, h);
        // Only the width of a heading is checked.
        if (h->fontMetrics().horizontalAdvance(head->text()) > room.width())
          out.push_back("list heading " + Quoted(head->text()));
      }
      // A column that does not fit the list's view is cut off there.
      if (t->columnViewportPosition(c) + t->columnWidth(c) > t->viewport()->width())
        out.push_back("list column past the view " + Quoted(head ? head->text() : QString::number(c)));
      for (int r = 0; r < t->rowCount(); ++r) {
        auto* it = t->item(r, c);
        // The width the cell needs is compared with its column's width.
        if (it && !it->text().isEmpty() && detail::ListCellNeed(t, r, c) > t->columnWidth(c))
          out.push_back("list cell " + Quoted(it->text()));
      }
    }
  }
}

void ClippedUnder(QWidget* parent, std::vector<std::string>& out) {
  for (QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // Hidden widgets and separate windows are not checked.
    if (w->isHidden() || w->isWindow()) continue;
    ClippedIn(w, out);
    // Child pages and frames hold controls of their own; a list's insides
    // are its own.
    if (!qobject_cast<QTableWidget*>(w) && !qobject_cast<QAbstractButton*>(w) && !qobject_cast<QLabel*>(w))
      ClippedUnder(w, out);
  }
}

// A shown control with its rectangle in the dialog's coordinates.
struct Placed {
  QWidget* w;
  detail::WndImpl* impl;
  QRect rect;
};

detail::WndImpl* ImplOfWidget(QWidget* w) {
  // The "kwnd" property holds the address of the widget's WndImpl as an integer; without it the
  // result is null.
  const QVariant v = w->property("kwnd");
  return v.isValid() ? reinterpret_cast<detail::WndImpl*>(v.value<qulonglong>()) : nullptr;
}

void PlacedUnder(QWidget* root, QWidget* parent, std::vector<Placed>& out) {
  for (QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (w->isHidden() || w->isWindow()) continue;
    detail::WndImpl* impl = ImplOfWidget(w);
    // Only the main widget of a non-dialog WndImpl counts as a control. The widgets a control is
    // made of do not count.
    const bool control = impl != nullptr && impl->widget == w && !impl->is_dialog;
    // The rectangle is mapped into the root dialog's coordinates, so controls on different pages
    // can be compared.
    if (control) out.push_back({w, impl, QRect(w->mapTo(root, QPoint(0, 0)), w->size())});
    // Child pages hold controls of their own, also inside a tab strip or a
    // frame; the parts a control is made of are not controls.
    if (!control || impl->kind == Ctl::Tab || impl->kind == Ctl::GroupBox) PlacedUnder(root, w, out);
  }
}

std::string Described(const Placed& p) {
  // Indexed by the value of Ctl, so the order must match it. Any other kind is called "control".
  static const char* const kKinds[] = {"static text", "group box", "push button", "check box",
                                       "radio button", "edit",      "combo box",   "list",
                                       "tree",         "tab strip", "slider",      "date-time picker",
                                       "IP address",   "colour button"};
  const size_t kind = static_cast<size_t>(p.impl->kind);
  std::string out = kind < std::size(kKinds) ? kKinds[kind] : "control";
  out += ' ';
  out += std::to_string(p.impl->id);
  QString text;
  if (auto* l = qobject_cast<QLabel*>(p.w)) text = l->text();
  else if (auto* b = qobject_cast<QAbstractButton*>(p.w)) text = b->text();
  else if (auto* g = qobject_cast<QGroupBox*>(p.w)) text = g->title();
  if (!text.isEmpty()) {
    out += ' ';
    out += Quoted(text);
  }
  return out;
}

}  // namespace

// Returns the label Qt gives the matching standard button, or an empty string for any other id.
std::string StandardButtonText(int id) {
  QDialogButtonBox::StandardButton which = QDialogButtonBox::NoButton;
  switch (id) {
    case IDOK: which = QDialogButtonBox::Ok; break;
    case IDCANCEL: which = QDialogButtonBox::Cancel; break;
    case IDYES: which = QDialogButtonBox::Yes; break;
    case IDNO: which = QDialogButtonBox::No; break;
    default: return {};
  }
  QDialogButtonBox box;
  QPushButton* b = box.addButton(which);
  return b ? ss(b->text()) : std::string();
}

std::vector<std::string> OverlappingControls(CWnd& dlg) {
  std::vector<std::string> out;
  detail::WndImpl* impl = dlg.impl().get();
  if (!impl || !impl->widget) return out;
  std::vector<Placed> placed;
  PlacedUnder(impl->widget.data(), impl->widget.data(), placed);
  auto frames = [](const Placed& outer, const Placed& inner) {
    // A group box or tab strip that wholly contains the other control frames it, and that is not
    // an overlap.
    return (outer.impl->kind == Ctl::GroupBox || outer.impl->kind == Ctl::Tab) && outer.rect.contains(inner.rect);
  };
  // Each pair of controls is compared once.
  for (size_t i = 0; i < placed.size(); ++i) {
    for (size_t j = i + 1; j < placed.size(); ++j) {
      const Placed &a = placed[i], &b = placed[j];
      // Empty rectangles never overlap. QRect intersects only on shared pixels, so controls that
      // merely touch edges do not overlap.
      if (a.rect.isEmpty() || b.rect.isEmpty() || !a.rect.intersects(b.rect)) continue;
      if (frames(a, b) || frames(b, a)) continue;
      out.push_back(Described(a) + " overlaps " + Described(b));
    }
  }
  return out;
}

std::vector<std::string> ClippedTexts(CWnd& dlg) {
  std::vector<std::string> out;
  detail::WndImpl* impl = dlg.impl().get();
  if (!impl || !impl->widget) return out;
  // Each list is brought in line first, so its columns and cells are measured as they currently
  // stand.
  if (auto* d = dynamic_cast<CDialog*>(&dlg))
    for (const auto& def : d->Controls())
      if (def.kind == Ctl::List) Table(dlg, def.id);  // brings the widget in line
  ClippedUnder(impl->widget.data(), out);
  return out;
}

}  // namespace compat::ui::test
