// Report list; CListCtrl. The rows and columns are kept on our side
// (ListState): a search or job thread may insert rows and set texts
// directly, and the widget follows on the GUI thread.
#include <QHeaderView>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyleOptionViewItem>
#include <QTableWidget>

#include <algorithm>

#include "compat/ui/controls.h"

namespace compat::ui::detail {
namespace {

// The report list's widget: clicks become NM_CLICK, NM_RCLICK and NM_DBLCLK.
class ReportTable : public QTableWidget {
 public:
  explicit ReportTable(WndImpl* impl, QWidget* parent) : QTableWidget(parent), impl_(impl) {}
  // Set while SyncList writes to the widget, so the resize and selection handlers do not copy
  // those writes back into ListState.
  bool syncing = false;
  // Per column, the widest heading or cell text seen so far, in widget
  // pixels; it only grows.
  std::vector<int> fit;

  // Width the cell needs to show its text whole.
  int CellNeed(int row, int col) {
    QModelIndex ix = model()->index(row, col);
    QStyleOptionViewItem opt;
    initViewItemOption(&opt);
    // The delegate's size hint uses the table's own view options, so it measures with the same
    // font and padding the cell is drawn with.
    int w = itemDelegateForIndex(ix)->sizeHint(opt, ix).width();
    return showGrid() ? w + 1 : w;  // the grid line takes a pixel of the cell
  }
  // Width the heading needs to show its text whole (no sort mark is shown).
  int HeadingNeed(int col) {
    QHeaderView* h = horizontalHeader();
    auto* item = horizontalHeaderItem(col);
    // A missing or empty heading needs no width and never raises fit.
    if (!item || item->text().isEmpty()) return 0;
    QStyleOptionHeader opt;
    opt.initFrom(h);
    opt.text = item->text();
    opt.fontMetrics = h->fontMetrics();
    return h->style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), h).width();
  }
  // Room for the columns: the list's inside, less a vertical scroll bar.
  int ColumnRoom() {
    // The scroll bar's width is always subtracted, whether or not a vertical scroll bar is
    // showing.
    return width() - 2 * frameWidth() - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  }

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    // A pending sync is flushed first, so the press lands on the rows as ListState has them now,
    // not on rows the widget has not caught up on.
    FlushListSync(impl_);
    if (e->button() == Qt::RightButton) {
      // The row under the mouse becomes the selection unless it is part of it.
      int row = rowAt(e->position().toPoint().y());
      if (row >= 0 && !selectionModel()->isRowSelected(row, QModelIndex())) {
        clearSelection();
        setCurrentCell(row, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      }
      // The right press is not passed on to QTableWidget; its notification is sent on release.
      e->accept();
      return;
    }
    QTableWidget::mousePressEvent(e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    QPoint p = e->position().toPoint();
    if (e->button() == Qt::RightButton) {
      e->accept();
      // The right release gets no default handling and goes out as NM_RCLICK.
      Item(NM_RCLICK, p);
      return;
    }
    QTableWidget::mouseReleaseEvent(e);
    // The left click is reported after QTableWidget has handled the release, so a handler sees the
    // selection the click made.
    if (e->button() == Qt::LeftButton) Item(NM_CLICK, p);
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    QTableWidget::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton) Item(NM_DBLCLK, e->position().toPoint());
  }
  // The context menu event is swallowed; a right click is reported only as NM_RCLICK.
  void contextMenuEvent(QContextMenuEvent* e) override { e->accept(); }
  void keyPressEvent(QKeyEvent* e) override {
    // Flushed first, so key navigation works on the current rows.
    FlushListSync(impl_);
    QTableWidget::keyPressEvent(e);
  }

