// Windows, dialogs, message maps, timers and posted messages.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QThread>
#include <QTimer>
#include <QTranslator>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "compat/ui/controls.h"
#include "compat/ui/detail.h"
#include "compat/ui/prompts.h"

HTREEITEM const TVI_ROOT = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x10000));
HTREEITEM const TVI_FIRST = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFF));
HTREEITEM const TVI_LAST = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFE));

namespace compat::ui {
namespace detail {

// Converts with the explicit byte count rather than relying on a terminating NUL, so bytes after
// an embedded NUL are kept.
QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string ss(const QString& s) { return s.toUtf8().toStdString(); }

namespace {

// A private event type that carries a closure; events of this type are only ever posted to the
// Dispatcher.
const QEvent::Type kRunEvent = static_cast<QEvent::Type>(QEvent::User + 77);

// Owns the closure. Qt takes ownership of a posted event and deletes it after delivery, so the
// closure is destroyed on the receiving thread.
struct RunEvent : QEvent {
  explicit RunEvent(std::function<void()> f) : QEvent(kRunEvent), fn(std::move(f)) {}
  std::function<void()> fn;
};

// Qt's event queue orders a post before its delivery with locks that
// ThreadSanitizer cannot see (Qt is not instrumented): the layer tells it.
#if defined(__SANITIZE_THREAD__)
#define COMPAT_UI_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define COMPAT_UI_TSAN 1
#endif
#endif
#ifdef COMPAT_UI_TSAN
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
inline void posted(void* ev) { __tsan_release(ev); }
inline void delivered(void* ev) { __tsan_acquire(ev); }
#else
inline void posted(void*) {}
inline void delivered(void*) {}
#endif

class Dispatcher : public QObject {
 public:
  // delivered() is called before anything else so that it pairs with the posted() in Post.
  // Closures then run on the thread that owns the Dispatcher, which is the thread that called
  // InitGui.
  bool event(QEvent* e) override {
    delivered(e);
    if (e->type() == kRunEvent) {
      auto* r = static_cast<RunEvent*>(e);
      if (r->fn) r->fn();
      return true;
    }
    return QObject::event(e);
  }
};

// Guards g_disp, so that Post from worker threads cannot race with InitGui creating the dispatcher
// or with GuiReady reading it.
std::mutex g_disp_mu;
Dispatcher* g_disp = nullptr;
std::string g_app_name = "Kestrune";
// Guards g_icons: RegisterIcon may run on any thread, while IconOf reads the map on the GUI
// thread.
std::mutex g_icon_mu;
std::map<UINT, std::string> g_icons;

// The keys a dialog sees as virtual keys; digits and letters are their own
// numbers on both sides.
const struct {
  int qt;
  UINT vk;
} kKeys[] = {{Qt::Key_Return, VK_RETURN}, {Qt::Key_Enter, VK_RETURN},  {Qt::Key_Escape, VK_ESCAPE},
             {Qt::Key_Tab, VK_TAB},       {Qt::Key_Space, VK_SPACE},   {Qt::Key_Left, VK_LEFT},
             {Qt::Key_Right, VK_RIGHT},   {Qt::Key_Up, VK_UP},         {Qt::Key_Down, VK_DOWN},
             {Qt::Key_PageUp, VK_PRIOR},  {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_Home, VK_HOME},
             {Qt::Key_End, VK_END},       {Qt::Key_Delete, VK_DELETE}, {Qt::Key_Backspace, VK_BACK},
             {Qt::Key_F1, VK_F1}};

// Keys and mouse buttons reach PreTranslateMessage through this filter. An
// event that a child ignores travels on to its parents; only its first
// receiver counts.
class InputFilter : public QObject {
 public:
  // Translates key presses and releases, and left or right mouse presses and releases, into WM_
  // messages. Unmapped keys, other buttons and all other events pass through untouched.
  bool eventFilter(QObject* obj, QEvent* e) override {
    UINT msg = 0;
    WPARAM wp = 0;
    switch (e->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(e);
        msg = e->type() == QEvent::KeyPress ? WM_KEYDOWN : WM_KEYUP;
        wp = VirtualKey(k->key());
        if (!wp) return false;
        break;
      }
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(e);
        bool press = e->type() == QEvent::MouseButtonPress;
        if (m->button() == Qt::LeftButton)
          msg = press ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        else if (m->button() == Qt::RightButton)
          msg = press ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        else
          return false;
        break;
      }
      default:
        return false;
    }
    auto* in = static_cast<QInputEvent*>(e);
    // When a child ignores an event, Qt offers the same event object to its parent, which also
    // carries this filter. The same pointer, timestamp and type therefore mean the event is being
    // seen again, so it is walked only once. The timestamp and type keep a later event, allocated
    // at a reused address, from being skipped.
    if (e == last_ && in->timestamp() == last_ts_ && e->type() == last_type_) return false;
    last_ = e;
    last_ts_ = in->timestamp();
    last_type_ = e->type();
    // The kwnd property, set by Watch, holds the WndImpl pointer. A widget without it yields 0 and
    // is ignored.
    auto* impl = reinterpret_cast<WndImpl*>(obj->property("kwnd").value<qulonglong>());
    // owner is cleared when the wrapper or dialog is destroyed, so events arriving during teardown
    // reach no handler.
    if (!impl || !impl->owner) return false;
    MSG m;
    m.hwnd = impl->owner;
    m.message = msg;
    m.wParam = wp;
    // Keys and mouse buttons alike get the current cursor position, in screen coordinates.
    QPoint gp = QCursor::pos();
    m.pt = CPoint{gp.x(), gp.y()};
    // True from any PreTranslateMessage makes the filter consume the event, so the widget itself
    // never receives it.
    return WalkPreTranslate(impl, &m);
  }

