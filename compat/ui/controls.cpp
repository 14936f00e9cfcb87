// The controls: widgets, notifications and the control classes.
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QTabBar>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidgetAction>

#include "compat/ui/detail.h"

using namespace compat::ui;
using detail::qs;
using detail::ss;
using detail::WndImpl;

namespace compat::ui::detail {
namespace {

void SendCommand(WndImpl* impl, UINT code) {
  if (impl->dialog && !impl->quiet) impl->dialog->OnCommand(static_cast<UINT>(impl->id), code);
}

void SendNotify(WndImpl* impl, NMHDR* hdr) {
  if (!impl->dialog || impl->quiet) return;
  hdr->hwndFrom = impl->owner;
  hdr->idFrom = static_cast<UINT_PTR>(impl->id);
  LRESULT r = 0;
  impl->dialog->OnNotify(hdr, &r);
}

// Report list view.
class KTable : public QTableWidget {
 public:
  explicit KTable(WndImpl* impl, QWidget* parent) : QTableWidget(parent), impl_(impl) {}
  bool syncing = false;

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    FlushListSync(impl_);
    if (e->button() == Qt::RightButton) {
      // The row under the mouse becomes the selection unless it is part of it.
      int row = rowAt(e->position().toPoint().y());
      if (row >= 0 && !selectionModel()->isRowSelected(row, QModelIndex())) {
        clearSelection();
        setCurrentCell(row, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      }
      e->accept();
      return;
    }
    QTableWidget::mousePressEvent(e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    QPoint p = e->position().toPoint();
    if (e->button() == Qt::RightButton) {
      e->accept();
      Item(NM_RCLICK, p);
      return;
    }
    QTableWidget::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton) Item(NM_CLICK, p);
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    QTableWidget::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton) Item(NM_DBLCLK, e->position().toPoint());
  }
  void contextMenuEvent(QContextMenuEvent* e) override { e->accept(); }
  void keyPressEvent(QKeyEvent* e) override {
    FlushListSync(impl_);
    QTableWidget::keyPressEvent(e);
  }

 private:
  void Item(UINT code, QPoint p) {
    NMITEMACTIVATE n;
    n.hdr.code = code;
    n.iItem = rowAt(p.y());
    n.iSubItem = n.iItem >= 0 ? columnAt(p.x()) : -1;
    n.ptAction = CPoint{p.x(), p.y()};
    SendNotify(impl_, &n.hdr);
  }
  WndImpl* impl_;
};

// Tab strip with the page area below it.
class KTab : public QFrame {
 public:
  explicit KTab(QWidget* parent) : QFrame(parent) {
    bar = new QTabBar(this);
    bar->setDrawBase(true);
    bar->setExpanding(false);
    setFrameShape(QFrame::StyledPanel);
  }
  QTabBar* bar;

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QFrame::resizeEvent(e);
    bar->setGeometry(0, 0, width(), kBarHeight);
  }

 public:
  static constexpr int kBarHeight = 24;
};

class KIp : public QWidget {
 public:
  explicit KIp(QWidget* parent) : QWidget(parent) {
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    for (int i = 0; i < 4; ++i) {
      f[i] = new QLineEdit(this);
      f[i]->setValidator(new QIntValidator(0, 255, f[i]));
      f[i]->setMaxLength(3);
      f[i]->setAlignment(Qt::AlignCenter);
      lay->addWidget(f[i]);
      if (i < 3) {
        auto* dot = new QLabel(QStringLiteral("."), this);
        lay->addWidget(dot);
      }
    }
  }
  QLineEdit* f[4];
};

const COLORREF kPalette[] = {
    RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),     RGB(128, 128, 0),
    RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128),   RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),     RGB(255, 255, 0),
    RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255),   RGB(255, 255, 255),
    RGB(255, 128, 0),   RGB(128, 64, 0),  RGB(255, 128, 192), RGB(64, 128, 255),
};
constexpr int kPaletteSize = static_cast<int>(sizeof(kPalette) / sizeof(kPalette[0]));

// Cell and heading alignment of a report list column format.
Qt::Alignment ColumnAlignment(int fmt) {
  Qt::Alignment a = fmt == LVCFMT_CENTER ? Qt::AlignHCenter : fmt == LVCFMT_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
  return a | Qt::AlignVCenter;
}

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

QIcon Swatch(COLORREF c) {
  QPixmap pm(16, 16);
  pm.fill(ToQColor(c));
  return QIcon(pm);
}

}  // namespace

void PaintColorButton(WndImpl* impl) {
  auto* b = qobject_cast<QToolButton*>(impl->widget.data());
  if (!b) return;
  bool automatic = impl->color == static_cast<COLORREF>(-1);
  b->setIcon(Swatch(automatic ? impl->auto_color : impl->color));
  b->setText(automatic ? qs(impl->auto_label) : QString());
}

void ColorChooseAuto(WndImpl* impl) {
  impl->color = static_cast<COLORREF>(-1);
  PaintColorButton(impl);
}

void ColorChoosePalette(WndImpl* impl, int index) {
  if (index < 0 || index >= kPaletteSize) return;
  impl->color = kPalette[index];
  PaintColorButton(impl);
}

void ColorChooseOther(WndImpl* impl) {
  COLORREF start = impl->color == static_cast<COLORREF>(-1) ? impl->auto_color : impl->color;
  int64_t answer = -1;
  auto& t = Test();
  if (t.scripting) {
    std::lock_guard<std::mutex> lk(t.mu);
    detail::TakeAnswer(t.color_answers, answer);
  } else {
    QColor c = QColorDialog::getColor(ToQColor(start), impl->widget ? impl->widget->window() : nullptr);
    if (c.isValid()) answer = RGB(c.red(), c.green(), c.blue());
  }
  if (answer < 0) return;
  impl->color = static_cast<COLORREF>(answer) & 0xFFFFFF;
  PaintColorButton(impl);
}

