// Message boxes, file dialogs and pop-up menus; the user answers through
// the installed prompts (prompts.h).
#include <QCursor>

#include "compat/ui/detail.h"
#include "compat/ui/prompts.h"

using namespace compat::ui;
using detail::WndImpl;

namespace {

// Maps the button bits of `type` to the box's button ids in display order. For example,
// MB_YESNOCANCEL gives {IDYES, IDNO, IDCANCEL}, and any type not listed here gives only {IDOK}.
std::vector<int> Buttons(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
  }
}

// The window a box or file dialog of `owner` sits on: the owner's, else the
// innermost modal dialog's.
QWidget* ParentFor(QWidget* owner) {
  // window() climbs to the owner's top-level window, so a box owned by a child control sits on
  // that control's dialog or frame.
  QWidget* parent = owner ? owner->window() : nullptr;
  return parent ? parent : detail::ModalParentWidget();
}

// Fills in the prompt request and hands it to the installed prompts. It runs on the GUI thread,
// either called directly or posted there by MessageBox.
int ShowBox(const std::weak_ptr<WndImpl>& owner, const std::string& text, const std::string& caption,
            UINT type, bool from_gui) {
  detail::Prompts::Box box;
  box.text = text;
  box.caption = caption;
  box.type = type;
  box.buttons = Buttons(type);
  // Bits 8 and 9 of `type` give the index of the default button. For example, 0x100 with MB_YESNO
  // gives 1 (IDNO), while 0x200 with plain OK points past the buttons and falls back to 0.
  box.def = (type >> 8) & 3;
  if (box.def >= box.buttons.size()) box.def = 0;
  box.from_gui_thread = from_gui;
  // The owner is held weakly, so a window destroyed before a posted box runs is not used as the
  // parent.
  if (auto o = owner.lock()) box.parent = o->widget.data();
  box.parent = ParentFor(box.parent);
  return detail::Ask().AnswerBox(box);
}

}  // namespace

// On the GUI thread the box is shown at once. Any other thread posts it to the GUI thread and
// blocks until the user answers.
int MessageBox(CWnd* owner, const std::string& text, const std::string& caption, UINT type) {
  std::weak_ptr<WndImpl> weak;
  if (owner) weak = owner->impl();
  if (IsGuiThread()) return ShowBox(weak, text, caption, type, true);
  // Without a running GUI nothing is shown, and 0 comes back, which matches none of the button
  // ids.
  if (!GuiReady()) return 0;
  // The GUI thread shows the box; this thread waits for the answer.
  auto p = std::make_shared<std::promise<int>>();
  auto fut = p->get_future();
  // The lambda captures the strings by value and shares the promise, so both outlive this call.
  // The future then hands back whichever button ShowBox returns.
  detail::Post([p, weak, text, caption, type] { p->set_value(ShowBox(weak, text, caption, type, false)); });
  return fut.get();
}

// Has no owner and an empty caption.
int AfxMessageBox(const std::string& text, UINT type) { return MessageBox(nullptr, text, "", type); }

// ---- file dialogs -------------------------------------------------------------------------

CFileDialog::CFileDialog(BOOL open, const char* defExt, const char* fileName, DWORD flags,
                         const char* filter, CWnd* parent)
    : m_open(open != 0),
      m_defExt(defExt ? defExt : ""),
      m_fileName(fileName ? fileName : ""),
      m_filter(filter ? filter : ""),
      m_flags(flags),
      m_parent(parent) {}

// Off the GUI thread, nothing is asked and the result is IDCANCEL. Multiple selection is allowed
// only for open dialogs. The result is IDOK whenever at least one path came back.
INT_PTR CFileDialog::DoModal() {
  if (!IsGuiThread()) return IDCANCEL;
  detail::Prompts::Files files;
  files.open = m_open;
  files.multi = m_open && (m_flags & OFN_ALLOWMULTISELECT);
  files.flags = m_flags;
  files.title = m_title;
  files.filter = m_filter;
  files.file_name = m_fileName;
  files.def_ext = m_defExt;
  files.parent = ParentFor(m_parent && m_parent->impl() ? m_parent->impl()->widget.data() : nullptr);
  m_paths = detail::Ask().ChooseFiles(files);
  return m_paths.empty() ? IDCANCEL : IDOK;
}

std::string CFileDialog::GetPathName() const { return m_paths.empty() ? std::string() : m_paths[0]; }

std::string CFileDialog::GetFileName() const {
  std::string p = GetPathName();
  // Paths are split at '/' only.
  size_t s = p.find_last_of('/');
  return s == std::string::npos ? p : p.substr(s + 1);
}

// For example, "a.tar.gz" gives "gz", and a name without a dot gives "".
std::string CFileDialog::GetFileExt() const {
  std::string n = GetFileName();
  size_t d = n.find_last_of('.');
  return d == std::string::npos ? std::string() : n.substr(d + 1);
}

// For example, "/x/y.txt" gives "/x". A path with no '/' gives "", and so does "/y.txt".
std::string CFileDialog::GetFolderPath() const {
  std::string p = GetPathName();
  size_t s = p.find_last_of('/');
  return s == std::string::npos ? std::string() : p.substr(0, s);
}

// A POSITION holds a 1-based index into m_paths, because null has to mean "no more".
POSITION CFileDialog::GetStartPosition() const {
  return m_paths.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(1));
}

// With two paths, position 1 returns paths[0] and moves to 2. Position 2 returns paths[1] and sets
// pos to null.
std::string CFileDialog::GetNextPathName(POSITION& pos) const {
  size_t i = static_cast<size_t>(reinterpret_cast<uintptr_t>(pos));
  if (i == 0 || i > m_paths.size()) {
    pos = nullptr;
    return {};
  }
  std::string out = m_paths[i - 1];
  pos = i < m_paths.size() ? reinterpret_cast<POSITION>(static_cast<uintptr_t>(i + 1)) : nullptr;
  return out;
}

// ---- pop-up menus -----------------------------------------------------------------------------

CMenu::CMenu() = default;
CMenu::~CMenu() = default;

// Clears any earlier items. Until this is called, AppendMenu refuses items.
BOOL CMenu::CreatePopupMenu() {
  m_created = true;
  m_items.clear();
  return TRUE;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, const std::string& text) {
  if (!m_created) return FALSE;
  m_items.push_back(Item{flags, id, text});
  return TRUE;
}

BOOL CMenu::DestroyMenu() {
  m_created = false;
  m_items.clear();
  return TRUE;
}

// With TPM_RETURNCMD, the chosen id (0 for none) is returned and no command is sent. Otherwise the
// choice reaches the owner later through a posted OnCommand.
BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner) {
  if (!m_created || !IsGuiThread()) return FALSE;
  QWidget* parent = owner && owner->impl() ? owner->impl()->widget.data() : detail::ModalParentWidget();
  UINT_PTR chosen = detail::Ask().ChooseFromMenu(m_items, CPoint{x, y}, parent);
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  if (!chosen) return FALSE;
  if (owner && owner->impl()) {
    std::weak_ptr<WndImpl> weak = owner->impl();
    UINT id = static_cast<UINT>(chosen);
    detail::Post([weak, id] {
      auto impl = weak.lock();
      // Between posting and running, the owner may have been destroyed or lost its widget.
      if (impl && impl->owner && impl->widget) impl->owner->OnCommand(id, 0);
    });
  }
  return TRUE;
}

// Reports global screen coordinates.
BOOL GetCursorPos(CPoint* pt) {
  if (!pt) return FALSE;
  QPoint p = QCursor::pos();
  pt->x = p.x();
  pt->y = p.y();
  return TRUE;
}