 private:
  QEvent* last_ = nullptr;
  quint64 last_ts_ = 0;
  QEvent::Type last_type_ = QEvent::None;
};

// One filter, never deleted, is shared by every watched widget. Its duplicate-detection state is
// therefore global to the application.
InputFilter* Filter() {
  static InputFilter* f = new InputFilter;
  return f;
}

// The top-level window of a dialog.
class KDialog : public QDialog {
 public:
  KDialog(WndImpl* impl, QWidget* parent) : QDialog(parent), impl_(impl) {}
  // Set by EndDialog just before done(). While it is false, closing, accepting and rejecting are
  // routed to the owner's handlers and the window stays open.
  bool ending = false;

 protected:
  // The InputFilter has already offered the key to PreTranslateMessage. Swallowing the key here
  // stops QDialog's default Enter/Escape handling from closing the window a second way.
  void keyPressEvent(QKeyEvent* e) override {
    // Enter and Escape are the dialog's own business (PreTranslateMessage).
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) {
      e->accept();
      return;
    }
    QDialog::keyPressEvent(e);
  }
  // The close box becomes OnClose; by default CDialog turns that into an IDCANCEL command. The
  // event is ignored, so the window closes only through EndDialog.
  void closeEvent(QCloseEvent* e) override {
    if (ending) {
      e->accept();
      return;
    }
    e->ignore();
    if (impl_->owner) impl_->owner->OnClose();
  }
  // Any route that would reject the QDialog becomes an IDCANCEL click, so IDCANCEL command
  // handlers see it.
  void reject() override {
    if (ending) {
      QDialog::reject();
      return;
    }
    if (impl_->owner) impl_->owner->OnCommand(IDCANCEL, BN_CLICKED);
  }
  void accept() override {
    if (ending) {
      QDialog::accept();
      return;
    }
    if (impl_->owner) impl_->owner->OnCommand(IDOK, BN_CLICKED);
  }
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  WndImpl* impl_;
};

// The widget of a dialog built with Create. It keeps its WndImpl so that DestroyDialogWindow can
// find pages among a dialog's descendants.
class KPage : public QWidget {
 public:
  KPage(WndImpl* impl, QWidget* parent) : QWidget(parent), impl_(impl) {}
  WndImpl* impl() const { return impl_; }

 protected:
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  WndImpl* impl_;
};

// Builds the menu from the entries AppendSystemMenu collected, storing each command id in its
// action's data. exec runs a nested event loop, so owner is checked again after it returns.
void ShowSysMenu(WndImpl* impl, QWidget* w, const QPoint& at) {
  if (impl->sys_menu.empty() || !impl->owner) return;
  QMenu menu(w);
  for (auto& [id, text] : impl->sys_menu) {
    QAction* a = menu.addAction(qs(text));
    a->setData(static_cast<uint>(id));
  }
  QAction* chosen = menu.exec(at);
  if (chosen && impl->owner) impl->owner->OnSysCommand(chosen->data().toUInt(), 0);
}

// Right-clicking the background of a dialog or page opens its window menu.
void KDialog::contextMenuEvent(QContextMenuEvent* e) { ShowSysMenu(impl_, this, e->globalPos()); }
void KPage::contextMenuEvent(QContextMenuEvent* e) { ShowSysMenu(impl_, this, e->globalPos()); }

}  // namespace

// Destroys a dialog's window: OnDestroy of the dialog, then of the pages
// inside it, then the widgets.
void DestroyDialogWindow(CDialog* dlg) {
  // A missing widget means the window was never built or has already been destroyed, so OnDestroy
  // never runs twice.
  WndImpl* impl = dlg->impl().get();
  QWidget* w = impl->widget.data();
  if (!w) return;
  // The dialog's OnDestroy runs while every widget still exists, so it can read its controls.
  dlg->OnDestroy();
  std::vector<CDialog*> pages;
  // (KPage has no meta-object of its own: findChildren<KPage*> would match
  // every widget.)
  for (QWidget* c : w->findChildren<QWidget*>())
    if (auto* page = dynamic_cast<KPage*>(c))
      if (auto* pd = dynamic_cast<CDialog*>(page->impl()->owner))
        if (pd->IsCreated()) pages.push_back(pd);
  // Every page's OnDestroy runs before any page is detached, so each one can still see its sibling
  // pages as created.
  for (CDialog* pd : pages) pd->OnDestroy();
  for (CDialog* pd : pages) pd->DetachWindow();
  dlg->DetachWindow();
  // Checked again because the OnDestroy handlers ran in between. Deleting the top widget also
  // deletes its child widgets, pages included.
  if (impl->widget) delete impl->widget.data();
}

// Runs fn later on the dispatcher's thread. Before InitGui has created the dispatcher, fn is
// silently dropped. posted() marks the event before Qt can deliver it.
void Post(std::function<void()> fn) {
  std::lock_guard<std::mutex> lk(g_disp_mu);
  if (!g_disp) return;
  auto* ev = new RunEvent(std::move(fn));
  posted(ev);
  QCoreApplication::postEvent(g_disp, ev);
}

// On the GUI thread fn runs at once. From other threads it is only queued, so the caller cannot
// see its effect on return.
void Do(std::function<void()> fn) {
  if (IsGuiThread())
    fn();
  else
    Post(std::move(fn));
}

// Tags the widget and all its descendants with impl and installs the input filter on each of them.
void Watch(QWidget* w, WndImpl* impl) {
  w->setProperty("kwnd", QVariant::fromValue<qulonglong>(reinterpret_cast<qulonglong>(impl)));
  w->installEventFilter(Filter());
  for (QWidget* c : w->findChildren<QWidget*>()) {
    // Descendants that are already tagged keep their own owner. BuildWindow watches each control
    // before the dialog widget, so a control's inner widgets map to the control and not to the
    // dialog.
    if (c->property("kwnd").isValid()) continue;
    c->setProperty("kwnd", QVariant::fromValue<qulonglong>(reinterpret_cast<qulonglong>(impl)));
    c->installEventFilter(Filter());
  }
}