QWidget* MakeControl(const std::shared_ptr<WndImpl>& sp, const std::string& text, const CRect& rect,
                     QWidget* parent) {
  WndImpl* impl = sp.get();
  QWidget* w = nullptr;
  uint32_t st = impl->style;
  switch (impl->kind) {
    case Ctl::Static: {
      auto* l = new QLabel(qs(text), parent);
      Qt::Alignment a = Qt::AlignVCenter;
      a |= (st & kCenter) ? Qt::AlignHCenter : (st & kRight) ? Qt::AlignRight : Qt::AlignLeft;
      l->setAlignment(a);
      l->setWordWrap(rect.Height() > 30);
      w = l;
      break;
    }
    case Ctl::GroupBox:
      w = new QGroupBox(qs(text), parent);
      break;
    case Ctl::PushButton: {
      auto* b = new QPushButton(qs(text), parent);
      b->setAutoDefault(false);
      b->setDefault((st & kDefault) != 0);
      QObject::connect(b, &QPushButton::clicked, b, [impl] { SendCommand(impl, BN_CLICKED); });
      w = b;
      break;
    }
    case Ctl::CheckBox: {
      auto* b = new QCheckBox(qs(text), parent);
      QObject::connect(b, &QCheckBox::clicked, b, [impl] { SendCommand(impl, BN_CLICKED); });
      w = b;
      break;
    }
    case Ctl::RadioButton: {
      auto* b = new QRadioButton(qs(text), parent);
      b->setAutoExclusive(false);
      QObject::connect(b, &QRadioButton::clicked, b, [impl, b] {
        b->setChecked(true);
        if (impl->dialog)
          for (const auto& def : impl->dialog->Controls()) {
            if (def.kind != Ctl::RadioButton || def.id == impl->id) continue;
            CWnd* other = impl->dialog->GetDlgItem(def.id);
            if (other && other->impl()->radio_group == impl->radio_group)
              if (auto* ob = qobject_cast<QRadioButton*>(other->impl()->widget.data())) ob->setChecked(false);
          }
        SendCommand(impl, BN_CLICKED);
      });
      w = b;
      break;
    }
    case Ctl::Edit: {
      auto* e = new QLineEdit(qs(text), parent);
      if (st & kPassword) e->setEchoMode(QLineEdit::Password);
      if (st & kReadOnly) e->setReadOnly(true);
      if (st & kNumber)
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
      QObject::connect(e, &QLineEdit::textChanged, e, [impl] { SendCommand(impl, EN_CHANGE); });
      w = e;
      break;
    }
    case Ctl::Combo: {
      auto* c = new QComboBox(parent);
      c->setEditable(false);
      QObject::connect(c, &QComboBox::activated, c, [impl](int) { SendCommand(impl, CBN_SELCHANGE); });
      w = c;
      break;
    }
    case Ctl::List: {
      auto* t = new KTable(impl, parent);
      t->verticalHeader()->hide();
      t->verticalHeader()->setDefaultSectionSize(22);
      t->setSelectionBehavior(QAbstractItemView::SelectRows);
      t->setSelectionMode(QAbstractItemView::ExtendedSelection);
      t->setEditTriggers(QAbstractItemView::NoEditTriggers);
      t->setShowGrid(false);
      t->setWordWrap(false);
      t->horizontalHeader()->setHighlightSections(false);
      t->horizontalHeader()->setSectionsClickable(!(st & kNoSortHeader));
      t->horizontalHeader()->setStretchLastSection(false);
      QObject::connect(t->horizontalHeader(), &QHeaderView::sectionClicked, t, [impl](int col) {
        NMHEADER n;
        n.hdr.code = HDN_ITEMCLICK;
        n.iItem = col;
        SendNotify(impl, &n.hdr);
      });
      QObject::connect(t, &QTableWidget::itemSelectionChanged, t, [impl, t] {
        if (t->syncing) return;
        std::lock_guard<std::mutex> lk(impl->list.mu);
        for (auto& r : impl->list.rows) r.selected = false;
        for (const QModelIndex& ix : t->selectionModel()->selectedRows())
          if (ix.row() >= 0 && static_cast<size_t>(ix.row()) < impl->list.rows.size())
            impl->list.rows[static_cast<size_t>(ix.row())].selected = true;
      });
      w = t;
      break;
    }
    case Ctl::Tree: {
      auto* t = new QTreeWidget(parent);
      t->setHeaderHidden(true);
      t->setColumnCount(1);
      QObject::connect(t, &QTreeWidget::currentItemChanged, t,
                       [impl](QTreeWidgetItem* cur, QTreeWidgetItem* prev) {
                         NMTREEVIEW n;
                         n.hdr.code = TVN_SELCHANGED;
                         n.itemOld.hItem = reinterpret_cast<HTREEITEM>(prev);
                         n.itemNew.hItem = reinterpret_cast<HTREEITEM>(cur);
                         if (prev) n.itemOld.lParam = static_cast<LPARAM>(prev->data(0, Qt::UserRole).toULongLong());
                         if (cur) n.itemNew.lParam = static_cast<LPARAM>(cur->data(0, Qt::UserRole).toULongLong());
                         SendNotify(impl, &n.hdr);
                       });
      w = t;
      break;
    }
    case Ctl::Tab: {
      auto* t = new KTab(parent);
      QObject::connect(t->bar, &QTabBar::currentChanged, t, [impl](int) {
        NMHDR n;
        n.code = TCN_SELCHANGE;
        SendNotify(impl, &n);
      });
      w = t;
      break;
    }
    case Ctl::Slider: {
      auto* s = new QSlider(Qt::Horizontal, parent);
      s->setRange(0, 100);
      s->setSingleStep(1);
      s->setPageStep(10);
      w = s;
      break;
    }
    case Ctl::DateTime: {
      auto* d = new QDateTimeEdit(QDateTime::currentDateTime(), parent);
      if (st & kTimeFormat) {
        d->setDisplayFormat(QStringLiteral("HH:mm:ss"));
      } else {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
      }
      w = d;
      break;
    }
    case Ctl::IPAddress:
      w = new KIp(parent);
      break;
    case Ctl::ColorButton: {
      auto* b = new QToolButton(parent);
      b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
      b->setPopupMode(QToolButton::InstantPopup);
      QObject::connect(b, &QToolButton::clicked, b, [impl, b] {
        QMenu menu(b);
        if (impl->auto_enabled)
          QObject::connect(menu.addAction(Swatch(impl->auto_color), qs(impl->auto_label)),
                           &QAction::triggered, b, [impl] { ColorChooseAuto(impl); });
        auto* grid_host = new QWidget(&menu);
        auto* grid = new QGridLayout(grid_host);
        grid->setSpacing(2);
        int cols = impl->palette_columns > 0 ? impl->palette_columns : 5;
        for (int i = 0; i < kPaletteSize; ++i) {
          auto* cb = new QToolButton(grid_host);
          cb->setIcon(Swatch(kPalette[i]));
          cb->setAutoRaise(true);
          QObject::connect(cb, &QToolButton::clicked, &menu, [impl, i, &menu] {
            ColorChoosePalette(impl, i);
            menu.close();
          });
          grid->addWidget(cb, i / cols, i % cols);
        }
        auto* wa = new QWidgetAction(&menu);
        wa->setDefaultWidget(grid_host);
        menu.addAction(wa);
        if (impl->other_enabled)
          QObject::connect(menu.addAction(qs(impl->other_label)), &QAction::triggered, b,
                           [impl] { ColorChooseOther(impl); });
        menu.exec(b->mapToGlobal(QPoint(0, b->height())));
      });
      w = b;
      break;
    }
  }
  w->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
  if (impl->kind == Ctl::ColorButton) PaintColorButton(impl);
  if (impl->kind == Ctl::List) SyncList(impl);
  return w;
}