 private:
  // iItem is the row under the point, or -1; iSubItem is its column, and -1 when no row is hit, so
  // a click below the last row gives -1 and -1.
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

// Cell and heading alignment of a report list column format.
Qt::Alignment ColumnAlignment(int fmt) {
  // fmt is compared whole, so any value other than exactly LVCFMT_CENTER or LVCFMT_RIGHT aligns
  // left.
  Qt::Alignment a = fmt == LVCFMT_CENTER  ? Qt::AlignHCenter
                    : fmt == LVCFMT_RIGHT ? Qt::AlignRight
                                          : Qt::AlignLeft;
  return a | Qt::AlignVCenter;
}

class ListKind final : public ControlFamily {
 public:
  std::unique_ptr<CWnd> NewWrapper() const override { return std::make_unique<CListCtrl>(); }
  std::unique_ptr<ControlState> NewState(WndImpl*) const override { return std::make_unique<ListState>(); }
  QWidget* Make(WndImpl* impl, const std::string&, const CRect&, QWidget* parent) const override {
    auto* t = new ReportTable(impl, parent);
    t->verticalHeader()->hide();
    t->verticalHeader()->setDefaultSectionSize(22);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::ExtendedSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setShowGrid(false);
    t->setWordWrap(false);
    t->horizontalHeader()->setHighlightSections(false);
    // With kNoSortHeader the headings are not clickable, and QHeaderView then emits no
    // sectionClicked, so no HDN_ITEMCLICK is sent.
    t->horizontalHeader()->setSectionsClickable(!(impl->style & kNoSortHeader));
    // The last column is not stretched, so the widths SyncWidths sets are shown exactly.
    t->horizontalHeader()->setStretchLastSection(false);
    // A width the operator drags a column to stays.
    QObject::connect(t->horizontalHeader(), &QHeaderView::sectionResized, t, [impl, t](int col, int, int size) {
      auto* list = StateOf<ListState>(impl);
      // Resizes made by SyncList are ignored through syncing. A stored drag width overrides the
      // stated width in SyncWidths until SetColumnWidth sets dragged back to -1.
      if (t->syncing || !list) return;
      std::lock_guard<std::mutex> lk(list->mu);
      if (col >= 0 && static_cast<size_t>(col) < list->cols.size()) list->cols[col].dragged = size;
    });
    QObject::connect(t->horizontalHeader(), &QHeaderView::sectionClicked, t, [impl](int col) {
      NMHEADER n;
      n.hdr.code = HDN_ITEMCLICK;
      n.iItem = col;
      SendNotify(impl, &n.hdr);
    });
    // The user's selection goes to the rows on our side.
    QObject::connect(t, &QTableWidget::itemSelectionChanged, t, [impl, t] {
      auto* list = StateOf<ListState>(impl);
      if (t->syncing || !list) return;
      std::lock_guard<std::mutex> lk(list->mu);
      // The whole selection is rebuilt: every row is cleared, then each row the widget reports as
      // selected is set; widget rows past ListState's count are skipped.
      for (auto& r : list->rows) r.selected = false;
      for (const QModelIndex& ix : t->selectionModel()->selectedRows())
        if (ix.row() >= 0 && static_cast<size_t>(ix.row()) < list->rows.size())
          list->rows[static_cast<size_t>(ix.row())].selected = true;
    });
    return t;
  }
};

}  // namespace

const ControlFamily& ListFamily() { return FamilyObject<ListKind>(); }

// Gives -1 when the widget is not a ReportTable.
int ListCellNeed(QWidget* list, int row, int col) {
  auto* t = dynamic_cast<ReportTable*>(list);
  return t ? t->CellNeed(row, col) : -1;
}

// At most one flush is pending: sync_queued is set under the lock, and later requests return until
// SyncList clears it. A thousand InsertItem calls from a job thread therefore post a single flush.
void RequestListSync(const std::shared_ptr<WndImpl>& impl) {
  auto* list = StateOf<ListState>(impl);
  if (!list) return;
  {
    std::lock_guard<std::mutex> lk(list->mu);
    if (list->sync_queued) return;
    list->sync_queued = true;
  }
  // Input on the list may have flushed it before this runs.
  Post([impl] { FlushListSync(impl.get()); });
}

// Syncs only while a request is pending, so a posted flush that input has already handled does
// nothing. The flag is read under the lock, but SyncList runs outside it because it takes the same
// lock.
void FlushListSync(WndImpl* impl) {
  auto* list = StateOf<ListState>(impl);
  if (!list) return;
  bool queued;
  {
    std::lock_guard<std::mutex> lk(list->mu);
    queued = list->sync_queued;
  }
  if (queued) SyncList(impl);
}

