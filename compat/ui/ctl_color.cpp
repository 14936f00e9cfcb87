// Colour picker button and its pop-up; CColorButton.
#include <QGridLayout>
#include <QMenu>
#include <QPixmap>
#include <QToolButton>
#include <QWidgetAction>

#include "compat/ui/controls.h"
#include "compat/ui/prompts.h"

namespace compat::ui::detail {
namespace {

// These fixed colours fill the pop-up's grid in this order and are chosen by index in
// ChoosePalette; the array's bound is ColorPopup::kPaletteSize.
const COLORREF kPalette[ColorPopup::kPaletteSize] = {
    RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),     RGB(128, 128, 0),   RGB(0, 0, 128),
    RGB(128, 0, 128),   RGB(0, 128, 128), RGB(192, 192, 192), RGB(128, 128, 128), RGB(255, 0, 0),
    RGB(0, 255, 0),     RGB(255, 255, 0), RGB(0, 0, 255),     RGB(255, 0, 255),   RGB(0, 255, 255),
    RGB(255, 255, 255), RGB(255, 128, 0), RGB(128, 64, 0),    RGB(255, 128, 192), RGB(64, 128, 255),
};

// Builds a 16 by 16 pixmap filled with the colour's red, green and blue parts; it is used for the
// button icon and the menu entries.
QIcon Swatch(COLORREF c) {
  QPixmap pm(16, 16);
  pm.fill(QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
  return QIcon(pm);
}

class ColorButtonKind final : public ControlFamily {
 public:
  std::unique_ptr<CWnd> NewWrapper() const override { return std::make_unique<CColorButton>(); }
  // Each colour button gets its own ColorPopup holding the current choice and the pop-up settings,
  // and the widget's handlers reach it through StateOf.
  std::unique_ptr<ControlState> NewState(WndImpl* impl) const override {
    return std::make_unique<ColorPopup>(impl);
  }
  QWidget* Make(WndImpl* impl, const std::string&, const CRect&, QWidget* parent) const override {
    auto* b = new QToolButton(parent);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setPopupMode(QToolButton::InstantPopup);
    // Each click builds and runs a fresh menu through the pop-up's Exec; nothing opens if the
    // button has no ColorPopup state.
    QObject::connect(b, &QToolButton::clicked, b, [impl, b] {
      if (auto* popup = StateOf<ColorPopup>(impl)) popup->Exec(b);
    });
    return b;
  }
  // The button's label: the automatic entry's while that is chosen.
  std::string Text(WndImpl*, QWidget* w) const override { return ss(static_cast<QToolButton*>(w)->text()); }
  void SetText(WndImpl*, QWidget* w, const std::string& text) const override {
    static_cast<QToolButton*>(w)->setText(qs(text));
  }
};

}  // namespace

const ControlFamily& ColorButtonFamily() { return FamilyObject<ColorButtonKind>(); }

void ColorPopup::SetAutomatic(const std::string& label, COLORREF color, bool enabled) {
  auto_label_ = label;
  auto_color_ = color;
  auto_enabled_ = enabled;
  // Repainted at once, because while the automatic entry is chosen the button shows auto_color_
  // and auto_label_.
  Paint();
}

// Not repainted: the other entry appears only in the menu, which Exec builds anew each time.
void ColorPopup::SetOther(const std::string& label, bool enabled) {
  other_label_ = label;
  other_enabled_ = enabled;
}

// A colour other than kAutomatic is masked to its low 24 bits, so any top byte in the input is
// dropped; kAutomatic itself is kept whole as the marker of the automatic choice.
void ColorPopup::SetColor(COLORREF color) { Choose(color == kAutomatic ? color : (color & 0xFFFFFF)); }

void ColorPopup::ChooseAutomatic() { Choose(kAutomatic); }

// An index outside 0 to kPaletteSize - 1 is ignored and leaves the colour unchanged.
void ColorPopup::ChoosePalette(int index) {
  if (index >= 0 && index < kPaletteSize) Choose(kPalette[index]);
}

void ColorPopup::ChooseOther() {
  // The colour dialog starts on the colour the button shows, which is the automatic colour while
  // automatic is chosen.
  COLORREF start = color_ == kAutomatic ? auto_color_ : color_;
  // The dialog is parented to the button's window when the widget exists. Only a non-negative
  // answer is applied, masked to 24 bits; a negative one leaves the choice as it was.
  int64_t answer = Ask().ChooseColor(start, impl_->widget ? impl_->widget->window() : nullptr);
  if (answer >= 0) Choose(static_cast<COLORREF>(answer) & 0xFFFFFF);
}

void ColorPopup::Choose(COLORREF color) {
  color_ = color;
  Paint();
}

void ColorPopup::Paint() {
  // Does nothing before the widget exists. The icon shows the chosen colour, or the automatic one;
  // the text is the automatic label only while automatic is chosen, and empty otherwise.
  auto* b = As<QToolButton>(impl_);
  if (!b) return;
  bool automatic = color_ == kAutomatic;
  b->setIcon(Swatch(automatic ? auto_color_ : color_));
  b->setText(automatic ? qs(auto_label_) : QString());
}

void ColorPopup::Exec(QToolButton* button) {
  // The menu lives on the stack and is rebuilt on every call, so it reflects the latest settings;
  // exec below blocks until the menu closes.
  QMenu menu(button);
  if (auto_enabled_)
    QObject::connect(menu.addAction(Swatch(auto_color_), qs(auto_label_)), &QAction::triggered, button,
                     [this] { ChooseAutomatic(); });
  auto* grid_host = new QWidget(&menu);
  auto* grid = new QGridLayout(grid_host);
  grid->setSpacing(2);
  // Columns of 0 or less fall back to 5. With 20 colours in 5 columns the grid has 4 rows, and
  // index 7 lands at row 1, column 2.
  int cols = columns_ > 0 ? columns_ : 5;
  for (int i = 0; i < kPaletteSize; ++i) {
    auto* cb = new QToolButton(grid_host);
    cb->setIcon(Swatch(kPalette[i]));
    cb->setAutoRaise(true);
    // Palette buttons are plain widgets, not menu actions, so each one closes the menu itself
    // after choosing. Using the menu as context ends the connection with the menu.
    QObject::connect(cb, &QToolButton::clicked, &menu, [this, i, &menu] {
      ChoosePalette(i);
      menu.close();
    });
    grid->addWidget(cb, i / cols, i % cols);
  }
  // The grid enters the menu as one widget action, placed between the automatic entry and the
  // other entry.
  auto* wa = new QWidgetAction(&menu);
  wa->setDefaultWidget(grid_host);
  menu.addAction(wa);
  if (other_enabled_)
    QObject::connect(menu.addAction(qs(other_label_)), &QAction::triggered, button,
                     [this] { ChooseOther(); });
  // The menu opens just below the button's lower left corner.
  menu.exec(button->mapToGlobal(QPoint(0, button->height())));
}

}  // namespace compat::ui::detail