std::string ControlText(WndImpl* impl) {
  QWidget* w = impl->widget.data();
  if (!w) return {};
  if (auto* l = qobject_cast<QLabel*>(w)) return ss(l->text());
  if (auto* g = qobject_cast<QGroupBox*>(w)) return ss(g->title());
  if (auto* e = qobject_cast<QLineEdit*>(w)) return ss(e->text());
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentIndex() < 0 ? std::string() : ss(c->currentText());
  if (auto* d = qobject_cast<QDateTimeEdit*>(w)) return ss(d->text());
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return ss(b->text());
  if (impl->kind == Ctl::IPAddress) {
    auto* ip = static_cast<KIp*>(w);
    std::string s;
    for (int i = 0; i < 4; ++i) {
      if (i) s += '.';
      s += ip->f[i]->text().isEmpty() ? std::string("0") : ss(ip->f[i]->text());
    }
    return s;
  }
  return ss(w->windowTitle());
}

void SetControlText(WndImpl* impl, const std::string& text) {
  QWidget* w = impl->widget.data();
  if (!w) return;
  if (auto* l = qobject_cast<QLabel*>(w)) return l->setText(qs(text));
  if (auto* g = qobject_cast<QGroupBox*>(w)) return g->setTitle(qs(text));
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->setText(qs(text));
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->setText(qs(text));
  if (auto* c = qobject_cast<QComboBox*>(w)) {
    int i = c->findText(qs(text));
    detail::Quiet quiet(impl);
    c->setCurrentIndex(i);
    return;
  }
  if (impl->kind == Ctl::IPAddress) {
    auto* ip = static_cast<KIp*>(w);
    QStringList parts = qs(text).split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i) ip->f[i]->setText(i < parts.size() ? parts[i].trimmed() : QString());
    return;
  }
  w->setWindowTitle(qs(text));
}

void RequestListSync(const std::shared_ptr<WndImpl>& impl) {
  {
    std::lock_guard<std::mutex> lk(impl->list.mu);
    if (impl->list.sync_queued) return;
    impl->list.sync_queued = true;
  }
  // Input on the list may have flushed it before this runs.
  Post([impl] { FlushListSync(impl.get()); });
}

void FlushListSync(WndImpl* impl) {
  bool queued;
  {
    std::lock_guard<std::mutex> lk(impl->list.mu);
    queued = impl->list.sync_queued;
  }
  if (queued) SyncList(impl);
}