namespace {

// Headings; true when the columns changed in number, so that every cell is
// measured again.
bool SyncColumns(ReportTable* t, const std::vector<ListColumn>& cols) {
  // renumbered is also true when fit's size has drifted from the column count. fit then restarts
  // at zeros, so widths measured at other column positions do not carry over.
  int ncol = static_cast<int>(cols.size());
  bool renumbered = t->columnCount() != ncol || t->fit.size() != cols.size();
  if (t->columnCount() != ncol) t->setColumnCount(ncol);
  if (renumbered) t->fit.assign(cols.size(), 0);
  for (int c = 0; c < ncol; ++c) {
    auto* h = t->horizontalHeaderItem(c);
    if (!h) {
      h = new QTableWidgetItem;
      t->setHorizontalHeaderItem(c, h);
    }
    // The heading text is written only when it differs.
    if (h->text() != qs(cols[c].heading)) h->setText(qs(cols[c].heading));
    h->setTextAlignment(ColumnAlignment(cols[c].fmt));
    // fit only grows: a heading that shrinks leaves the column as wide as it was.
    t->fit[c] = std::max(t->fit[c], t->HeadingNeed(c));
  }
  return renumbered;
}

// Widths: a column widened for its texts takes the room it grew by from
// the columns that have more than their texts need, as far as the list
// would otherwise overflow; a list stated wider than its room stays so.
void SyncWidths(ReportTable* t, const std::vector<ListColumn>& cols) {
  const size_t n = cols.size();
  std::vector<int> want(n), spare(n, 0);
  long total = 0, grown = 0, spare_total = 0;
  for (size_t c = 0; c < n; ++c) {
    // A dragged column keeps its drag width exactly: it does not grow for its texts, adds nothing
    // to grown, and gives up no room.
    if (cols[c].dragged >= 0) {
      want[c] = cols[c].dragged;
    } else {
      const int stated = ToWidgetX(cols[c].width);
      // ToWidgetX converts the stated width to widget pixels, and a column shows at least as wide
      // as its fit.
      want[c] = std::max(stated, t->fit[c]);
      grown += want[c] - stated;
      spare[c] = want[c] - t->fit[c];
      spare_total += spare[c];
    }
    total += want[c];
  }
  // The cut is limited to the overflow, to the room the columns grew by, and to the spare room.
  // Example: room 300; A is stated 100 with fit 150, so want 150, grown 50, spare 0; B is stated
  // 200 with fit 80, so want 200, spare 120. The total of 350 overflows by 50, so the cut is 50,
  // all of it from B, which ends at 150. A list whose stated widths alone overflow has grown 0 and
  // is not squeezed.
  long cut = std::min({total - t->ColumnRoom(), grown, spare_total});
  if (cut > 0) {
    long left = cut;
    for (size_t c = 0; c < n && left > 0; ++c) {
      // Each share is the rounded-up part of the cut in proportion to the column's spare, and the
      // first columns use up the remainder. Because the cut is at most spare_total, no share goes
      // past its column's spare, so no undragged column drops below its fit. A column with no
      // spare gets 0.
      long share = std::min<long>(left, (spare[c] * cut + spare_total - 1) / spare_total);
      want[c] -= static_cast<int>(share);
      left -= share;
    }
  }
  for (size_t c = 0; c < n; ++c)
    if (t->columnWidth(static_cast<int>(c)) != want[c]) t->setColumnWidth(static_cast<int>(c), want[c]);
}

// Cells and selection; only what differs is touched, and measured.
void SyncRows(ReportTable* t, const std::vector<ListColumn>& cols, const std::vector<ListRow>& rows,
              bool measure_all) {
  int ncol = static_cast<int>(cols.size());
  int nrow = static_cast<int>(rows.size());
  // Changing the row count drops the widget's trailing rows or adds empty ones that the loop below
  // fills.
  if (t->rowCount() != nrow) t->setRowCount(nrow);
  QItemSelection sel;
  for (int r = 0; r < nrow; ++r) {
    for (int c = 0; c < ncol; ++c) {
      // Cells missing from a short row show as empty.
      QString text = static_cast<size_t>(c) < rows[r].cells.size() ? qs(rows[r].cells[c]) : QString();
      auto* it = t->item(r, c);
      bool measure = measure_all;
      if (!it) {
        it = new QTableWidgetItem(text);
        it->setTextAlignment(ColumnAlignment(cols[c].fmt));
        t->setItem(r, c, it);
        measure = true;
      } else if (it->text() != text) {
        it->setText(text);
        measure = true;
      }
      // Only new or changed non-empty texts are measured, unless measure_all is set. fit never
      // shrinks, so shortening a text does not narrow its column.
      if (measure && !text.isEmpty()) t->fit[c] = std::max(t->fit[c], t->CellNeed(r, c));
    }
    // A selected row is selected across all its columns; with no columns no selection can be made.
    if (rows[r].selected && ncol > 0) sel.select(t->model()->index(r, 0), t->model()->index(r, ncol - 1));
  }
  // ClearAndSelect replaces the widget's selection with ListState's. The itemSelectionChanged this
  // emits is ignored because syncing is set.
  t->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
}

}  // namespace

