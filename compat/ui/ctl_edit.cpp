// One-line edit; CEdit.
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "compat/ui/controls.h"

namespace compat::ui::detail {
namespace {

class EditKind final : public ControlFamily {
 public:
  std::unique_ptr<CWnd> NewWrapper() const override { return std::make_unique<CEdit>(); }
  QWidget* Make(WndImpl* impl, const std::string& text, const CRect&, QWidget* parent) const override {
    auto* e = new QLineEdit(qs(text), parent);
    if (impl->style & kPassword) e->setEchoMode(QLineEdit::Password);
    if (impl->style & kReadOnly) e->setReadOnly(true);
    // kNumber accepts only the digits 0 to 9, with no sign or separator; an empty text still
    // passes.
    if (impl->style & kNumber)
      e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    // textChanged is emitted for setText as well as for typing, so SetText also sends EN_CHANGE.
    QObject::connect(e, &QLineEdit::textChanged, e, [impl] { SendCommand(impl, EN_CHANGE); });
    return e;
  }
  std::string Text(WndImpl*, QWidget* w) const override { return ss(static_cast<QLineEdit*>(w)->text()); }
  void SetText(WndImpl*, QWidget* w, const std::string& text) const override {
    static_cast<QLineEdit*>(w)->setText(qs(text));
  }
};

}  // namespace

const ControlFamily& EditFamily() { return FamilyObject<EditKind>(); }

}  // namespace compat::ui::detail

using compat::ui::detail::CallOnWidget;
using compat::ui::detail::DoOnWidget;

void CEdit::SetLimitText(UINT max_chars) {
  DoOnWidget<QLineEdit>(m_impl, [max_chars](QLineEdit* e) {
    // 0, or anything above 32767, means the largest limit of 32767, which is QLineEdit's own
    // default maximum.
    e->setMaxLength(max_chars == 0 || max_chars > 32767 ? 32767 : static_cast<int>(max_chars));
  });
}

UINT CEdit::GetLimitText() const {
  return CallOnWidget<QLineEdit>(m_impl, 0u, [](QLineEdit* e) { return static_cast<UINT>(e->maxLength()); });
}

void CEdit::SetReadOnly(BOOL ro) {
  DoOnWidget<QLineEdit>(m_impl, [ro](QLineEdit* e) { e->setReadOnly(ro != 0); });
}

void CEdit::SetSel(int start, int end) {
  DoOnWidget<QLineEdit>(m_impl, [start, end](QLineEdit* e) {
    // A negative start removes the selection and ignores end.
    if (start < 0) {
      e->deselect();
      return;
    }
    int len = static_cast<int>(e->text().size());
    // A negative end, or one past the text, runs to the end: on a 10-character text, SetSel(2, -1)
    // selects from 2 with a length of 8.
    int to = end < 0 || end > len ? len : end;
    e->setSelection(start, to - start);
  });
}