void SyncList(WndImpl* impl) {
  std::vector<ListColumn> cols;
  std::vector<ListRow> rows;
  DWORD ex;
  {
    std::lock_guard<std::mutex> lk(impl->list.mu);
    impl->list.sync_queued = false;
    cols = impl->list.cols;
    rows = impl->list.rows;
    ex = impl->list.ex_style;
  }
  auto* t = dynamic_cast<KTable*>(impl->widget.data());
  if (!t) return;
  t->syncing = true;
  t->setShowGrid((ex & LVS_EX_GRIDLINES) != 0);
  int ncol = static_cast<int>(cols.size());
  if (t->columnCount() != ncol) t->setColumnCount(ncol);
  for (int c = 0; c < ncol; ++c) {
    auto* h = t->horizontalHeaderItem(c);
    if (!h) {
      h = new QTableWidgetItem;
      t->setHorizontalHeaderItem(c, h);
    }
    if (h->text() != qs(cols[c].heading)) h->setText(qs(cols[c].heading));
    h->setTextAlignment(ColumnAlignment(cols[c].fmt));
    if (t->columnWidth(c) != cols[c].width) t->setColumnWidth(c, cols[c].width);
  }
  int nrow = static_cast<int>(rows.size());
  if (t->rowCount() != nrow) t->setRowCount(nrow);
  QItemSelection sel;
  for (int r = 0; r < nrow; ++r) {
    for (int c = 0; c < ncol; ++c) {
      QString text = static_cast<size_t>(c) < rows[r].cells.size() ? qs(rows[r].cells[c]) : QString();
      auto* it = t->item(r, c);
      if (!it) {
        it = new QTableWidgetItem(text);
        it->setTextAlignment(ColumnAlignment(cols[c].fmt));
        t->setItem(r, c, it);
      } else if (it->text() != text) {
        it->setText(text);
      }
    }
    if (rows[r].selected && ncol > 0)
      sel.select(t->model()->index(r, 0), t->model()->index(r, ncol - 1));
  }
  t->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
  t->syncing = false;
}

// A tab control's calls work on the tab strip inside its frame.
template <>
QTabBar* As<QTabBar>(WndImpl* impl) {
  auto* t = dynamic_cast<KTab*>(impl ? impl->widget.data() : nullptr);
  return t ? t->bar : nullptr;
}

// The address control has no meta-object of its own.
template <>
KIp* As<KIp>(WndImpl* impl) {
  return dynamic_cast<KIp*>(impl ? impl->widget.data() : nullptr);
}

}  // namespace compat::ui::detail

using detail::As;

// ---- CStatic, CButton, CEdit -------------------------------------------------------

void CStatic::SetIcon(HICON icon) {
  detail::DoOnWidget<QLabel>(m_impl,
                             [icon](QLabel* l) { l->setPixmap(detail::IconOf(icon).pixmap(32, 32)); });
}

void CButton::SetCheck(int check) {
  detail::DoOnWidget<QAbstractButton>(m_impl, [check](QAbstractButton* b) { b->setChecked(check != 0); });
}

int CButton::GetCheck() const {
  return detail::CallOnWidget<QAbstractButton>(m_impl, 0,
                                               [](QAbstractButton* b) { return b->isChecked() ? 1 : 0; });
}

void CEdit::SetLimitText(UINT max_chars) {
  detail::DoOnWidget<QLineEdit>(m_impl, [max_chars](QLineEdit* e) {
    e->setMaxLength(max_chars == 0 || max_chars > 32767 ? 32767 : static_cast<int>(max_chars));
  });
}

UINT CEdit::GetLimitText() const {
  return detail::CallOnWidget<QLineEdit>(m_impl, 0u,
                                         [](QLineEdit* e) { return static_cast<UINT>(e->maxLength()); });
}

void CEdit::SetReadOnly(BOOL ro) {
  detail::DoOnWidget<QLineEdit>(m_impl, [ro](QLineEdit* e) { e->setReadOnly(ro != 0); });
}

void CEdit::SetSel(int start, int end) {
  detail::DoOnWidget<QLineEdit>(m_impl, [start, end](QLineEdit* e) {
    if (start < 0) {
      e->deselect();
      return;
    }
    int len = static_cast<int>(e->text().size());
    int to = end < 0 || end > len ? len : end;
    e->setSelection(start, to - start);
  });
}

// ---- CComboBox --------------------------------------------------------------------------

int CComboBox::AddString(const std::string& text) { return InsertString(-1, text); }