// The state is copied and sync_queued cleared under the lock; the work then uses the copies
// without the lock, so other threads can keep editing, and an edit made meanwhile queues another
// sync.
void SyncList(WndImpl* impl) {
  std::vector<ListColumn> cols;
  std::vector<ListRow> rows;
  DWORD ex;
  auto* list = StateOf<ListState>(impl);
  if (!list) return;
  {
    std::lock_guard<std::mutex> lk(list->mu);
    list->sync_queued = false;
    cols = list->cols;
    rows = list->rows;
    ex = list->ex_style;
  }
  // Without a ReportTable widget the request is still marked done; a later edit queues a new one.
  auto* t = As<ReportTable>(impl);
  if (!t) return;
  // Columns come first, so the headings and fit match the new columns; rows are measured in full
  // after renumbering; widths come last because they use the fit both steps raised.
  t->syncing = true;
  t->setShowGrid((ex & LVS_EX_GRIDLINES) != 0);
  bool renumbered = SyncColumns(t, cols);
  SyncRows(t, cols, rows, renumbered);
  SyncWidths(t, cols);
  t->syncing = false;
}

}  // namespace compat::ui::detail

using namespace compat::ui;
using detail::WndImpl;

// ---- CListCtrl ------------------------------------------------------------------------------

namespace {

// Runs edit on the rows and columns kept on our side, under their lock; when
// it made a change (returned true) the list widget is brought in line.
bool EditList(const std::shared_ptr<WndImpl>& impl, const std::function<bool(detail::ListState&)>& edit) {
  auto* list = detail::StateOf<detail::ListState>(impl);
  if (!list) return false;
  bool changed;
  {
    std::lock_guard<std::mutex> lk(list->mu);
    changed = edit(*list);
  }
  // The sync is requested after the lock is released, because RequestListSync takes the same
  // non-recursive mutex.
  if (changed) detail::RequestListSync(impl);
  return changed;
}

}  // namespace

// Without list state the enclosing function returns a value-initialised result: 0, FALSE, an empty
// string or an empty vector. The lock is held to the end of that function.
#define LIST_LOCK                                                \
  auto* list_state = detail::StateOf<detail::ListState>(m_impl); \
  if (!list_state) return {};                                    \
  auto& L = *list_state;                                         \
  std::unique_lock<std::mutex> lk(L.mu)

