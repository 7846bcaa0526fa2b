#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

namespace px {
namespace {

bool IsButton(ControlKind k) {
  return k == ControlKind::kPushButton || k == ControlKind::kDefaultPushButton;
}
bool IsCheckable(ControlKind k) {
  return k == ControlKind::kCheckBox || k == ControlKind::kRadioButton;
}
bool HasRows(ControlKind k) {
  return k == ControlKind::kListBox || k == ControlKind::kDropDownList ||
         k == ControlKind::kDropDownCombo;
}
bool IsTypable(ControlKind k) {
  return k == ControlKind::kEdit || k == ControlKind::kDropDownCombo;
}

}  // namespace

ScriptedDialog::ScriptedDialog(const DialogTemplate& dialogTemplate,
                               const DialogProcedure& procedure)
    : template_(dialogTemplate), procedure_(procedure) {
  for (const ControlTemplate& c : template_.controls) {
    if (c.id == kNoControlId) continue;
    Control& control = controls_[c.id];
    control.kind = c.kind;
    control.enabled = !c.disabled;
    control.text = c.text;
  }
}

ScriptedDialog::Control* ScriptedDialog::Find(int id, const char* use) {
  auto it = controls_.find(id);
  if (it == controls_.end()) {
    ADD_FAILURE() << "dialog " << template_.id << " has no control " << id << " to " << use;
    return nullptr;
  }
  return &it->second;
}

ScriptedDialog::Control* ScriptedDialog::FindForUser(int id, const char* action) {
  if (ended_) {
    ADD_FAILURE() << "dialog " << template_.id << " has ended; cannot " << action << " " << id;
    return nullptr;
  }
  Control* c = Find(id, action);
  if (c != nullptr && !c->enabled) {
    ADD_FAILURE() << "control " << id << " of dialog " << template_.id << " is disabled; cannot "
                  << action << " it";
    return nullptr;
  }
  return c;
}

void ScriptedDialog::Act(int id, ControlEvent event) {
  if (procedure_.action) procedure_.action(*this, id, event);
}

void ScriptedDialog::Click(int id) {
  Control* c = FindForUser(id, "click");
  if (c == nullptr) return;
  if (c->kind == ControlKind::kCheckBox) c->checked = !c->checked;
  if (c->kind == ControlKind::kRadioButton) c->checked = true;
  if (!IsButton(c->kind) && !IsCheckable(c->kind)) {
    ADD_FAILURE() << "control " << id << " of dialog " << template_.id << " cannot be clicked";
    return;
  }
  Act(id, ControlEvent::kClicked);
}

void ScriptedDialog::Type(int id, std::string_view text) {
  Control* c = FindForUser(id, "type into");
  if (c == nullptr) return;
  if (!IsTypable(c->kind)) {
    ADD_FAILURE() << "control " << id << " of dialog " << template_.id << " takes no typing";
    return;
  }
  c->text = text;
  Act(id, ControlEvent::kTextChanged);
}

void ScriptedDialog::Pick(int id, int row) {
  Control* c = FindForUser(id, "pick a row of");
  if (c == nullptr) return;
  if (!HasRows(c->kind) || row < 0 || row >= static_cast<int>(c->rows.size())) {
    ADD_FAILURE() << "control " << id << " of dialog " << template_.id << " has no row " << row;
    return;
  }
  c->selection = row;
  if (c->kind != ControlKind::kListBox) c->text = c->rows[row];
  Act(id, ControlEvent::kSelectionChanged);
}

void ScriptedDialog::Close() {
  if (ended_) {
    ADD_FAILURE() << "dialog " << template_.id << " has ended; cannot close it";
    return;
  }
  Act(kIdCancel, ControlEvent::kClicked);
}

bool ScriptedDialog::Checked(int id) {
  Control* c = Find(id, "read");
  return c != nullptr && c->checked;
}
bool ScriptedDialog::Enabled(int id) {
  Control* c = Find(id, "read");
  return c != nullptr && c->enabled;
}
std::string ScriptedDialog::Shown(int id) {
  Control* c = Find(id, "read");
  return c != nullptr ? c->text : std::string();
}
const std::vector<std::string>& ScriptedDialog::Rows(int id) {
  static const std::vector<std::string> kNone;
  Control* c = Find(id, "read");
  return c != nullptr ? c->rows : kNone;
}
int ScriptedDialog::Picked(int id) {
  Control* c = Find(id, "read");
  return c != nullptr ? c->selection : -1;
}
int ScriptedDialog::ScrollWidth(int id) {
  Control* c = Find(id, "read");
  return c != nullptr ? c->scrollWidth : 0;
}

void ScriptedDialog::SetChecked(int id, bool checked) {
  Control* c = Find(id, "check");
  if (c == nullptr) return;
  if (!IsCheckable(c->kind)) ADD_FAILURE() << "control " << id << " cannot be checked";
  c->checked = checked;
}
bool ScriptedDialog::IsChecked(int id) { return Checked(id); }
void ScriptedDialog::Enable(int id, bool enabled) {
  if (Control* c = Find(id, "enable")) c->enabled = enabled;
}
void ScriptedDialog::SetText(int id, std::string_view text) {
  Control* c = Find(id, "set the text of");
  if (c == nullptr) return;
  if (c->kind == ControlKind::kListBox || c->kind == ControlKind::kDropDownList) {
    ADD_FAILURE() << "control " << id << " shows rows, not a text";
  }
  c->text = text;
}
std::string ScriptedDialog::Text(int id) { return Shown(id); }
void ScriptedDialog::SetRows(int id, const std::vector<std::string>& rows) {
  Control* c = Find(id, "fill");
  if (c == nullptr) return;
  if (!HasRows(c->kind)) ADD_FAILURE() << "control " << id << " has no rows";
  c->rows = rows;
  c->selection = -1;
}
int ScriptedDialog::Selection(int id) { return Picked(id); }
void ScriptedDialog::Select(int id, int row) {
  Control* c = Find(id, "select in");
  if (c == nullptr) return;
  if (row < -1 || row >= static_cast<int>(c->rows.size())) {
    ADD_FAILURE() << "control " << id << " has no row " << row;
    return;
  }
  c->selection = row;
  if (row >= 0 && c->kind != ControlKind::kListBox) c->text = c->rows[row];
}
void ScriptedDialog::SetScrollWidth(int id, int pixels) {
  if (Control* c = Find(id, "scroll")) c->scrollWidth = pixels;
}
int ScriptedDialog::TextWidth(std::string_view text) { return 6 * static_cast<int>(text.size()); }
void ScriptedDialog::End(int code) {
  if (ended_) ADD_FAILURE() << "dialog " << template_.id << " ended twice";
  ended_ = true;
  code_ = code;
}

ScriptedDialogs::~ScriptedDialogs() {
  for (const Expectation& e : expected_) {
    ADD_FAILURE() << "dialog " << e.templateId << " was expected but never opened";
  }
}

void ScriptedDialogs::Expect(int templateId, UserActions user) {
  expected_.push_back({templateId, std::move(user)});
}

int ScriptedDialogs::RunDialog(int templateId, const DialogProcedure& procedure) {
  opened_.push_back(templateId);
  const DialogTemplate* t = FindDialogTemplate(templateId);
  if (t == nullptr) {
    ADD_FAILURE() << "no template " << templateId;
    return kIdCancel;
  }
  ScriptedDialog dialog(*t, procedure);
  if (procedure.init) procedure.init(dialog);
  if (dialog.ended()) return dialog.code();
  if (expected_.empty() || expected_.front().templateId != templateId) {
    ADD_FAILURE() << "dialog " << templateId << " opened unexpectedly"
                  << (expected_.empty()
                          ? std::string()
                          : "; expected " + std::to_string(expected_.front().templateId));
    dialog.Close();
    return dialog.ended() ? dialog.code() : kIdCancel;
  }
  UserActions user = std::move(expected_.front().user);
  expected_.pop_front();
  user(dialog);
  if (!dialog.ended()) {
    ADD_FAILURE() << "dialog " << templateId << " was left open";
    dialog.Close();
    if (!dialog.ended()) return kIdCancel;
  }
  return dialog.code();
}

void ScriptedDialogs::ShowHelp(int topic) { helpTopics_.push_back(topic); }

}  // namespace px