int CComboBox::InsertString(int index, const std::string& text) {
  return detail::ChangeOnWidget<QComboBox>(
      m_impl, CB_ERR, index < 0 ? 0 : index, [index, text](QComboBox* c, WndImpl* impl) -> int {
        int at = index < 0 ? c->count() : index;
        if (at > c->count()) return CB_ERR;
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

int CComboBox::SetCurSel(int index) {
  return detail::ChangeOnWidget<QComboBox>(
      m_impl, CB_ERR, index < 0 ? CB_ERR : index, [index](QComboBox* c, WndImpl* impl) -> int {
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
    c->setItemData(index, QVariant::fromValue<qulonglong>(data));
    return 0;
  });
}

DWORD_PTR CComboBox::GetItemData(int index) const {
  return detail::CallOnWidget<QComboBox, DWORD_PTR>(m_impl, 0, [index](QComboBox* c) -> DWORD_PTR {
    if (index < 0 || index >= c->count()) return 0;
    return static_cast<DWORD_PTR>(c->itemData(index).toULongLong());
  });
}

int CComboBox::FindStringExact(int start, const std::string& text) const {
  return detail::CallOnWidget<QComboBox>(m_impl, CB_ERR, [start, text](QComboBox* c) -> int {
    int n = c->count();
    QString q = qs(text);
    for (int k = 1; k <= n; ++k) {
      int i = (start + k) % n;
      if (i < 0) i += n;
      if (c->itemText(i).compare(q, Qt::CaseInsensitive) == 0) return i;
    }
    return CB_ERR;
  });
}

// ---- CListCtrl ------------------------------------------------------------------------------

namespace {

// Runs edit on the rows and columns kept on our side, under their lock; when
// it made a change (returned true) the list widget is brought in line.
bool EditList(const std::shared_ptr<WndImpl>& impl, const std::function<bool(detail::ListData&)>& edit) {
  if (!impl) return false;
  bool changed;
  {
    std::lock_guard<std::mutex> lk(impl->list.mu);
    changed = edit(impl->list);
  }
  if (changed) detail::RequestListSync(impl);
  return changed;
}

}  // namespace

#define LIST_LOCK                         \
  if (!m_impl) return {};                 \
  auto& L = m_impl->list;                 \
  std::unique_lock<std::mutex> lk(L.mu)

DWORD CListCtrl::SetExtendedStyle(DWORD ex) {
  DWORD old = 0;
  EditList(m_impl, [&](detail::ListData& L) {
    old = L.ex_style;
    L.ex_style = ex;
    return true;
  });
  return old;
}

DWORD CListCtrl::GetExtendedStyle() const {
  LIST_LOCK;
  return L.ex_style;
}

int CListCtrl::InsertColumn(int col, const std::string& heading, int fmt, int width, int) {
  int at = -1;
  EditList(m_impl, [&](detail::ListData& L) {
    at = col < 0 || static_cast<size_t>(col) > L.cols.size() ? static_cast<int>(L.cols.size()) : col;
    L.cols.insert(L.cols.begin() + at, detail::ListColumn{heading, fmt, width < 0 ? 80 : width});
    for (auto& r : L.rows)
      if (static_cast<size_t>(at) <= r.cells.size()) r.cells.insert(r.cells.begin() + at, std::string());
    return true;
  });
  return at;
}

BOOL CListCtrl::DeleteColumn(int col) {
  return EditList(m_impl, [col](detail::ListData& L) {
    if (col < 0 || static_cast<size_t>(col) >= L.cols.size()) return false;
    L.cols.erase(L.cols.begin() + col);
    for (auto& r : L.rows)
      if (static_cast<size_t>(col) < r.cells.size()) r.cells.erase(r.cells.begin() + col);
    return true;
  });
}

int CListCtrl::GetColumnCount() const {
  LIST_LOCK;
  return static_cast<int>(L.cols.size());
}

int CListCtrl::GetColumnWidth(int col) const {
  LIST_LOCK;
  return col >= 0 && static_cast<size_t>(col) < L.cols.size() ? L.cols[col].width : 0;
}

BOOL CListCtrl::SetColumnWidth(int col, int width) {
  return EditList(m_impl, [col, width](detail::ListData& L) {
    if (col < 0 || static_cast<size_t>(col) >= L.cols.size()) return false;
    L.cols[col].width = width;
    return true;
  });
}

std::string CListCtrl::GetColumnHeading(int col) const {
  LIST_LOCK;
  return col >= 0 && static_cast<size_t>(col) < L.cols.size() ? L.cols[col].heading : std::string();
}

int CListCtrl::InsertItem(int index, const std::string& text) {
  int at = -1;
  EditList(m_impl, [&](detail::ListData& L) {
    at = index < 0 || static_cast<size_t>(index) > L.rows.size() ? static_cast<int>(L.rows.size()) : index;
    detail::ListRow row;
    row.cells.assign(L.cols.empty() ? 1 : L.cols.size(), std::string());
    row.cells[0] = text;
    L.rows.insert(L.rows.begin() + at, std::move(row));
    return true;
  });
  return at;
}

BOOL CListCtrl::SetItemText(int row, int col, const std::string& text) {
  return EditList(m_impl, [&](detail::ListData& L) {
    if (row < 0 || static_cast<size_t>(row) >= L.rows.size() || col < 0) return false;
    auto& cells = L.rows[row].cells;
    size_t need = std::max(L.cols.size(), static_cast<size_t>(col) + 1);
    if (cells.size() < need) cells.resize(need);
    cells[col] = text;
    return true;
  });
}

std::string CListCtrl::GetItemText(int row, int col) const {
  LIST_LOCK;
  if (row < 0 || static_cast<size_t>(row) >= L.rows.size() || col < 0) return {};
  const auto& cells = L.rows[row].cells;
  return static_cast<size_t>(col) < cells.size() ? cells[col] : std::string();
}

int CListCtrl::GetItemText(int row, int col, char* buf, int len) const {
  if (!buf || len <= 0) return 0;
  std::string s = GetItemText(row, col);
  size_t n = std::min(s.size(), static_cast<size_t>(len - 1));
  s.copy(buf, n);
  buf[n] = '\0';
  return static_cast<int>(n);
}

BOOL CListCtrl::DeleteItem(int row) {
  return EditList(m_impl, [row](detail::ListData& L) {
    if (row < 0 || static_cast<size_t>(row) >= L.rows.size()) return false;
    L.rows.erase(L.rows.begin() + row);
    return true;
  });
}

BOOL CListCtrl::DeleteAllItems() {
  return EditList(m_impl, [](detail::ListData& L) {
    L.rows.clear();
    return true;
  });
}

int CListCtrl::GetItemCount() const {
  LIST_LOCK;
  return static_cast<int>(L.rows.size());
}

// The item data is not shown: no sync of the widget.
BOOL CListCtrl::SetItemData(int row, DWORD_PTR data) {
  LIST_LOCK;
  if (row < 0 || static_cast<size_t>(row) >= L.rows.size()) return FALSE;
  L.rows[row].data = data;
  return TRUE;
}

DWORD_PTR CListCtrl::GetItemData(int row) const {
  LIST_LOCK;
  return row >= 0 && static_cast<size_t>(row) < L.rows.size() ? L.rows[row].data : 0;
}

UINT CListCtrl::GetSelectedCount() const {
  LIST_LOCK;
  UINT n = 0;
  for (auto& r : L.rows) n += r.selected ? 1 : 0;
  return n;
}

std::vector<int> CListCtrl::GetSelectedRows() const {
  LIST_LOCK;
  std::vector<int> out;
  for (size_t i = 0; i < L.rows.size(); ++i)
    if (L.rows[i].selected) out.push_back(static_cast<int>(i));
  return out;
}

POSITION CListCtrl::GetFirstSelectedItemPosition() const {
  int r = GetNextItem(-1, LVNI_SELECTED);
  return r < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(r) + 1);
}

int CListCtrl::GetNextSelectedItem(POSITION& pos) const {
  if (!pos) return -1;
  int r = static_cast<int>(reinterpret_cast<uintptr_t>(pos)) - 1;
  int next = GetNextItem(r, LVNI_SELECTED);
  pos = next < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(next) + 1);
  return r;
}

int CListCtrl::GetNextItem(int start, UINT flags) const {
  LIST_LOCK;
  for (size_t i = static_cast<size_t>(start + 1); i < L.rows.size(); ++i) {
    if ((flags & LVNI_SELECTED) && !L.rows[i].selected) continue;
    return static_cast<int>(i);
  }
  return -1;
}

BOOL CListCtrl::SetItemState(int row, UINT state, UINT mask) {
  if (!m_impl) return FALSE;
  // Only the selection is kept; other state bits change nothing.
  if (!(mask & LVIS_SELECTED)) return TRUE;
  const bool selected = (state & LVIS_SELECTED) != 0;
  return EditList(m_impl, [row, selected](detail::ListData& L) {
    if (row == -1) {
      for (auto& r : L.rows) r.selected = selected;
    } else {
      if (row < 0 || static_cast<size_t>(row) >= L.rows.size()) return false;
      L.rows[row].selected = selected;
    }
    return true;
  });
}

UINT CListCtrl::GetItemState(int row, UINT mask) const {
  LIST_LOCK;
  if (row < 0 || static_cast<size_t>(row) >= L.rows.size()) return 0;
  return (mask & LVIS_SELECTED) && L.rows[row].selected ? LVIS_SELECTED : 0;
}

BOOL CListCtrl::EnsureVisible(int row, BOOL) {
  return detail::DoOnWidget<QTableWidget>(m_impl, [row](QTableWidget* t, WndImpl* impl) {
    // A row inserted just before is not in the widget yet, and the scroll
    // range follows new rows only once the view is laid out.
    detail::FlushListSync(impl);
    t->doItemsLayout();
    if (row >= 0 && row < t->rowCount() && t->columnCount() > 0) t->scrollToItem(t->item(row, 0));
  });
}

#undef LIST_LOCK

// ---- CTreeCtrl ------------------------------------------------------------------------------

namespace {
QTreeWidgetItem* TI(HTREEITEM h) { return reinterpret_cast<QTreeWidgetItem*>(h); }
HTREEITEM TH(QTreeWidgetItem* i) { return reinterpret_cast<HTREEITEM>(i); }
bool Special(HTREEITEM h) { return h == TVI_ROOT || h == TVI_FIRST || h == TVI_LAST; }
}  // namespace

HTREEITEM CTreeCtrl::InsertItem(const std::string& text, HTREEITEM parent, HTREEITEM after) {
  return detail::CallOnWidget<QTreeWidget, HTREEITEM>(
      m_impl, nullptr, [text, parent, after](QTreeWidget* t, WndImpl* impl) -> HTREEITEM {
        QTreeWidgetItem* p = (!parent || parent == TVI_ROOT) ? t->invisibleRootItem() : TI(parent);
        auto* item = new QTreeWidgetItem(QStringList(qs(text)));
        detail::Quiet quiet(impl);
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
  return detail::DoOnWidget<QTreeWidget>(m_impl, [item](QTreeWidget*) { delete TI(item); });
}

BOOL CTreeCtrl::DeleteAllItems() {
  return detail::DoOnWidget<QTreeWidget>(m_impl, [](QTreeWidget* t) { t->clear(); });
}

BOOL CTreeCtrl::SelectItem(HTREEITEM item) {
  return detail::DoOnWidget<QTreeWidget>(m_impl, [item](QTreeWidget* t) { t->setCurrentItem(TI(item)); });
}

HTREEITEM CTreeCtrl::GetSelectedItem() const {
  return detail::CallOnWidget<QTreeWidget, HTREEITEM>(m_impl, nullptr,
                                                       [](QTreeWidget* t) { return TH(t->currentItem()); });
}

// An item handle is only followed while its tree exists: the items go with
// the tree's widget when the dialog closes.
std::string CTreeCtrl::GetItemText(HTREEITEM item) const {
  if (!item || Special(item)) return {};
  return detail::CallOnWidget<QTreeWidget>(m_impl, std::string(),
                                           [item](QTreeWidget*) { return ss(TI(item)->text(0)); });
}

BOOL CTreeCtrl::SetItemText(HTREEITEM item, const std::string& text) {
  if (!item || Special(item)) return FALSE;
  return detail::DoOnWidget<QTreeWidget>(m_impl, [item, text](QTreeWidget*) { TI(item)->setText(0, qs(text)); });
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data) {
  if (!item || Special(item)) return FALSE;
  return detail::DoOnWidget<QTreeWidget>(m_impl, [item, data](QTreeWidget*) {
    TI(item)->setData(0, Qt::UserRole, QVariant::fromValue<qulonglong>(data));
  });
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const {
  if (!item || Special(item)) return 0;
  return detail::CallOnWidget<QTreeWidget, DWORD_PTR>(m_impl, 0, [item](QTreeWidget*) -> DWORD_PTR {
    return static_cast<DWORD_PTR>(TI(item)->data(0, Qt::UserRole).toULongLong());
  });
}

BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code) {
  if (!item || Special(item)) return FALSE;
  return detail::DoOnWidget<QTreeWidget>(m_impl, [item, code](QTreeWidget*) {
    auto* i = TI(item);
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
  if (item == TVI_ROOT) return GetRootItem();
  return detail::CallOnWidget<QTreeWidget, HTREEITEM>(m_impl, nullptr, [item](QTreeWidget*) -> HTREEITEM {
    return TI(item)->childCount() ? TH(TI(item)->child(0)) : nullptr;
  });
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM item) const {
  if (!item || Special(item)) return nullptr;
  return detail::CallOnWidget<QTreeWidget, HTREEITEM>(m_impl, nullptr, [item](QTreeWidget* t) -> HTREEITEM {
    QTreeWidgetItem* i = TI(item);
    QTreeWidgetItem* p = i->parent() ? i->parent() : t->invisibleRootItem();
    int idx = p->indexOfChild(i);
    return idx >= 0 && idx + 1 < p->childCount() ? TH(p->child(idx + 1)) : nullptr;
  });
}

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM item) const {
  if (!item || Special(item)) return nullptr;
  return detail::CallOnWidget<QTreeWidget, HTREEITEM>(m_impl, nullptr,
                                                       [item](QTreeWidget*) { return TH(TI(item)->parent()); });
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const {
  if (!item || Special(item)) return FALSE;
  return detail::CallOnWidget<QTreeWidget>(m_impl, FALSE,
                                           [item](QTreeWidget*) -> BOOL { return TI(item)->childCount() > 0; });
}

UINT CTreeCtrl::GetCount() const {
  return detail::CallOnWidget<QTreeWidget>(m_impl, 0u, [](QTreeWidget* t) {
    UINT n = 0;
    QTreeWidgetItemIterator it(t);
    while (*it) {
      ++n;
      ++it;
    }
    return n;
  });
}

// ---- CTabCtrl -----------------------------------------------------------------------------------

int CTabCtrl::InsertItem(int index, const std::string& text) {
  return detail::ChangeOnWidget<QTabBar>(m_impl, -1, index < 0 ? 0 : index,
                                         [index, text](QTabBar* b, WndImpl* impl) {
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

void CTabCtrl::AdjustRect(BOOL larger, CRect* r) const {
  if (!r) return;
  const int top = detail::KTab::kBarHeight + 2;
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

// ---- CSliderCtrl -----------------------------------------------------------------------------------

void CSliderCtrl::SetRange(int min, int max, BOOL) {
  detail::DoOnWidget<QSlider>(m_impl, [min, max](QSlider* s) { s->setRange(min, max); });
}

void CSliderCtrl::SetRangeMin(int min, BOOL) {
  detail::DoOnWidget<QSlider>(m_impl, [min](QSlider* s) { s->setMinimum(min); });
}

void CSliderCtrl::SetRangeMax(int max, BOOL) {
  detail::DoOnWidget<QSlider>(m_impl, [max](QSlider* s) { s->setMaximum(max); });
}

int CSliderCtrl::GetRangeMin() const {
  return detail::CallOnWidget<QSlider>(m_impl, 0, [](QSlider* s) { return s->minimum(); });
}

int CSliderCtrl::GetRangeMax() const {
  return detail::CallOnWidget<QSlider>(m_impl, 0, [](QSlider* s) { return s->maximum(); });
}

void CSliderCtrl::SetPos(int pos) {
  detail::DoOnWidget<QSlider>(m_impl, [pos](QSlider* s) { s->setValue(pos); });
}

int CSliderCtrl::GetPos() const {
  return detail::CallOnWidget<QSlider>(m_impl, 0, [](QSlider* s) { return s->value(); });
}

int CSliderCtrl::SetLineSize(int size) {
  return detail::ChangeOnWidget<QSlider>(m_impl, 0, 0, [size](QSlider* s) {
    int old = s->singleStep();
    s->setSingleStep(size);
    return old;
  });
}

int CSliderCtrl::SetPageSize(int size) {
  return detail::ChangeOnWidget<QSlider>(m_impl, 0, 0, [size](QSlider* s) {
    int old = s->pageStep();
    s->setPageStep(size);
    return old;
  });
}

void CSliderCtrl::SetTicFreq(int freq) {
  detail::DoOnWidget<QSlider>(m_impl, [freq](QSlider* s) {
    s->setTickInterval(freq);
    s->setTickPosition(QSlider::TicksBelow);
  });
}

// ---- CDateTimeCtrl ---------------------------------------------------------------------------------

BOOL CDateTimeCtrl::SetTime(const SYSTEMTIME* st) {
  if (!st) return FALSE;
  SYSTEMTIME v = *st;
  return detail::ChangeOnWidget<QDateTimeEdit>(m_impl, FALSE, TRUE, [v](QDateTimeEdit* d) -> BOOL {
    QDate date(v.wYear, v.wMonth, v.wDay);
    QTime time(v.wHour, v.wMinute, v.wSecond);
    if (!date.isValid() || !time.isValid()) return FALSE;
    d->setDateTime(QDateTime(date, time));
    return TRUE;
  });
}

BOOL CDateTimeCtrl::SetTime(time_t t) {
  return detail::ChangeOnWidget<QDateTimeEdit>(m_impl, FALSE, TRUE, [t](QDateTimeEdit* d) -> BOOL {
    d->setDateTime(QDateTime::fromSecsSinceEpoch(static_cast<qint64>(t)));
    return TRUE;
  });
}

DWORD CDateTimeCtrl::GetTime(SYSTEMTIME* st) const {
  if (!st) return GDT_ERROR;
  using Result = std::pair<DWORD, SYSTEMTIME>;
  auto r = detail::CallOnWidget<QDateTimeEdit>(m_impl, Result{GDT_ERROR, SYSTEMTIME{}}, [](QDateTimeEdit* d) {
    SYSTEMTIME s{};
    QDateTime dt = d->dateTime();
    s.wYear = static_cast<uint16_t>(dt.date().year());
    s.wMonth = static_cast<uint16_t>(dt.date().month());
    s.wDay = static_cast<uint16_t>(dt.date().day());
    s.wDayOfWeek = static_cast<uint16_t>(dt.date().dayOfWeek() % 7);
    s.wHour = static_cast<uint16_t>(dt.time().hour());
    s.wMinute = static_cast<uint16_t>(dt.time().minute());
    s.wSecond = static_cast<uint16_t>(dt.time().second());
    return Result{GDT_VALID, s};
  });
  if (r.first == GDT_VALID) *st = r.second;
  return r.first;
}

BOOL CDateTimeCtrl::GetTime(time_t& t) const {
  SYSTEMTIME s{};
  if (GetTime(&s) != GDT_VALID) return FALSE;
  struct tm tmv{};
  tmv.tm_year = s.wYear - 1900;
  tmv.tm_mon = s.wMonth - 1;
  tmv.tm_mday = s.wDay;
  tmv.tm_hour = s.wHour;
  tmv.tm_min = s.wMinute;
  tmv.tm_sec = s.wSecond;
  tmv.tm_isdst = -1;
  time_t v = mktime(&tmv);
  if (v == static_cast<time_t>(-1)) return FALSE;
  t = v;
  return TRUE;
}

// ---- CIPAddressCtrl ----------------------------------------------------------------------------------

void CIPAddressCtrl::SetAddress(DWORD a) {
  SetAddress(static_cast<BYTE>(a >> 24), static_cast<BYTE>(a >> 16), static_cast<BYTE>(a >> 8),
             static_cast<BYTE>(a));
}

void CIPAddressCtrl::SetAddress(BYTE f0, BYTE f1, BYTE f2, BYTE f3) {
  detail::DoOnWidget<detail::KIp>(m_impl, [f0, f1, f2, f3](detail::KIp* ip) {
    const BYTE v[4] = {f0, f1, f2, f3};
    for (int i = 0; i < 4; ++i) ip->f[i]->setText(QString::number(v[i]));
  });
}

int CIPAddressCtrl::GetAddress(DWORD& address) const {
  if (!m_impl) return 0;
  using Result = std::pair<int, DWORD>;
  auto r = detail::CallOnWidget<detail::KIp>(m_impl, Result{0, 0}, [](detail::KIp* ip) {
    int n = 0;
    DWORD a = 0;
    for (int i = 0; i < 4; ++i) {
      QString t = ip->f[i]->text().trimmed();
      unsigned v = 0;
      if (!t.isEmpty()) {
        ++n;
        v = t.toUInt();
        if (v > 255) v = 255;
      }
      a = (a << 8) | v;
    }
    return Result{n, a};
  });
  address = r.second;
  return r.first;
}

void CIPAddressCtrl::ClearAddress() {
  detail::DoOnWidget<detail::KIp>(m_impl, [](detail::KIp* ip) {
    for (auto* f : ip->f) f->clear();
  });
}

BOOL CIPAddressCtrl::IsBlank() const {
  DWORD a = 0;
  return GetAddress(a) == 0;
}

// ---- CColorButton -------------------------------------------------------------------------------------

void CColorButton::EnableAutomaticButton(const std::string& label, COLORREF automatic, BOOL enable) {
  if (!m_impl) return;
  auto impl = m_impl;
  detail::Do([impl, label, automatic, enable] {
    impl->auto_label = label;
    impl->auto_color = automatic;
    impl->auto_enabled = enable != 0;
    detail::PaintColorButton(impl.get());
  });
}

void CColorButton::EnableOtherButton(const std::string& label, BOOL, BOOL enable) {
  if (!m_impl) return;
  auto impl = m_impl;
  detail::Do([impl, label, enable] {
    impl->other_label = label;
    impl->other_enabled = enable != 0;
  });
}

void CColorButton::SetColumnsNumber(int columns) {
  if (!m_impl) return;
  auto impl = m_impl;
  detail::Do([impl, columns] { impl->palette_columns = columns; });
}

void CColorButton::SetColor(COLORREF color) {
  if (!m_impl) return;
  auto impl = m_impl;
  detail::Do([impl, color] {
    impl->color = color == static_cast<COLORREF>(-1) ? color : (color & 0xFFFFFF);
    detail::PaintColorButton(impl.get());
  });
}

COLORREF CColorButton::GetColor() const {
  if (!m_impl) return static_cast<COLORREF>(-1);
  auto impl = m_impl;
  return detail::Call<COLORREF>([impl]() -> COLORREF { return impl->color; }, static_cast<COLORREF>(-1));
}

COLORREF CColorButton::GetAutomaticColor() const {
  if (!m_impl) return 0;
  auto impl = m_impl;
  return detail::Call<COLORREF>([impl]() -> COLORREF { return impl->auto_color; }, 0u);
}
