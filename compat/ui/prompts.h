// Inside of the window layer: the questions it puts to the user in a modal
// window of their own. Not for use outside compat/ui.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "compat/ui/afx.h"

class QWidget;

namespace compat::ui::detail {

// Message boxes, file dialogs, pop-up menus and the colour dialog ask the
// user through the installed Prompts, and every modal dialog tells it once
// its run has begun. They are shown on screen unless the test hooks
// (testing.cpp) install a scripted user in their place. All calls come on
// the GUI thread.
class Prompts {
 public:
  struct Box {
    std::string text, caption;
    UINT type = MB_OK;
    std::vector<int> buttons;  // the ids of the box's buttons, in order
    size_t def = 0;            // index of the default button
    bool from_gui_thread = true;
    QWidget* parent = nullptr;
  };
  // The id of the button the user chose.
  virtual int AnswerBox(const Box& box) = 0;

  struct Files {
    bool open = true;
    bool multi = false;
    DWORD flags = 0;
    std::string title, filter, file_name, def_ext;
    QWidget* parent = nullptr;
  };
  // The chosen paths; empty when cancelled.
  virtual std::vector<std::string> ChooseFiles(const Files& files) = 0;

  // The command of the chosen entry; 0 when dismissed.
  virtual UINT_PTR ChooseFromMenu(const std::vector<CMenu::Item>& items, CPoint at, QWidget* parent) = 0;

  // The colour chosen in the colour dialog; -1 when cancelled.
  virtual int64_t ChooseColor(COLORREF start, QWidget* parent) = 0;

  // A modal dialog has initialised and its run has begun.
  virtual void ModalRunning(CDialog& dlg) = 0;

 protected:
  ~Prompts() = default;
};

// The installed prompts; on screen unless replaced.
Prompts& Ask();
// Puts `prompts` in place (null: back to on screen); it must outlive its use.
void SetPrompts(Prompts* prompts);
// The on-screen prompts, for a replacement that passes questions on.
Prompts& OnScreen();

}  // namespace compat::ui::detail