// The walk starts at the dialog itself when the target is a dialog, and at the owning dialog when
// the target is a control. The first PreTranslateMessage that returns TRUE ends it.
bool WalkPreTranslate(WndImpl* target, MSG* msg) {
  // From the dialog that owns the target up through its parent dialogs.
  CWnd* w = target->is_dialog ? target->owner : static_cast<CWnd*>(target->dialog);
  while (w) {
    if (w->PreTranslateMessage(msg)) return true;
    CWnd* p = w->GetParent();
    // A page's parent may be a control (a tab): continue at its dialog.
    while (p && !p->impl()->is_dialog) p = p->impl()->dialog;
    w = p;
  }
  return false;
}

// The running modal dialogs, innermost last. DoModal pushes and pops entries; it is used only on
// the GUI thread.
std::vector<CDialog*>& ModalStack() {
  static std::vector<CDialog*> s;
  return s;
}

// A top-level dialog built without a parent is placed over the innermost running modal dialog.
QWidget* ModalParentWidget() {
  auto& s = ModalStack();
  return s.empty() ? nullptr : s.back()->impl()->widget.data();
}

namespace {
// Atomic because tests may change it while SetTimer closures read it on the GUI thread.
std::atomic<double> g_time_scale{1.0};
}  // namespace

double TimeScale() { return g_time_scale.load(); }
void SetTimeScale(double scale) { g_time_scale = scale; }

// The table is checked first. After it, digits and letters pass through unchanged, because Qt's
// codes for them equal their ASCII values (Qt::Key_A is 'A'). 0 means the dialog never sees the
// key.
WPARAM VirtualKey(int key) {
  for (const auto& k : kKeys)
    if (k.qt == key) return k.vk;
  if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
    return static_cast<WPARAM>(key);
  return 0;
}

// The inverse of VirtualKey. A code missing from the table is returned as it is, which covers
// digits and letters.
int QtKey(UINT vk) {
  for (const auto& k : kKeys)
    if (k.vk == vk) return k.qt;
  return static_cast<int>(vk);
}

}  // namespace detail

using detail::qs;
using detail::ss;

bool InitGui(int& argc, char** argv) {
  if (!QApplication::instance()) {
    // Without a display and without a chosen platform the toolkit would end
    // the process; report it instead.
    auto set = [](const char* v) { return std::getenv(v) && *std::getenv(v); };
    // A variable set to an empty string counts as unset, so DISPLAY="" with nothing else set
    // returns false.
    if (!set("QT_QPA_PLATFORM") && !set("DISPLAY") && !set("WAYLAND_DISPLAY")) return false;
    new QApplication(argc, argv);
    if (!QApplication::instance()) return false;
  }
  std::lock_guard<std::mutex> lk(detail::g_disp_mu);
  // The dispatcher is created only once, on the calling thread. Layout is measured right away, so
  // the scale is known before any window is built. Later calls change nothing and return true.
  if (!detail::g_disp) {
    detail::g_disp = new detail::Dispatcher;
    detail::MeasureLayout();
  }
  return true;
}

bool GuiReady() {
  std::lock_guard<std::mutex> lk(detail::g_disp_mu);
  return detail::g_disp != nullptr;
}

bool IsGuiThread() {
  auto* app = QCoreApplication::instance();
  // False before the application object exists, so every GUI-only path refuses to run that early.
  return app && QThread::currentThread() == app->thread();
}

// Only one translator is ever installed: the previous one is removed first. An empty locale just
// removes it. If loading fails, the old translator is already gone, so the toolkit's texts fall
// back to untranslated.
bool UseToolkitLanguage(const std::string& locale) {
  static QTranslator* installed = nullptr;
  if (!IsGuiThread()) return false;
  if (installed) {
    QCoreApplication::removeTranslator(installed);
    delete installed;
    installed = nullptr;
  }
  if (locale.empty()) return true;
  auto* t = new QTranslator;
  // Locale "de", for example, loads qtbase_de from Qt's translation path, then from the fixed
  // system directory.
  const QString name = QStringLiteral("qtbase_") + qs(locale);
  if (!t->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
      !t->load(name, QStringLiteral("/usr/share/qt6/translations"))) {
    delete t;
    return false;
  }
  QCoreApplication::installTranslator(t);
  installed = t;
  return true;
}

void SetAppName(const std::string& name) { detail::g_app_name = name; }
std::string AppName() { return detail::g_app_name; }

// Unlike Do, this always queues, even on the GUI thread, so fn runs only after the caller returns
// to the event loop.
void RunOnGuiThread(std::function<void()> fn) { detail::Post(std::move(fn)); }

// A second registration for the same id replaces the path.
void RegisterIcon(UINT id, const std::string& png_path) {
  std::lock_guard<std::mutex> lk(detail::g_icon_mu);
  detail::g_icons[id] = png_path;
}

// The handle is just the id stored in a pointer. No file is read until IconOf resolves it.
HICON LoadIcon(UINT id) { return reinterpret_cast<HICON>(static_cast<uintptr_t>(id)); }

namespace detail {
// The map lock is released before the fallback is drawn. The fallback is used when no path is
// registered or the loaded icon is null.
QIcon IconOf(HICON h) {
  UINT id = static_cast<UINT>(reinterpret_cast<uintptr_t>(h));
  {
    std::lock_guard<std::mutex> lk(g_icon_mu);
    auto it = g_icons.find(id);
    if (it != g_icons.end()) {
      QIcon icon(qs(it->second));
      if (!icon.isNull()) return icon;
    }
  }
  QPixmap pm(32, 32);
  pm.fill(QColor(30, 90, 160));
  QPainter p(&pm);
  p.setPen(Qt::white);
  QFont f = p.font();
  f.setBold(true);
  f.setPixelSize(20);
  p.setFont(f);
  p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("K"));
  return QIcon(pm);
}
}  // namespace detail

}  // namespace compat::ui

using namespace compat::ui;
using detail::qs;
using detail::ss;
using detail::WndImpl;

// ---- CWnd -------------------------------------------------------------------

