// Four-field IPv4 address; CIPAddressCtrl.
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>

#include "compat/ui/controls.h"

namespace compat::ui::detail {

// Four fields of 0..255 with dots between them.
class AddressFields : public QWidget {
 public:
  // No margins or spacing, so the four fields and three dot labels sit together like one edit.
  explicit AddressFields(QWidget* parent) : QWidget(parent) {
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    for (int i = 0; i < 4; ++i) {
      f[i] = new QLineEdit(this);
      // Each field accepts only 0 to 255 while typing, at most 3 digits; each validator is owned
      // by its field.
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
  // The fields from left to right; the first holds the highest byte in SetAddress and GetAddress.
  QLineEdit* f[4];
};

namespace {

class IPAddressKind final : public ControlFamily {
 public:
  std::unique_ptr<CWnd> NewWrapper() const override { return std::make_unique<CIPAddressCtrl>(); }
  QWidget* Make(WndImpl*, const std::string&, const CRect&, QWidget* parent) const override {
    return new AddressFields(parent);
  }
  // Dotted; a blank field reads as 0.
  std::string Text(WndImpl*, QWidget* w) const override {
    auto* ip = static_cast<AddressFields*>(w);
    std::string s;
    for (int i = 0; i < 4; ++i) {
      if (i) s += '.';
      s += ip->f[i]->text().isEmpty() ? std::string("0") : ss(ip->f[i]->text());
    }
    return s;
  }
  // As typed: the dotted parts fill the fields in order, the rest are blank.
  void SetText(WndImpl*, QWidget* w, const std::string& text) const override {
    auto* ip = static_cast<AddressFields*>(w);
    // "10.0.5" fills three fields and blanks the fourth, and parts after the fourth are dropped.
    QStringList parts = qs(text).split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i) ip->f[i]->setText(i < parts.size() ? parts[i].trimmed() : QString());
  }
};

}  // namespace

const ControlFamily& IPAddressFamily() { return FamilyObject<IPAddressKind>(); }

}  // namespace compat::ui::detail

using namespace compat::ui;

// ---- CIPAddressCtrl ----------------------------------------------------------------------------------

void CIPAddressCtrl::SetAddress(DWORD a) {
  // The highest byte goes to the first field, so 0x0A000001 shows as 10.0.0.1.
  SetAddress(static_cast<BYTE>(a >> 24), static_cast<BYTE>(a >> 16), static_cast<BYTE>(a >> 8),
             static_cast<BYTE>(a));
}

void CIPAddressCtrl::SetAddress(BYTE f0, BYTE f1, BYTE f2, BYTE f3) {
  detail::DoOnWidget<detail::AddressFields>(m_impl, [f0, f1, f2, f3](detail::AddressFields* ip) {
    const BYTE v[4] = {f0, f1, f2, f3};
    for (int i = 0; i < 4; ++i) ip->f[i]->setText(QString::number(v[i]));
  });
}

int CIPAddressCtrl::GetAddress(DWORD& address) const {
  // Without an impl, address is not written.
  if (!m_impl) return 0;
  using Result = std::pair<int, DWORD>;
  auto r = detail::CallOnWidget<detail::AddressFields>(m_impl, Result{0, 0}, [](detail::AddressFields* ip) {
    int n = 0;
    DWORD a = 0;
    for (int i = 0; i < 4; ++i) {
      QString t = ip->f[i]->text().trimmed();
      unsigned v = 0;
      // Blank fields add 0 and are not counted, and the count of filled fields is returned, so 0
      // means blank. setText skips the validator, so "999" set through SetText reads as 255, and
      // text that is not a number reads as 0.
      if (!t.isEmpty()) {
        ++n;
        v = t.toUInt();
        if (v > 255) v = 255;
      }
      // Each field shifts in as the next lower byte: fields 10, blank, 0, 1 give 0x0A000001 with a
      // count of 3.
      a = (a << 8) | v;
    }
    return Result{n, a};
  });
  address = r.second;
  return r.first;
}

void CIPAddressCtrl::ClearAddress() {
  detail::DoOnWidget<detail::AddressFields>(m_impl, [](detail::AddressFields* ip) {
    for (auto* f : ip->f) f->clear();
  });
}

BOOL CIPAddressCtrl::IsBlank() const {
  DWORD a = 0;
  // Blank means no field has text after trimming; a field holding 0 still counts as filled.
  return GetAddress(a) == 0;
}
