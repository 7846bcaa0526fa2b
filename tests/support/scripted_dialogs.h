// The dialog layer of a test: a queue of expected dialogs, each with the user's actions on it.
// A dialog is built from its real template, so a procedure that touches an id its template lacks,
// checks a push button or fills a check box with rows fails the test. A dialog that opens when
// another (or none) was expected fails the test and is closed with its close box; so is one that
// the user's actions leave open. Expectations left unused when the layer is destroyed fail too.
//
// The user's hands act as a person would: a click on a check box toggles it, a click on a radio
// button checks it, typing replaces the text, picking a row of a combo box also puts the row's
// text into its field; acting on a disabled control or on a dialog that has ended fails the test.
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/dialog_layer.h"
#include "resources/dialogs.h"

namespace px {

class ScriptedDialog : public Dialog {
 public:
  ScriptedDialog(const DialogTemplate& dialogTemplate, const DialogProcedure& procedure);

  // The user's hands.
  void Click(int id);
  void Type(int id, std::string_view text);
  void Pick(int id, int row);
  void Close();  // the close box

  // What the user sees.
  bool Checked(int id);
  bool Enabled(int id);
  std::string Shown(int id);  // the caption or text
  const std::vector<std::string>& Rows(int id);
  int Picked(int id);  // the selected row or -1
  int ScrollWidth(int id);
  bool ended() const { return ended_; }
  int code() const { return code_; }
  int templateId() const { return template_.id; }

  // Dialog
  void SetChecked(int id, bool checked) override;
  bool IsChecked(int id) override;
  void Enable(int id, bool enabled) override;
  void SetText(int id, std::string_view text) override;
  std::string Text(int id) override;
  void SetRows(int id, const std::vector<std::string>& rows) override;
  int Selection(int id) override;
  void Select(int id, int row) override;
  void SetScrollWidth(int id, int pixels) override;
  int TextWidth(std::string_view text) override;  // 6 pixels a byte
  void End(int code) override;

 private:
  struct Control {
    ControlKind kind;
    bool enabled = true;
    bool checked = false;
    std::string text;
    std::vector<std::string> rows;
    int selection = -1;
    int scrollWidth = 0;
  };
  Control* Find(int id, const char* use);
  Control* FindForUser(int id, const char* action);
  void Act(int id, ControlEvent event);

  const DialogTemplate& template_;
  const DialogProcedure& procedure_;
  std::map<int, Control> controls_;
  bool ended_ = false;
  int code_ = 0;
};

class ScriptedDialogs : public DialogLayer {
 public:
  using UserActions = std::function<void(ScriptedDialog&)>;
  ~ScriptedDialogs() override;

  // The next dialog to open must be `templateId`; once its procedure has set it up, `user` acts
  // on it (and must leave it ended).
  void Expect(int templateId, UserActions user);

  int RunDialog(int templateId, const DialogProcedure& procedure) override;
  void ShowHelp(int topic) override;

  const std::vector<int>& opened() const { return opened_; }  // template ids, in order
  const std::vector<int>& helpTopics() const { return helpTopics_; }
  size_t pending() const { return expected_.size(); }

 private:
  struct Expectation {
    int templateId;
    UserActions user;
  };
  std::deque<Expectation> expected_;
  std::vector<int> opened_;
  std::vector<int> helpTopics_;
};

}  // namespace px