namespace {

// A point between screen and window coordinates; unchanged without a window.
CPoint MapPoint(const std::shared_ptr<WndImpl>& impl, CPoint in, bool to_screen) {
  // Screen points are the display's own; points in a window are in the
  // stated pixels of the layout.
  return detail::CallOnWidget<QWidget>(impl, in, [in, to_screen](QWidget* w) {
    // To the screen: stated pixels are first converted to widget pixels, then mapped to global
    // coordinates. The reverse direction converts back after mapping.
    if (to_screen) {
      QPoint q = w->mapToGlobal(QPoint(detail::ToWidgetX(in.x), detail::ToWidgetY(in.y)));
      return CPoint{q.x(), q.y()};
    }
    QPoint q = w->mapFromGlobal(QPoint(in.x, in.y));
    return CPoint{detail::FromWidgetX(q.x()), detail::FromWidgetY(q.y())};
  });
}

// The two corners are mapped separately, so the size of the result follows the conversion of each
// corner.
CRect MapRect(const std::shared_ptr<WndImpl>& impl, const CRect& r, bool to_screen) {
  CPoint a = MapPoint(impl, CPoint{r.left, r.top}, to_screen);
  CPoint b = MapPoint(impl, CPoint{r.right, r.bottom}, to_screen);
  return CRect{a.x, a.y, b.x, b.y};
}

}  // namespace

CWnd::CWnd() = default;

CWnd::~CWnd() {
  // Only clears owner if this object is still the owner. DDX_Control can attach another CWnd to
  // the same impl, and destroying that extra object must not detach the real owner.
  if (m_impl && m_impl->owner == this) m_impl->owner = nullptr;
}

// Sharing the impl lets a member control object and the dialog's own wrapper act on the same
// window.
void CWnd::AttachImpl(std::shared_ptr<WndImpl> impl) { m_impl = std::move(impl); }

bool CWnd::IsCreated() const { return m_impl && m_impl->created.load(); }

void CWnd::SetWindowText(const std::string& text) {
  detail::DoOnWidget<QWidget>(m_impl, [text](QWidget* w, WndImpl* impl) {
    if (impl->is_dialog)
      w->setWindowTitle(qs(text));
    else
      detail::SetControlText(impl, text);
  });
}

std::string CWnd::GetWindowText() const {
  return detail::CallOnWidget<QWidget>(m_impl, std::string(), [](QWidget* w, WndImpl* impl) {
    return impl->is_dialog ? ss(w->windowTitle()) : detail::ControlText(impl);
  });
}

// Returns whether the window was disabled before the call, not whether it is now enabled.
BOOL CWnd::EnableWindow(BOOL enable) {
  return detail::ChangeOnWidget<QWidget>(m_impl, FALSE, FALSE, [enable](QWidget* w) -> BOOL {
    BOOL was_disabled = !w->isEnabled();
    w->setEnabled(enable != 0);
    return was_disabled;
  });
}

BOOL CWnd::IsWindowEnabled() const {
  return detail::CallOnWidget<QWidget>(m_impl, FALSE, [](QWidget* w) -> BOOL { return w->isEnabled(); });
}

// Any command other than SW_HIDE shows the window. The window's own hidden flag is reported, so a
// control on a hidden page still counts as visible.
BOOL CWnd::ShowWindow(int cmd) {
  return detail::ChangeOnWidget<QWidget>(m_impl, FALSE, FALSE, [cmd](QWidget* w) -> BOOL {
    BOOL was = !w->isHidden();
    w->setVisible(cmd != SW_HIDE);
    return was;
  });
}

BOOL CWnd::IsWindowVisible() const {
  return detail::CallOnWidget<QWidget>(m_impl, FALSE, [](QWidget* w) -> BOOL { return !w->isHidden(); });
}

// A child's rectangle is converted from stated pixels as a whole. A top-level dialog gets the
// converted size but uses x and y unconverted, as a screen position.
void CWnd::MoveWindow(int x, int y, int width, int height, BOOL) {
  detail::DoOnWidget<QWidget>(m_impl, [x, y, width, height](QWidget* w, WndImpl* impl) {
    const CRect r = detail::ToWidget(CRect{x, y, x + width, y + height});
    if (impl->is_dialog && w->isWindow()) {
      w->setFixedSize(r.Width(), r.Height());
      w->move(x, y);  // a top-level window: screen position
    } else {
      w->setGeometry(r.left, r.top, r.Width(), r.Height());
    }
  });
}

// Screen position and size in widget pixels, unlike GetClientRect, which converts back to stated
// pixels.
void CWnd::GetWindowRect(CRect* r) const {
  if (!r) return;
  *r = detail::CallOnWidget<QWidget>(m_impl, CRect{}, [](QWidget* w) {
    QPoint tl = w->mapToGlobal(QPoint(0, 0));
    return CRect{tl.x(), tl.y(), tl.x() + w->width(), tl.y() + w->height()};
  });
}

void CWnd::ScreenToClient(CPoint* p) const {
  if (p) *p = MapPoint(m_impl, *p, false);
}

void CWnd::ClientToScreen(CPoint* p) const {
  if (p) *p = MapPoint(m_impl, *p, true);
}

void CWnd::ScreenToClient(CRect* r) const {
  if (r) *r = MapRect(m_impl, *r, false);
}

void CWnd::ClientToScreen(CRect* r) const {
  if (r) *r = MapRect(m_impl, *r, true);
}

void CWnd::GetClientRect(CRect* r) const {
  if (!r) return;
  *r = detail::CallOnWidget<QWidget>(m_impl, CRect{},
                                     [](QWidget* w) { return detail::FromWidget(CRect{0, 0, w->width(), w->height()}); });
}

void CWnd::SetFocus() {
  detail::DoOnWidget<QWidget>(m_impl, [](QWidget* w) { w->setFocus(Qt::OtherFocusReason); });
}

void CWnd::Invalidate(BOOL) {
  detail::DoOnWidget<QWidget>(m_impl, [](QWidget* w) { w->update(); });
}

int CWnd::GetDlgCtrlID() const { return m_impl ? m_impl->id : 0; }

int GetDlgCtrlID(const CWnd* wnd) { return wnd ? wnd->GetDlgCtrlID() : 0; }

// A control's parent is its dialog. A dialog's parent is the window passed to BuildWindow, which
// may be a control such as a tab, or null.
CWnd* CWnd::GetParent() const {
  if (!m_impl) return nullptr;
  if (!m_impl->is_dialog) return m_impl->dialog;
  return m_impl->parent;
}

