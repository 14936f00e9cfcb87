// Message boxes, file dialogs and pop-up menus.
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include "compat/ui/detail.h"

using namespace compat::ui;
using detail::qs;
using detail::ss;
using detail::WndImpl;

namespace {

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

QMessageBox::StandardButton ToStd(int id) {
  switch (id) {
    case IDOK: return QMessageBox::Ok;
    case IDCANCEL: return QMessageBox::Cancel;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    case IDIGNORE: return QMessageBox::Ignore;
    case IDYES: return QMessageBox::Yes;
    case IDNO: return QMessageBox::No;
    default: return QMessageBox::NoButton;
  }
}

int ShowBox(const std::weak_ptr<WndImpl>& owner, const std::string& text, const std::string& caption,
            UINT type, bool from_gui) {
  std::vector<int> buttons = Buttons(type);
  size_t def = (type >> 8) & 3;
  if (def >= buttons.size()) def = 0;
  int answer = buttons[def];
  auto& t = detail::Test();
  if (t.scripting) {
    std::lock_guard<std::mutex> lk(t.mu);
    detail::TakeAnswer(t.box_answers, answer);
  } else {
    QWidget* parent = nullptr;
    if (auto o = owner.lock()) parent = o->widget.data();
    if (parent) parent = parent->window();
    if (!parent) parent = detail::ModalParentWidget();
    QMessageBox box(parent);
    box.setWindowTitle(qs(caption.empty() ? AppName() : caption));
    box.setText(qs(text));
    switch (type & MB_ICONMASK) {
      case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
      case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
      case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
      case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
      default: break;
    }
    std::vector<QPushButton*> qb;
    for (int b : buttons) qb.push_back(box.addButton(ToStd(b)));
    box.setDefaultButton(qb[def]);
    box.exec();
    answer = buttons.back() == IDCANCEL || buttons.size() == 1 ? buttons.back() : buttons[def];
    for (size_t i = 0; i < qb.size(); ++i)
      if (box.clickedButton() == qb[i]) answer = buttons[i];
  }
  std::lock_guard<std::mutex> lk(t.mu);
  t.boxes.push_back(test::MessageBoxRecord{text, caption, type, answer, from_gui});
  return answer;
}

}  // namespace

int MessageBox(CWnd* owner, const std::string& text, const std::string& caption, UINT type) {
  std::weak_ptr<WndImpl> weak;
  if (owner) weak = owner->impl();
  if (IsGuiThread()) return ShowBox(weak, text, caption, type, true);
  if (!GuiReady()) return 0;
  // The GUI thread shows the box; this thread waits for the answer.
  auto p = std::make_shared<std::promise<int>>();
  auto fut = p->get_future();
  detail::Post([p, weak, text, caption, type] { p->set_value(ShowBox(weak, text, caption, type, false)); });
  return fut.get();
}

int AfxMessageBox(const std::string& text, UINT type) { return MessageBox(nullptr, text, "", type); }

// ---- file dialogs -------------------------------------------------------------------------

namespace {

// "Name (*.a)|*.a|All (*.*)|*.*||" -> "Name (*.a);;All (*.*)"
QString QtFilter(const std::string& filter) {
  QStringList parts = qs(filter).split(QLatin1Char('|'));
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString name = parts[i], pat = parts[i + 1];
    if (name.isEmpty() && pat.isEmpty()) break;
    pat.replace(QLatin1Char(';'), QLatin1Char(' '));
    if (name.contains(QLatin1Char('(')) && name.contains(pat))
      out << name;
    else
      out << QStringLiteral("%1 (%2)").arg(name, pat);
  }
  return out.join(QStringLiteral(";;"));
}

}  // namespace

CFileDialog::CFileDialog(BOOL open, const char* defExt, const char* fileName, DWORD flags,
                         const char* filter, CWnd* parent)
    : m_open(open != 0),
      m_defExt(defExt ? defExt : ""),
      m_fileName(fileName ? fileName : ""),
      m_filter(filter ? filter : ""),
      m_flags(flags),
      m_parent(parent) {}

