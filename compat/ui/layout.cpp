// The ratio of our dialog font to the one the dialogs were designed for.
//
// The dialogs state their geometry and their list columns in pixels of the
// classic 8-point dialog font at 96 dpi, whose average character is 6 pixels
// wide and whose line is 13 pixels high. Our dialog font is usually larger,
// so that texts measured for the old font would be cut off. Windows are
// therefore laid out at the ratio of the two fonts, never smaller than
// stated.
#include <QApplication>
#include <QFontMetricsF>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "compat/ui/detail.h"

namespace compat::ui::detail {
namespace {

constexpr double kDesignCharWidth = 6.0;
constexpr double kDesignLineHeight = 13.0;
// A font so wide that windows would leave any screen is not followed.
constexpr double kMaxRatio = 2.0;

std::atomic<double> g_measured_x{1.0}, g_measured_y{1.0};
std::atomic<double> g_fixed_x{0.0}, g_fixed_y{0.0};

double Clamp(double r) { return std::clamp(r, 1.0, kMaxRatio); }

int Round(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

void MeasureLayout() {
  if (!QApplication::instance()) return;
  QFontMetricsF m(QApplication::font());
  // The average over the 52 letters, as the old platform measured its
  // dialog font.
  const double width = m.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52.0;
  g_measured_x = Clamp(width / kDesignCharWidth);
  g_measured_y = Clamp(m.height() / kDesignLineHeight);
}

LayoutScale Layout() {
  double fx = g_fixed_x.load(), fy = g_fixed_y.load();
  if (fx > 0 && fy > 0) return LayoutScale{fx, fy};
  return LayoutScale{g_measured_x.load(), g_measured_y.load()};
}

void SetLayout(LayoutScale scale) {
  g_fixed_x = scale.x > 0 && scale.y > 0 ? scale.x : 0.0;
  g_fixed_y = scale.x > 0 && scale.y > 0 ? scale.y : 0.0;
}

int ToWidgetX(int x) { return Round(x * Layout().x); }
int ToWidgetY(int y) { return Round(y * Layout().y); }
int FromWidgetX(int x) { return Round(x / Layout().x); }
int FromWidgetY(int y) { return Round(y / Layout().y); }

CRect ToWidget(const CRect& r) {
  return CRect{ToWidgetX(r.left), ToWidgetY(r.top), ToWidgetX(r.right), ToWidgetY(r.bottom)};
}

CRect FromWidget(const CRect& r) {
  return CRect{FromWidgetX(r.left), FromWidgetY(r.top), FromWidgetX(r.right), FromWidgetY(r.bottom)};
}

}  // namespace compat::ui::detail