// Returns the application-wide focus, whichever window this is called on. Because Watch tags inner
// widgets, focus inside a control resolves to that control's wrapper.
CWnd* CWnd::GetFocus() const {
  if (!IsGuiThread()) return nullptr;
  QWidget* f = QApplication::focusWidget();
  if (!f) return nullptr;
  auto* impl = reinterpret_cast<WndImpl*>(f->property("kwnd").value<qulonglong>());
  return impl ? impl->owner : nullptr;
}

// Refused before the window is created. The weak reference drops the message if the impl is gone
// by delivery time, and the widget and owner are checked again then. The handler's result is
// discarded.
BOOL CWnd::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!m_impl || !m_impl->created.load()) return FALSE;
  std::weak_ptr<WndImpl> weak = m_impl;
  detail::Post([weak, msg, wParam, lParam] {
    auto impl = weak.lock();
    if (!impl || !impl->widget || !impl->owner) return;
    LRESULT r = 0;
    impl->owner->OnWindowMessage(msg, wParam, lParam, &r);
  });
  return TRUE;
}

// Off the GUI thread the send becomes a post and returns 0 at once, without a result.
LRESULT CWnd::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!IsGuiThread()) {
    PostMessage(msg, wParam, lParam);
    return 0;
  }
  LRESULT r = 0;
  OnWindowMessage(msg, wParam, lParam, &r);
  return r;
}

// A handler registered with AddMessageHandler takes precedence over the built-in dispatch, even
// for WM_COMMAND and WM_TIMER.
BOOL CWnd::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  *result = 0;
  auto it = m_messages.find(msg);
  if (it != m_messages.end()) {
    *result = it->second(wParam, lParam);
    return TRUE;
  }
  switch (msg) {
    case WM_COMMAND:
      // The low word is the id and the high word the code: wParam 0x00010475 gives
      // OnCommand(0x475, 1).
      return OnCommand(static_cast<UINT>(wParam & 0xFFFF), static_cast<UINT>((wParam >> 16) & 0xFFFF));
    case WM_TIMER:
      OnTimer(static_cast<UINT_PTR>(wParam));
      return TRUE;
    case WM_SYSCOMMAND:
      OnSysCommand(static_cast<UINT>(wParam), lParam);
      return TRUE;
    case WM_CLOSE:
      OnClose();
      return TRUE;
    default:
      return FALSE;
  }
}

// Setting an existing id reuses its QTimer and restarts it with the new interval. Timers are
// children of the widget, so they die with it. The id is returned even when the closure was only
// queued, or found no widget.
UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT ms, void*) {
  if (!m_impl) return 0;
  auto impl = m_impl;
  detail::Do([impl, id, ms] {
    if (!impl->widget) return;
    QPointer<QTimer>& slot = impl->timers[id];
    if (!slot) {
      slot = new QTimer(impl->widget);
      QObject::connect(slot, &QTimer::timeout, slot, [impl, id] {
        if (impl->owner) impl->owner->OnTimer(id);
      });
    }
    if (impl->held_timers.count(id) != 0) {
      slot->stop();  // set, but it ticks only through test::FireTimer
      return;
    }
    double scale = detail::TimeScale();
    // The interval is scaled and clamped to at least 1 ms: 1000 ms at scale 0.01 gives 10, and 50
    // ms gives 0.5, which truncates to 0 and becomes 1.
    int interval = static_cast<int>(static_cast<double>(ms) * scale);
    if (interval < 1) interval = 1;
    slot->start(interval);
  });
  return id;
}

// FALSE when the id was never set. The held_timers entry is left in place, so a later SetTimer
// with the same id stays held.
BOOL CWnd::KillTimer(UINT_PTR id) {
  if (!m_impl) return FALSE;
  auto impl = m_impl;
  return detail::Change<BOOL>(
      [impl, id]() -> BOOL {
        auto it = impl->timers.find(id);
        if (it == impl->timers.end()) return FALSE;
        if (it->second) delete it->second.data();
        impl->timers.erase(it);
        return TRUE;
      },
      TRUE);
}

int CWnd::MessageBox(const std::string& text, const std::string& caption, UINT type) {
  return ::MessageBox(this, text, caption, type);
}

// Returns the icon back when DoOnWidget reports a window, otherwise null.
HICON CWnd::SetIcon(HICON icon, BOOL) {
  bool has_window =
      detail::DoOnWidget<QWidget>(m_impl, [icon](QWidget* w) { w->setWindowIcon(detail::IconOf(icon)); });
  return has_window ? icon : nullptr;
}

// Entries accumulate in call order, and a repeated id is listed twice. The F1 shortcut for
// IDM_ABOUTBOX is added only if the widget already exists when this runs.
void CWnd::AppendSystemMenu(UINT id, const std::string& text) {
  if (!m_impl) return;
  auto impl = m_impl;
  detail::Do([impl, id, text] {
    impl->sys_menu.emplace_back(id, text);
    if (id == IDM_ABOUTBOX && impl->widget) {
      auto* sc = new QShortcut(QKeySequence(Qt::Key_F1), impl->widget);
      QObject::connect(sc, &QShortcut::activated, impl->widget, [impl] {
        if (impl->owner) impl->owner->OnSysCommand(IDM_ABOUTBOX, 0);
      });
    }
  });
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }
void CWnd::OnTimer(UINT_PTR) {}
void CWnd::OnSysCommand(UINT, LPARAM) {}
void CWnd::OnClose() {}
void CWnd::OnDestroy() {}

// Each of the three maps is keyed by id and code, or by message; adding the same key again
// replaces the earlier handler.
void CWnd::AddCommandHandler(UINT id, UINT code, std::function<void()> fn) {
  m_commands[{id, code}] = std::move(fn);
}
void CWnd::AddNotifyHandler(UINT id, UINT code, std::function<void(NMHDR*, LRESULT*)> fn) {
  m_notifies[{id, code}] = std::move(fn);
}
void CWnd::AddMessageHandler(UINT msg, std::function<LRESULT(WPARAM, LPARAM)> fn) {
  m_messages[msg] = std::move(fn);
}

