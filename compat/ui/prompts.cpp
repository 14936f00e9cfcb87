// The user's answers, on screen: message boxes, file dialogs, pop-up menus
// and the colour dialog.
#include "compat/ui/prompts.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

#include <atomic>

#include "compat/ui/detail.h"

namespace compat::ui::detail {
namespace {

// Maps a dialog button id to the Qt standard button shown for it; any id not listed gets NoButton.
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

// Room a window manager's title bar takes beside the caption (icon, close,
// minimise and maximise buttons, margins).
constexpr int kTitleBarRoom = 160;

// A message box sized by its text alone may be narrower than its caption,
// which the title bar then cuts short: a row of the box's layout is made as
// wide as the caption and the title bar's buttons.
void WidenForCaption(QMessageBox& box) {
  // The caption can only be widened through a grid layout; if the box's layout is anything else,
  // the box is left as Qt sized it.
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
  // The caption is measured in the font the application gives sub-window title bars. For example,
  // a caption 200 pixels wide asks for a row 360 pixels wide.
  const int want = title.horizontalAdvance(box.windowTitle()) + kTitleBarRoom;
  // The spacer fills a new last row across every column. Its height is 0 and its policy Minimum,
  // so it makes the grid at least `want` wide without making it taller.
  grid->addItem(new QSpacerItem(want, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                grid->columnCount());
}

// "Name (*.a)|*.a|All (*.*)|*.*||" -> "Name (*.a);;All (*.*)"
QString QtFilter(const std::string& filter) {
  // For example, "Name (*.a)|*.a|All (*.*)|*.*||" splits into "Name (*.a)", "*.a", "All (*.*)",
  // "*.*" and three empty strings. These are read as name and pattern pairs.
  QStringList parts = qs(filter).split(QLatin1Char('|'));
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString name = parts[i], pat = parts[i + 1];
    // The trailing "||" gives an empty name next to an empty pattern, and that pair ends the list.
    // A lone name left without a pattern is dropped by the loop bound.
    if (name.isEmpty() && pat.isEmpty()) break;
    pat.replace(QLatin1Char(';'), QLatin1Char(' '));
    // A name that already shows its pattern in parentheses is kept as it is. Otherwise the pattern
    // is appended, so "Text|*.txt" becomes "Text (*.txt)".
    if (name.contains(QLatin1Char('(')) && name.contains(pat))
      out << name;
    else
      out << QStringLiteral("%1 (%2)").arg(name, pat);
  }
  // Qt name filters are separated by ";;".
  return out.join(QStringLiteral(";;"));
}

class ScreenPrompts final : public Prompts {
 public:
  int AnswerBox(const Box& b) override {
    QMessageBox box(b.parent);
    // An empty caption falls back to the application's name.
    box.setWindowTitle(qs(b.caption.empty() ? AppName() : b.caption));
    box.setText(qs(b.text));
    // Only the icon bits of the type choose the icon. Any other value leaves the box without one.
    switch (b.type & MB_ICONMASK) {
      case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
      case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
      case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
      case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
      default: break;
    }
    std::vector<QPushButton*> qb;
    // `qb` holds the buttons in the same order as `b.buttons`, so a clicked button's index leads
    // back to its id.
    for (int id : b.buttons) qb.push_back(box.addButton(ToStd(id)));
    // `b.buttons` must not be empty, and `b.def` must be an index into it.
    box.setDefaultButton(qb[b.def]);
    WidenForCaption(box);
    box.exec();
    // Closed without a button: Cancel where there is one, else the default.
    int answer = b.buttons.back() == IDCANCEL || b.buttons.size() == 1 ? b.buttons.back() : b.buttons[b.def];
    for (size_t i = 0; i < qb.size(); ++i)
      if (box.clickedButton() == qb[i]) answer = b.buttons[i];
    return answer;
  }

  std::vector<std::string> ChooseFiles(const Files& f) override {
    QFileDialog fd(f.parent, qs(f.title));
    fd.setOption(QFileDialog::DontUseNativeDialog, true);
    fd.setNameFilter(QtFilter(f.filter));
    if (!f.def_ext.empty()) fd.setDefaultSuffix(qs(f.def_ext));
    if (!f.file_name.empty()) fd.selectFile(qs(f.file_name));
    if (f.open) {
      fd.setAcceptMode(QFileDialog::AcceptOpen);
      // `multi` counts only when opening; a save dialog always returns at most one path.
      fd.setFileMode(f.multi ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    } else {
      fd.setAcceptMode(QFileDialog::AcceptSave);
      fd.setFileMode(QFileDialog::AnyFile);
      // Qt asks before overwriting by default, so the question is switched off unless
      // OFN_OVERWRITEPROMPT is set.
      if (!(f.flags & OFN_OVERWRITEPROMPT)) fd.setOption(QFileDialog::DontConfirmOverwrite, true);
    }
    std::vector<std::string> paths;
    // A cancelled dialog gives no paths.
    if (fd.exec() != QDialog::Accepted) return paths;
    for (const QString& p : fd.selectedFiles()) paths.push_back(ss(p));
    return paths;
  }

  UINT_PTR ChooseFromMenu(const std::vector<CMenu::Item>& items, CPoint at, QWidget* parent) override {
    QMenu menu(parent);
    for (auto& it : items) {
      if (it.flags & MF_SEPARATOR) {
        menu.addSeparator();
        continue;
      }
      QAction* a = menu.addAction(qs(it.text));
      // The entry's command is kept in the action's data, so the chosen action leads back to it
      // after exec.
      a->setData(QVariant::fromValue<qulonglong>(it.id));
      // Greyed and disabled entries are shown but cannot be chosen.
      a->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
      if (it.flags & MF_CHECKED) {
        a->setCheckable(true);
        a->setChecked(true);
      }
    }
    QAction* a = menu.exec(QPoint(at.x, at.y));
    // Dismissing the menu gives 0.
    return a ? static_cast<UINT_PTR>(a->data().toULongLong()) : 0;
  }

  int64_t ChooseColor(COLORREF start, QWidget* parent) override {
    QColor c = QColorDialog::getColor(QColor(GetRValue(start), GetGValue(start), GetBValue(start)), parent);
    // A cancelled dialog gives an invalid colour, and that becomes -1. The int64_t result keeps -1
    // apart from every COLORREF.
    return c.isValid() ? static_cast<int64_t>(RGB(c.red(), c.green(), c.blue())) : -1;
  }

  void ModalRunning(CDialog&) override {}
};

// Null means the on-screen prompts answer.
std::atomic<Prompts*> g_prompts{nullptr};

}  // namespace

Prompts& OnScreen() {
  // Built on first use and kept until the program exits, so the reference returned is always
  // usable.
  static ScreenPrompts screen;
  return screen;
}

Prompts& Ask() {
  Prompts* p = g_prompts.load();
  return p ? *p : OnScreen();
}

// The caller keeps ownership; null brings back the on-screen prompts.
void SetPrompts(Prompts* prompts) { g_prompts = prompts; }

}  // namespace compat::ui::detail