// Always counts as a change and queues a sync, which applies the grid line bit; the previous style
// is returned, 0 when there is no list state.
DWORD CListCtrl::SetExtendedStyle(DWORD ex) {
  DWORD old = 0;
  EditList(m_impl, [&](detail::ListState& L) {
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

// A negative col, or one past the end, appends; a negative width becomes 80; dragged starts at -1.
// The last argument is not used. Returns -1 when there is no list state.
int CListCtrl::InsertColumn(int col, const std::string& heading, int fmt, int width, int) {
  int at = -1;
  EditList(m_impl, [&](detail::ListState& L) {
    at = col < 0 || static_cast<size_t>(col) > L.cols.size() ? static_cast<int>(L.cols.size()) : col;
    L.cols.insert(L.cols.begin() + at, detail::ListColumn{heading, fmt, width < 0 ? 80 : width, -1});
    for (auto& r : L.rows)
      if (static_cast<size_t>(at) <= r.cells.size()) r.cells.insert(r.cells.begin() + at, std::string());
    return true;
  });
  return at;
}

BOOL CListCtrl::DeleteColumn(int col) {
  return EditList(m_impl, [col](detail::ListState& L) {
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
  if (col < 0 || static_cast<size_t>(col) >= L.cols.size()) return 0;
  // A dragged width is converted back with FromWidgetX; otherwise the stated width is given, not
  // the width SyncWidths applied.
  return L.cols[col].dragged >= 0 ? detail::FromWidgetX(L.cols[col].dragged) : L.cols[col].width;
}

BOOL CListCtrl::SetColumnWidth(int col, int width) {
  return EditList(m_impl, [col, width](detail::ListState& L) {
    if (col < 0 || static_cast<size_t>(col) >= L.cols.size()) return false;
    L.cols[col].width = width;
    // Any drag is cleared, so the stated width applies again.
    L.cols[col].dragged = -1;
    return true;
  });
}

std::string CListCtrl::GetColumnHeading(int col) const {
  LIST_LOCK;
  return col >= 0 && static_cast<size_t>(col) < L.cols.size() ? L.cols[col].heading : std::string();
}

int CListCtrl::InsertItem(int index, const std::string& text) {
  int at = -1;
  EditList(m_impl, [&](detail::ListState& L) {
    at = index < 0 || static_cast<size_t>(index) > L.rows.size() ? static_cast<int>(L.rows.size()) : index;
    detail::ListRow row;
    // A row gets one cell per column, or one cell when there are no columns, so cells[0] always
    // exists for the item text.
    row.cells.assign(L.cols.empty() ? 1 : L.cols.size(), std::string());
    row.cells[0] = text;
    L.rows.insert(L.rows.begin() + at, std::move(row));
    return true;
  });
  return at;
}

BOOL CListCtrl::SetItemText(int row, int col, const std::string& text) {
  return EditList(m_impl, [&](detail::ListState& L) {
    if (row < 0 || static_cast<size_t>(row) >= L.rows.size() || col < 0) return false;
    auto& cells = L.rows[row].cells;
    // The cells grow to cover all columns or col, whichever is more. A col past the last column is
    // stored but not shown, since SyncRows reads only as many cells as there are columns.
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

// At most len - 1 bytes are copied and the text is always terminated; "hello" into a len of 4
// gives "hel" and returns 3.
int CListCtrl::GetItemText(int row, int col, char* buf, int len) const {
  if (!buf || len <= 0) return 0;
  std::string s = GetItemText(row, col);
  size_t n = std::min(s.size(), static_cast<size_t>(len - 1));
  s.copy(buf, n);
  buf[n] = '\0';
  return static_cast<int>(n);
}

BOOL CListCtrl::DeleteItem(int row) {
  return EditList(m_impl, [row](detail::ListState& L) {
    if (row < 0 || static_cast<size_t>(row) >= L.rows.size()) return false;
    L.rows.erase(L.rows.begin() + row);
    return true;
  });
}

BOOL CListCtrl::DeleteAllItems() {
  return EditList(m_impl, [](detail::ListState& L) {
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

// A POSITION holds the row plus one, so row 0 is not a null pointer, and null means there are no
// more rows.
POSITION CListCtrl::GetFirstSelectedItemPosition() const {
  int r = GetNextItem(-1, LVNI_SELECTED);
  return r < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(r) + 1);
}

// Returns the row pos stands for and moves pos on to the next selected row, or to null.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const {
  if (!pos) return -1;
  int r = static_cast<int>(reinterpret_cast<uintptr_t>(pos)) - 1;
  int next = GetNextItem(r, LVNI_SELECTED);
  pos = next < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(next) + 1);
  return r;
}

// A start of -1 begins at row 0. LVNI_SELECTED is the only flag tested; without it the next row is
// returned.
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
  return EditList(m_impl, [row, selected](detail::ListState& L) {
    // A row of -1 applies the state to every row.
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
  // Only the selected bit is reported, and only when the mask asks for it.
  return (mask & LVIS_SELECTED) && L.rows[row].selected ? LVIS_SELECTED : 0;
}

BOOL CListCtrl::EnsureVisible(int row, BOOL) {
  return detail::DoOnWidget<QTableWidget>(m_impl, [row](QTableWidget* t, WndImpl* impl) {
    // A row inserted just before is not in the widget yet, and the scroll
    // range follows new rows only once the view is laid out.
    detail::FlushListSync(impl);
    t->doItemsLayout();
    // A row out of range, or a table with no columns, scrolls nothing; the second argument is not
    // used.
    if (row >= 0 && row < t->rowCount() && t->columnCount() > 0) t->scrollToItem(t->item(row, 0));
  });
}

#undef LIST_LOCK