BOOL CWnd::OnCommand(UINT id, UINT code) {
  auto it = m_commands.find({id, code});
  if (it == m_commands.end()) return FALSE;
  auto fn = it->second;  // the handler may change the map
  fn();
  return TRUE;
}

// The result is zeroed first. When the caller passes null, a local placeholder is given instead,
// so a handler can always write its result.
BOOL CWnd::OnNotify(NMHDR* hdr, LRESULT* result) {
  if (result) *result = 0;
  auto it = m_notifies.find({static_cast<UINT>(hdr->idFrom), hdr->code});
  if (it == m_notifies.end()) return FALSE;
  LRESULT dummy = 0;
  auto fn = it->second;
  fn(hdr, result ? result : &dummy);
  return TRUE;
}

// ---- CDialog ------------------------------------------------------------------

CDialog::CDialog(UINT templateId, CWnd* parent) : m_templateId(templateId), m_pParentWnd(parent) {
  // The widget is not built here. It is built by DoModal or Create, through BuildWindow.
  m_impl = std::make_shared<WndImpl>();
  m_impl->owner = this;
  m_impl->dialog = nullptr;
  m_impl->is_dialog = true;
}

// Clearing owner on the dialog and on every control impl stops queued posts, timers and filtered
// events that still hold an impl from calling into freed objects. The widget is deleted only on
// the GUI thread.
CDialog::~CDialog() {
  if (m_impl) {
    m_impl->owner = nullptr;
    for (auto& w : m_wrappers)
      if (w->impl()) {
        w->impl()->owner = nullptr;
        w->impl()->dialog = nullptr;
      }
    if (m_impl->widget && IsGuiThread()) delete m_impl->widget.data();
    m_impl->created = false;
  }
}

void CDialog::DefineDialog(const std::string& caption, int width, int height) {
  m_caption = caption;
  m_width = width;
  m_height = height;
}

// m_defs and m_wrappers stay index-aligned, and code elsewhere pairs them by index. The wrapper
// and impl exist from now on, but the widget only after BuildWindow, so GetDlgItem returns null
// until then.
void CDialog::DefineControl(Ctl kind, int id, const std::string& text, int x, int y, int width,
                            int height, uint32_t style) {
  m_defs.push_back(ControlDef{kind, id, text, CRect{x, y, x + width, y + height}, style});
  const detail::ControlFamily& family = detail::FamilyOf(kind);
  auto w = family.NewWrapper();
  auto impl = std::make_shared<WndImpl>();
  impl->owner = w.get();
  impl->dialog = this;
  impl->kind = kind;
  impl->id = id;
  impl->style = style;
  impl->state = family.NewState(impl.get());
  w->AttachImpl(impl);
  m_wrappers.push_back(std::move(w));
}

void CDialog::BuildWindow(bool child, CWnd* parent) {
  QWidget* pw = nullptr;
  if (parent && parent->impl()) pw = parent->impl()->widget.data();
  QWidget* w;
  if (child) {
    w = new detail::KPage(m_impl.get(), pw);
    w->setGeometry(0, 0, detail::ToWidgetX(m_width), detail::ToWidgetY(m_height));
    w->hide();
  } else {
    // A modal dialog without a parent goes over the innermost running modal dialog.
    if (!pw) pw = detail::ModalParentWidget();
    auto* d = new detail::KDialog(m_impl.get(), pw);
    d->setWindowTitle(qs(m_caption));
    d->setFixedSize(detail::ToWidgetX(m_width), detail::ToWidgetY(m_height));
    d->setModal(true);
    w = d;
  }
  m_impl->widget = w;
  for (size_t i = 0; i < m_defs.size(); ++i) {
    auto& def = m_defs[i];
    auto& impl = m_wrappers[i]->impl();
    // Controls are created in definition order, each with its rectangle converted from stated
    // pixels, then flagged hidden or disabled from their style.
    QWidget* cw = detail::MakeControl(impl.get(), def.text, detail::ToWidget(def.rect), w);
    impl->widget = cw;
    if (def.style & kHidden) cw->hide();
    if (def.style & kDisabled) cw->setEnabled(false);
    // Each control is watched before the dialog widget at the end, so its inner widgets stay
    // mapped to the control.
    detail::Watch(cw, impl.get());
    impl->created = true;
  }
  // Frames stay behind the controls they surround.
  for (size_t i = 0; i < m_defs.size(); ++i)
    if (m_defs[i].kind == Ctl::GroupBox && m_wrappers[i]->impl()->widget)
      m_wrappers[i]->impl()->widget->lower();
  // Every control is tagged by now, so this tags only the dialog widget and whatever is left
  // untagged.
  detail::Watch(w, m_impl.get());
  m_impl->parent = parent;
  m_impl->created = true;
}

// Returns -1 off the GUI thread or when a window already exists. The result is m_result, which
// stays -1 unless EndDialog ran, even if exec returned by some other route.
INT_PTR CDialog::DoModal() {
  if (!IsGuiThread() || IsCreated()) return -1;
  m_modal = true;
  m_ended = false;
  m_result = -1;
  BuildWindow(false, m_pParentWnd);
  auto* d = static_cast<detail::KDialog*>(m_impl->widget.data());
  detail::ModalStack().push_back(this);
  OnInitDialog();
  // OnInitDialog may already have called EndDialog. Then exec is skipped and the window is
  // destroyed straight away.
  if (!m_ended && m_impl->widget) {
    // A zero timeout fires only once exec's event loop is running, so the running dialog is handed
    // to detail::Ask().ModalRunning after it has initialised.
    QTimer::singleShot(0, d, [this] {
      if (!m_ended) detail::Ask().ModalRunning(*this);
    });
    d->exec();
  }
  auto& stack = detail::ModalStack();
  // Popped only if this dialog is on top, so a nested dialog that is still on the stack is left
  // alone.
  if (!stack.empty() && stack.back() == this) stack.pop_back();
  detail::DestroyDialogWindow(this);
  m_modal = false;
  return m_result;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  if (!IsGuiThread() || IsCreated()) return FALSE;
  m_templateId = templateId;
  m_pParentWnd = parent;
  m_modal = false;
  // Built as a hidden child page, so the caller must show it.
  BuildWindow(true, parent);
  OnInitDialog();
  return TRUE;
}