INT_PTR CFileDialog::DoModal() {
  if (!IsGuiThread()) return IDCANCEL;
  m_paths.clear();
  bool multi = m_open && (m_flags & OFN_ALLOWMULTISELECT);
  auto& t = detail::Test();
  {
    std::lock_guard<std::mutex> lk(t.mu);
    t.files.push_back(test::FileDialogRecord{m_open, multi, m_title, m_filter, m_fileName});
  }
  if (t.scripting) {
    std::lock_guard<std::mutex> lk(t.mu);
    detail::TakeAnswer(t.file_answers, m_paths);
    if (!multi && m_paths.size() > 1) m_paths.resize(1);
    return m_paths.empty() ? IDCANCEL : IDOK;
  }
  QWidget* parent = m_parent && m_parent->impl() ? m_parent->impl()->widget.data() : nullptr;
  if (parent) parent = parent->window();
  if (!parent) parent = detail::ModalParentWidget();
  QFileDialog fd(parent, qs(m_title));
  fd.setOption(QFileDialog::DontUseNativeDialog, true);
  fd.setNameFilter(QtFilter(m_filter));
  if (!m_defExt.empty()) fd.setDefaultSuffix(qs(m_defExt));
  if (!m_fileName.empty()) fd.selectFile(qs(m_fileName));
  if (m_open) {
    fd.setAcceptMode(QFileDialog::AcceptOpen);
    fd.setFileMode(multi ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  } else {
    fd.setAcceptMode(QFileDialog::AcceptSave);
    fd.setFileMode(QFileDialog::AnyFile);
    if (!(m_flags & OFN_OVERWRITEPROMPT)) fd.setOption(QFileDialog::DontConfirmOverwrite, true);
  }
  if (fd.exec() != QDialog::Accepted) return IDCANCEL;
  for (const QString& f : fd.selectedFiles()) m_paths.push_back(ss(f));
  return m_paths.empty() ? IDCANCEL : IDOK;
}

std::string CFileDialog::GetPathName() const { return m_paths.empty() ? std::string() : m_paths[0]; }

std::string CFileDialog::GetFileName() const {
  std::string p = GetPathName();
  size_t s = p.find_last_of('/');
  return s == std::string::npos ? p : p.substr(s + 1);
}

std::string CFileDialog::GetFileExt() const {
  std::string n = GetFileName();
  size_t d = n.find_last_of('.');
  return d == std::string::npos ? std::string() : n.substr(d + 1);
}

std::string CFileDialog::GetFolderPath() const {
  std::string p = GetPathName();
  size_t s = p.find_last_of('/');
  return s == std::string::npos ? std::string() : p.substr(0, s);
}

POSITION CFileDialog::GetStartPosition() const {
  return m_paths.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(1));
}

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

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner) {
  if (!m_created || !IsGuiThread()) return FALSE;
  UINT_PTR chosen = 0;
  auto& t = detail::Test();
  if (t.scripting) {
    std::lock_guard<std::mutex> lk(t.mu);
    detail::TakeAnswer(t.menu_answers, chosen);
    // Only an enabled entry of this menu can be chosen.
    bool found = false;
    for (auto& it : m_items)
      if (chosen && it.id == chosen && !(it.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED))) found = true;
    if (!found) chosen = 0;
  } else {
    QWidget* parent = owner && owner->impl() ? owner->impl()->widget.data() : detail::ModalParentWidget();
    QMenu menu(parent);
    for (auto& it : m_items) {
      if (it.flags & MF_SEPARATOR) {
        menu.addSeparator();
        continue;
      }
      QAction* a = menu.addAction(qs(it.text));
      a->setData(QVariant::fromValue<qulonglong>(it.id));
      a->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
      if (it.flags & MF_CHECKED) {
        a->setCheckable(true);
        a->setChecked(true);
      }
    }
    QAction* a = menu.exec(QPoint(x, y));
    if (a) chosen = static_cast<UINT_PTR>(a->data().toULongLong());
  }
  {
    std::lock_guard<std::mutex> lk(t.mu);
    t.menus.push_back(test::MenuRecord{m_items, static_cast<int>(chosen)});
  }
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  if (!chosen) return FALSE;
  if (owner && owner->impl()) {
    std::weak_ptr<WndImpl> weak = owner->impl();
    UINT id = static_cast<UINT>(chosen);
    detail::Post([weak, id] {
      auto impl = weak.lock();
      if (impl && impl->owner && impl->widget) impl->owner->OnCommand(id, 0);
    });
  }
  return TRUE;
}

BOOL GetCursorPos(CPoint* pt) {
  if (!pt) return FALSE;
  QPoint p = QCursor::pos();
  pt->x = p.x();
  pt->y = p.y();
  return TRUE;
}
