// Date or time-of-day picker; CDateTimeCtrl.
#include <QDateTimeEdit>

#include <ctime>

#include "compat/ui/controls.h"

namespace compat::ui::detail {
namespace {

class DateTimeKind final : public ControlFamily {
 public:
  std::unique_ptr<CWnd> NewWrapper() const override { return std::make_unique<CDateTimeCtrl>(); }
  QWidget* Make(WndImpl* impl, const std::string&, const CRect&, QWidget* parent) const override {
    // The control starts at the current date and time. kTimeFormat shows only hours, minutes and
    // seconds; otherwise it shows a date with a calendar pop-up.
    auto* d = new QDateTimeEdit(QDateTime::currentDateTime(), parent);
    if (impl->style & kTimeFormat) {
      d->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    } else {
      d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
      d->setCalendarPopup(true);
    }
    return d;
  }
  // The value as shown. (Setting the text leaves the value alone.)
  std::string Text(WndImpl*, QWidget* w) const override { return ss(static_cast<QDateTimeEdit*>(w)->text()); }
};

}  // namespace

const ControlFamily& DateTimeFamily() { return FamilyObject<DateTimeKind>(); }

}  // namespace compat::ui::detail

using namespace compat::ui;

// ---- CDateTimeCtrl ---------------------------------------------------------------------------------

BOOL CDateTimeCtrl::SetTime(const SYSTEMTIME* st) {
  // A null pointer fails before the widget is reached.
  if (!st) return FALSE;
  SYSTEMTIME v = *st;
  return detail::ChangeOnWidget<QDateTimeEdit>(m_impl, FALSE, TRUE, [v](QDateTimeEdit* d) -> BOOL {
    QDate date(v.wYear, v.wMonth, v.wDay);
    QTime time(v.wHour, v.wMinute, v.wSecond);
    // Out-of-range fields, such as month 13 or hour 24, make the QDate or QTime invalid, and FALSE
    // comes back with the widget untouched; wDayOfWeek is not read.
    if (!date.isValid() || !time.isValid()) return FALSE;
    d->setDateTime(QDateTime(date, time));
    return TRUE;
  });
}

BOOL CDateTimeCtrl::SetTime(time_t t) {
  return detail::ChangeOnWidget<QDateTimeEdit>(m_impl, FALSE, TRUE, [t](QDateTimeEdit* d) -> BOOL {
    // t is read as seconds since the epoch and shown in local time, the default of
    // fromSecsSinceEpoch.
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
    // Qt numbers the days Monday 1 to Sunday 7; % 7 turns Sunday into 0, giving 0 for Sunday
    // through 6 for Saturday.
    s.wDayOfWeek = static_cast<uint16_t>(dt.date().dayOfWeek() % 7);
    s.wHour = static_cast<uint16_t>(dt.time().hour());
    s.wMinute = static_cast<uint16_t>(dt.time().minute());
    s.wSecond = static_cast<uint16_t>(dt.time().second());
    return Result{GDT_VALID, s};
  });
  // *st is written only on success, so a failed read leaves the caller's value alone.
  if (r.first == GDT_VALID) *st = r.second;
  return r.first;
}

BOOL CDateTimeCtrl::GetTime(time_t& t) const {
  SYSTEMTIME s{};
  if (GetTime(&s) != GDT_VALID) return FALSE;
  struct tm tmv {};
  tmv.tm_year = s.wYear - 1900;
  tmv.tm_mon = s.wMonth - 1;
  tmv.tm_mday = s.wDay;
  tmv.tm_hour = s.wHour;
  tmv.tm_min = s.wMinute;
  tmv.tm_sec = s.wSecond;
  // The fields are local time, as SetTime(time_t) shows them. tm_isdst of -1 lets mktime work out
  // daylight saving itself.
  tmv.tm_isdst = -1;
  time_t v = mktime(&tmv);
  // mktime returns -1 when it cannot represent the time, and t is then left unchanged.
  if (v == static_cast<time_t>(-1)) return FALSE;
  t = v;
  return TRUE;
}