// May be called from any thread. The result is recorded even when the widget is gone. For a modal
// dialog, ending lets QDialog close for real; done() is skipped if the dialog is not yet visible,
// and m_ended then stops DoModal before exec. A modeless dialog is only hidden.
void CDialog::EndDialog(int result) {
  auto impl = m_impl;
  detail::Do([this, impl, result] {
    if (!impl->owner) return;
    m_result = result;
    m_ended = true;
    if (!impl->widget) return;
    if (m_modal) {
      auto* d = static_cast<detail::KDialog*>(impl->widget.data());
      d->ending = true;
      if (d->isVisible()) d->done(result);
    } else {
      impl->widget->hide();
    }
  });
}

// A modal window is destroyed when DoModal returns after EndDialog. A modeless one is destroyed at
// once on the GUI thread, and nothing happens on other threads.
void CDialog::DestroyWindow() {
  if (m_modal) {
    EndDialog(IDCANCEL);
    return;
  }
  if (!IsGuiThread()) return;
  detail::DestroyDialogWindow(this);
}

// Stops and forgets every timer, and marks the dialog and its controls as not created, so
// GetDlgItem returns null and PostMessage refuses. The widgets themselves are not deleted here.
void CDialog::DetachWindow() {
  for (auto& [id, t] : m_impl->timers)
    if (t) t->stop();
  m_impl->timers.clear();
  m_impl->created = false;
  for (auto& wr : m_wrappers) wr->impl()->created = false;
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  // A DoDataExchange or UpdateData override that returns FALSE keeps the dialog open.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// The close box goes through the IDCANCEL command, so a handler registered for IDCANCEL sees it
// too.
void CDialog::OnClose() { OnCommand(IDCANCEL, BN_CLICKED); }

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL save) {
  CDataExchange dx(this, save);
  DoDataExchange(&dx);
  return TRUE;
}

BOOL CDialog::OnCommand(UINT id, UINT code) {
  // Registered handlers win. Only BN_CLICKED for IDOK and IDCANCEL falls back to OnOK and
  // OnCancel.
  if (CWnd::OnCommand(id, code)) return TRUE;
  if (code != BN_CLICKED) return FALSE;
  if (id == static_cast<UINT>(IDOK)) {
    OnOK();
    return TRUE;
  }
  if (id == static_cast<UINT>(IDCANCEL)) {
    OnCancel();
    return TRUE;
  }
  return FALSE;
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
  // Pages and modeless dialogs return FALSE, so the walk continues to their parent dialog.
  if (!m_modal || msg->message != WM_KEYDOWN) return FALSE;
  if (msg->wParam == VK_ESCAPE) {
    OnCommand(IDCANCEL, BN_CLICKED);
    return TRUE;
  }
  if (msg->wParam != VK_RETURN) return FALSE;
  // The focused push button, else the default push button, else IDOK.
  CWnd* focus = GetFocus();
  // Clicking the button emits its own click, which reaches the command handlers like a user's
  // click. Only a focused button of this dialog is clicked, not one on a page.
  if (focus && focus->impl() && focus->impl()->kind == Ctl::PushButton && !focus->impl()->is_dialog) {
    auto* b = qobject_cast<QAbstractButton*>(focus->impl()->widget.data());
    if (b && b->isEnabled() && focus->impl()->dialog == this) {
      b->click();
      return TRUE;
    }
  }
  // Enter is consumed by the first push button with kDefault even when that button is disabled or
  // hidden; it then sends no command.
  for (size_t i = 0; i < m_defs.size(); ++i) {
    if (m_defs[i].kind == Ctl::PushButton && (m_defs[i].style & kDefault)) {
      auto& impl = m_wrappers[i]->impl();
      if (impl->widget && impl->widget->isEnabled() && !impl->widget->isHidden())
        OnCommand(static_cast<UINT>(m_defs[i].id), BN_CLICKED);
      return TRUE;
    }
  }
  OnCommand(IDOK, BN_CLICKED);
  return TRUE;
}

// The first definition with the id, whether or not its window exists yet.
CWnd* CDialog::ControlWrapper(int id) const {
  for (size_t i = 0; i < m_defs.size(); ++i)
    if (m_defs[i].id == id) return m_wrappers[i].get();
  return nullptr;
}

CWnd* CDialog::GetDlgItem(int id) const {
  CWnd* w = ControlWrapper(id);
  return (w && w->IsCreated()) ? w : nullptr;
}

void CDialog::SetDlgItemText(int id, const std::string& text) {
  if (CWnd* w = ControlWrapper(id)) w->SetWindowText(text);
}

std::string CDialog::GetDlgItemText(int id) const {
  CWnd* w = ControlWrapper(id);
  return w ? w->GetWindowText() : std::string();
}

UINT CDialog::GetDlgItemText(int id, std::string& out) const {
  out = GetDlgItemText(id);
  return static_cast<UINT>(out.size());
}

// Leading and trailing spaces and tabs are allowed, plus a sign when sign is set. Anything else,
// an empty text or an out-of-range value gives 0 with *ok FALSE.
UINT CDialog::GetDlgItemInt(int id, BOOL* ok, BOOL sign) const {
  if (ok) *ok = FALSE;
  CWnd* w = ControlWrapper(id);
  if (!w || !w->IsCreated()) return 0;
  std::string t = w->GetWindowText();
  size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
  bool neg = false;
  if (sign && i < t.size() && (t[i] == '-' || t[i] == '+')) {
    neg = t[i] == '-';
    ++i;
  }
  size_t digits_start = i;
  unsigned long long v = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
    v = v * 10 + static_cast<unsigned>(t[i] - '0');
    // Checked on each digit, so even a long run of digits cannot overflow the accumulator:
    // "4294967296" returns 0.
    if (v > 0xFFFFFFFFull) return 0;
    ++i;
  }
  if (i == digits_start) return 0;
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
  if (i != t.size()) return 0;
  if (sign) {
    // Signed range: "-2147483648" is accepted and "2147483648" is refused. " -12 " returns
    // 0xFFFFFFF4 with *ok TRUE.
    if (neg ? v > 0x80000000ull : v > 0x7FFFFFFFull) return 0;
    if (ok) *ok = TRUE;
    long long s = neg ? -static_cast<long long>(v) : static_cast<long long>(v);
    return static_cast<UINT>(static_cast<int>(s));
  }
  if (ok) *ok = TRUE;
  return static_cast<UINT>(v);
}

