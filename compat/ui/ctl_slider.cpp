// Horizontal track bar; CSliderCtrl. Releases of the mouse and keys reach
// PreTranslateMessage through the input filter like any control's.
#include <QSlider>

#include "compat/ui/controls.h"

namespace compat::ui::detail {
namespace {

// Slider family: it makes the CSliderCtrl wrapper and its QSlider widget.
class SliderKind final : public ControlFamily {
 public:
  std::unique_ptr<CWnd> NewWrapper() const override { return std::make_unique<CSliderCtrl>(); }
  // The text and rectangle are unused here. Every new slider starts with a range of 0 to 100, a
  // line step of 1 and a page step of 10 until the calls below change them.
  QWidget* Make(WndImpl*, const std::string&, const CRect&, QWidget* parent) const override {
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setRange(0, 100);
    s->setSingleStep(1);
    s->setPageStep(10);
    return s;
  }
};

}  // namespace

const ControlFamily& SliderFamily() { return FamilyObject<SliderKind>(); }

}  // namespace compat::ui::detail

using namespace compat::ui;

// ---- CSliderCtrl -----------------------------------------------------------------------------------

void CSliderCtrl::SetRange(int min, int max, BOOL) {
  // The redraw flag is ignored. From another thread the change is queued; on the GUI thread it
  // runs at once, and it does nothing once the widget is gone.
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

// QSlider clamps the value into its range: with a range of 0 to 100, SetPos(150) leaves the
// position at 100.
void CSliderCtrl::SetPos(int pos) {
  detail::DoOnWidget<QSlider>(m_impl, [pos](QSlider* s) { s->setValue(pos); });
}

int CSliderCtrl::GetPos() const {
  return detail::CallOnWidget<QSlider>(m_impl, 0, [](QSlider* s) { return s->value(); });
}

// Returns the previous step only on the GUI thread. From another thread the change is queued and 0
// comes back, as it also does without a window.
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
