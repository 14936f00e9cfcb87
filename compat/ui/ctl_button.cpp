// Texts and buttons: static text, group box, push button, check box and
// radio button; CStatic and CButton.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "compat/ui/controls.h"

namespace compat::ui::detail {
namespace {

class StaticKind final : public ControlFamily {
 public:
  std::unique_ptr<CWnd> NewWrapper() const override { return std::make_unique<CStatic>(); }
  QWidget* Make(WndImpl* impl, const std::string& text, const CRect& rect, QWidget* parent) const override {
    auto* l = new QLabel(qs(text), parent);
    Qt::Alignment a = Qt::AlignVCenter;
    // Horizontal alignment comes from the style bits, and kCenter wins over kRight; with neither
    // bit set the text sits at the left. Vertical centring is always added.
    a |= (impl->style & kCenter) ? Qt::AlignHCenter : (impl->style & kRight) ? Qt::AlignRight : Qt::AlignLeft;
    l->setAlignment(a);
    // Word wrap is on only when the rect is more than 30 high: a static 40 high wraps, one 20 high
    // stays on one line.
    l->setWordWrap(rect.Height() > 30);
    return l;
  }
  std::string Text(WndImpl*, QWidget* w) const override { return ss(static_cast<QLabel*>(w)->text()); }
  void SetText(WndImpl*, QWidget* w, const std::string& text) const override {
    static_cast<QLabel*>(w)->setText(qs(text));
  }
};

// A group box also gets a CStatic wrapper; its text is the QGroupBox title, not a label.
class GroupBoxKind final : public ControlFamily {
 public:
  std::unique_ptr<CWnd> NewWrapper() const override { return std::make_unique<CStatic>(); }
  QWidget* Make(WndImpl*, const std::string& text, const CRect&, QWidget* parent) const override {
    return new QGroupBox(qs(text), parent);
  }
  std::string Text(WndImpl*, QWidget* w) const override { return ss(static_cast<QGroupBox*>(w)->title()); }
  void SetText(WndImpl*, QWidget* w, const std::string& text) const override {
    static_cast<QGroupBox*>(w)->setTitle(qs(text));
  }
};

// What the three buttons share: the CButton wrapper and the label as text.
class ButtonKind : public ControlFamily {
 public:
  std::unique_ptr<CWnd> NewWrapper() const override { return std::make_unique<CButton>(); }
  std::string Text(WndImpl*, QWidget* w) const override {
    return ss(static_cast<QAbstractButton*>(w)->text());
  }
  void SetText(WndImpl*, QWidget* w, const std::string& text) const override {
    static_cast<QAbstractButton*>(w)->setText(qs(text));
  }

 protected:
  // The destructor is protected, so a ButtonKind is only destroyed as one of its final subclasses.
  ~ButtonKind() = default;
};

class PushButtonKind final : public ButtonKind {
 public:
  QWidget* Make(WndImpl* impl, const std::string& text, const CRect&, QWidget* parent) const override {
    auto* b = new QPushButton(qs(text), parent);
    // With autoDefault off, a push button does not become the default just by taking focus; only a
    // button styled kDefault is the default.
    b->setAutoDefault(false);
    b->setDefault((impl->style & kDefault) != 0);
    // The button is the connection's context, so the connection ends with the widget; each click
    // is reported through SendCommand as BN_CLICKED.
    QObject::connect(b, &QPushButton::clicked, b, [impl] { SendCommand(impl, BN_CLICKED); });
    return b;
  }
};

class CheckBoxKind final : public ButtonKind {
 public:
  QWidget* Make(WndImpl* impl, const std::string& text, const CRect&, QWidget* parent) const override {
    auto* b = new QCheckBox(qs(text), parent);
    QObject::connect(b, &QCheckBox::clicked, b, [impl] { SendCommand(impl, BN_CLICKED); });
    return b;
  }
};

// A click checks the button and unchecks the others of its group.
class RadioButtonKind final : public ButtonKind {
 public:
  QWidget* Make(WndImpl* impl, const std::string& text, const CRect&, QWidget* parent) const override {
    auto* b = new QRadioButton(qs(text), parent);
    // Qt's own exclusivity groups radio buttons by parent widget; it is turned off so that the
    // dialog's kGroup order decides the group, in the click handler below.
    b->setAutoExclusive(false);
    QObject::connect(b, &QRadioButton::clicked, b, [impl, b] {
      // With auto-exclusive off, Qt's click toggles a checked radio button off; checking it again
      // makes every click leave it checked.
      b->setChecked(true);
      // Without a dialog only this button changes. With one, each other member of its group is
      // unchecked; ids with no wrapper, or whose widget is not a QRadioButton, are skipped.
      if (impl->dialog)
        for (int other : RadioGroup(*impl->dialog, impl->id)) {
          if (other == impl->id) continue;
          if (CWnd* w = impl->dialog->GetDlgItem(other))
            if (auto* ob = As<QRadioButton>(w->impl().get())) ob->setChecked(false);
        }
      SendCommand(impl, BN_CLICKED);
    });
    return b;
  }
};

}  // namespace

const ControlFamily& StaticFamily() { return FamilyObject<StaticKind>(); }
const ControlFamily& GroupBoxFamily() { return FamilyObject<GroupBoxKind>(); }
const ControlFamily& PushButtonFamily() { return FamilyObject<PushButtonKind>(); }
const ControlFamily& CheckBoxFamily() { return FamilyObject<CheckBoxKind>(); }
const ControlFamily& RadioButtonFamily() { return FamilyObject<RadioButtonKind>(); }

// Walks the dialog's controls in order and takes only radio buttons, so other controls between
// them do not end a group. A radio with kGroup starts a new group once the current one has
// entries. The group holding id is returned, ending at the next kGroup radio; if id is not among
// the radios the result is empty. Example: radios 1, 2 (kGroup), 3, 4 (kGroup), 5 with id 3: [1]
// is cleared at 2, then 2 and 3 are collected, and at 4 found is true so the loop stops, returning
// [2, 3].
std::vector<int> RadioGroup(const CDialog& dlg, int id) {
  std::vector<int> group;
  bool found = false;
  for (const auto& def : dlg.Controls()) {
    if (def.kind != Ctl::RadioButton) continue;
    if ((def.style & kGroup) && !group.empty()) {
      if (found) break;
      group.clear();
    }
    group.push_back(def.id);
    found = found || def.id == id;
  }
  if (!found) group.clear();
  return group;
}

}  // namespace compat::ui::detail

// ---- CStatic, CButton ----------------------------------------------------------------------

void CStatic::SetIcon(HICON icon) {
  // The icon is drawn at 32 by 32 pixels and set as the label's pixmap; a QLabel shows either a
  // pixmap or text, so the pixmap takes the place of the text.
  compat::ui::detail::DoOnWidget<QLabel>(
      m_impl, [icon](QLabel* l) { l->setPixmap(compat::ui::detail::IconOf(icon).pixmap(32, 32)); });
}

void CButton::SetCheck(int check) {
  // Any nonzero check, 2 included, checks the button; only 0 unchecks it.
  compat::ui::detail::DoOnWidget<QAbstractButton>(m_impl,
                                                  [check](QAbstractButton* b) { b->setChecked(check != 0); });
}

int CButton::GetCheck() const {
  // The result is 1 or 0, and 0 is also the fallback handed to CallOnWidget.
  return compat::ui::detail::CallOnWidget<QAbstractButton>(
      m_impl, 0, [](QAbstractButton* b) { return b->isChecked() ? 1 : 0; });
}