void CDialog::SetDlgItemInt(int id, UINT value, BOOL sign) {
  // With sign the value is read back as an int, so 0xFFFFFFFF is written as "-1".
  SetDlgItemText(id, sign ? std::to_string(static_cast<int>(value)) : std::to_string(value));
}

void CDialog::CheckDlgButton(int id, UINT check) {
  if (auto* b = dynamic_cast<CButton*>(ControlWrapper(id))) b->SetCheck(static_cast<int>(check));
}

UINT CDialog::IsDlgButtonChecked(int id) const {
  if (auto* b = dynamic_cast<CButton*>(ControlWrapper(id))) return static_cast<UINT>(b->GetCheck());
  return 0;
}

// Matches ids in the range in definition order, skips controls that are not buttons, checks the
// one equal to check and unchecks the rest. A check outside the range unchecks all of them.
void CDialog::CheckRadioButton(int first, int last, int check) {
  for (size_t i = 0; i < m_defs.size(); ++i) {
    int id = m_defs[i].id;
    if (id < first || id > last) continue;
    if (auto* b = dynamic_cast<CButton*>(m_wrappers[i].get())) b->SetCheck(id == check ? 1 : 0);
  }
}

// Returns the first checked id in definition order, or 0 when none is checked.
int CDialog::GetCheckedRadioButton(int first, int last) const {
  for (size_t i = 0; i < m_defs.size(); ++i) {
    int id = m_defs[i].id;
    if (id < first || id > last) continue;
    if (auto* b = dynamic_cast<CButton*>(m_wrappers[i].get()))
      if (b->GetCheck()) return id;
  }
  return 0;
}

void CDialog::GotoDlgCtrl(CWnd* control) {
  if (control) control->SetFocus();
}

// ---- data exchange ---------------------------------------------------------------

namespace {
// Null when there is no dialog or the control is not created, so every DDX function does nothing
// before BuildWindow.
CWnd* DxItem(CDataExchange* dx, int id) {
  return dx && dx->m_pDlgWnd ? dx->m_pDlgWnd->GetDlgItem(id) : nullptr;
}
}  // namespace

// After this, calls on the member control act on the dialog's own control.
void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  CWnd* item = DxItem(dx, id);
  if (item && control.impl() != item->impl()) control.AttachImpl(item->impl());
}

void DDX_Text(CDataExchange* dx, int id, std::string& value) {
  CWnd* item = DxItem(dx, id);
  if (!item) return;
  if (dx->m_bSaveAndValidate)
    value = item->GetWindowText();
  else
    item->SetWindowText(value);
}

// On save, text that fails to parse becomes 0, because the ok result is not asked for.
void DDX_Text(CDataExchange* dx, int id, int& value) {
  if (!DxItem(dx, id)) return;
  if (dx->m_bSaveAndValidate)
    value = static_cast<int>(dx->m_pDlgWnd->GetDlgItemInt(id, nullptr, TRUE));
  else
    dx->m_pDlgWnd->SetDlgItemInt(id, static_cast<UINT>(value), TRUE);
}

void DDX_Text(CDataExchange* dx, int id, unsigned& value) {
  if (!DxItem(dx, id)) return;
  if (dx->m_bSaveAndValidate)
    value = dx->m_pDlgWnd->GetDlgItemInt(id, nullptr, FALSE);
  else
    dx->m_pDlgWnd->SetDlgItemInt(id, value, FALSE);
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
  auto* b = dynamic_cast<CButton*>(DxItem(dx, id));
  if (!b) return;
  if (dx->m_bSaveAndValidate)
    value = b->GetCheck();
  else
    b->SetCheck(value);
}

// value is an index within the group that detail::RadioGroup returns for id. On save the last
// checked button wins, and -1 means none is checked. On load, -1 or any out-of-range index
// unchecks them all.
void DDX_Radio(CDataExchange* dx, int id, int& value) {
  if (!DxItem(dx, id)) return;
  CDialog* d = dx->m_pDlgWnd;
  const std::vector<int> ids = detail::RadioGroup(*d, id);
  if (dx->m_bSaveAndValidate) {
    value = -1;
    for (size_t k = 0; k < ids.size(); ++k)
      if (d->IsDlgButtonChecked(ids[k])) value = static_cast<int>(k);
  } else {
    for (size_t k = 0; k < ids.size(); ++k) d->CheckDlgButton(ids[k], static_cast<int>(k) == value);
  }
}

void DDX_CBIndex(CDataExchange* dx, int id, int& value) {
  auto* c = dynamic_cast<CComboBox*>(DxItem(dx, id));
  if (!c) return;
  if (dx->m_bSaveAndValidate)
    value = c->GetCurSel();
  else
    c->SetCurSel(value);
}

void DDX_IPAddress(CDataExchange* dx, int id, DWORD& value) {
  auto* c = dynamic_cast<CIPAddressCtrl*>(DxItem(dx, id));
  if (!c) return;
  if (dx->m_bSaveAndValidate)
    c->GetAddress(value);
  else
    c->SetAddress(value);
}

void DDX_Slider(CDataExchange* dx, int id, int& value) {
  auto* c = dynamic_cast<CSliderCtrl*>(DxItem(dx, id));
  if (!c) return;
  if (dx->m_bSaveAndValidate)
    value = c->GetPos();
  else
    c->SetPos(value);
}