// ---- CColorButton -------------------------------------------------------------------------------------

using compat::ui::detail::ColorPopup;

namespace {

// Runs fn with the button's pop-up on the GUI thread (queued from another).
bool WithPopup(const std::shared_ptr<compat::ui::detail::WndImpl>& impl,
               std::function<void(ColorPopup&)> fn) {
  // The result only tells whether there was an impl. fn may run later on the GUI thread, so
  // whether a ColorPopup existed is not known here.
  if (!impl) return false;
  compat::ui::detail::Do([impl, fn] {
    if (auto* popup = compat::ui::detail::StateOf<ColorPopup>(impl)) fn(*popup);
  });
  return true;
}

// Reads from the button's pop-up on the GUI thread; `fail` without one.
COLORREF ReadPopup(const std::shared_ptr<compat::ui::detail::WndImpl>& impl, COLORREF fail,
                   COLORREF (*read)(const ColorPopup&)) {
  if (!impl) return fail;
  // fail is also passed to Call as its fallback, so it is the result both without a pop-up state
  // and when Call supplies its fallback.
  return compat::ui::detail::Call<COLORREF>(
      [impl, fail, read]() -> COLORREF {
        auto* popup = compat::ui::detail::StateOf<ColorPopup>(impl);
        return popup ? read(*popup) : fail;
      },
      fail);
}

}  // namespace

void CColorButton::EnableAutomaticButton(const std::string& label, COLORREF automatic, BOOL enable) {
  WithPopup(m_impl,
            [label, automatic, enable](ColorPopup& p) { p.SetAutomatic(label, automatic, enable != 0); });
}

// The middle flag is accepted but not used.
void CColorButton::EnableOtherButton(const std::string& label, BOOL, BOOL enable) {
  WithPopup(m_impl, [label, enable](ColorPopup& p) { p.SetOther(label, enable != 0); });
}

void CColorButton::SetColumnsNumber(int columns) {
  WithPopup(m_impl, [columns](ColorPopup& p) { p.SetColumns(columns); });
}

void CColorButton::SetColor(COLORREF color) {
  WithPopup(m_impl, [color](ColorPopup& p) { p.SetColor(color); });
}

COLORREF CColorButton::GetColor() const {
  // Without a pop-up state the colour reads as kAutomatic.
  return ReadPopup(m_impl, ColorPopup::kAutomatic, [](const ColorPopup& p) { return p.color(); });
}

COLORREF CColorButton::GetAutomaticColor() const {
  // Without a pop-up state the automatic colour reads as 0.
  return ReadPopup(m_impl, 0, [](const ColorPopup& p) { return p.automatic_color(); });
}
