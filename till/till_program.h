// The till's process: its windows and its data module, created in a fixed order and reachable
// through process-wide references while the program runs.
//
// Creation order: the sales screen (the main window), the new-order and password dialogs, the data
// module, the settings screen, the keyboard, the merge form and the receipt form. The screen binds
// to the data module as soon as the module exists; it is first shown, and reads data, only once
// the event loop runs. The dialogs created here are never shown: each opening of a dialog makes a
// fresh instance and keeps it in the dialog's reference while it is open.
#pragma once

#include <memory>
#include <string>

#include "till/data/data_module.h"
#include "till/keyboard_form.h"
#include "till/main_form.h"
#include "till/merge_form.h"
#include "till/new_order_form.h"
#include "till/password_form.h"
#include "till/receipt_form.h"
#include "till/settings_form.h"

namespace till {

extern TFrmMain* FrmMain;
extern TDm* Dm;
extern TFrmNieuwOrder* FrmNieuwOrder;
extern TFormPAS* FormPAS;
extern TFrmInstellingen* FrmInstellingen;
extern TFrmKeyboard* FrmKeyboard;
extern TFrmSamenvoegen* FrmSamenvoegen;
extern TFrmEtiket1* FrmEtiket1;

// The till speaks Dutch: numbers, money and dates follow a Dutch locale, Belgian unless the
// system's own is Dutch.
void UseDutchLocale();

class TTillProgram {
 public:
  // `executablePath`: the program's full path; its files are looked for beside it (see TDm), the
  // database in `databaseFile` when that is not empty. A failure while the data module is created
  // goes to the general error display.
  explicit TTillProgram(const std::string& executablePath, const std::string& databaseFile = {});
  // Destroys the windows and the data module, which closes the tables and the file.
  ~TTillProgram();
  TTillProgram(const TTillProgram&) = delete;
  TTillProgram& operator=(const TTillProgram&) = delete;

 private:
  std::unique_ptr<TFrmMain> frmMain_;
  std::unique_ptr<TFrmNieuwOrder> frmNieuwOrder_;
  std::unique_ptr<TFormPAS> formPAS_;
  std::unique_ptr<TDm> dm_;
  std::unique_ptr<TFrmInstellingen> frmInstellingen_;
  std::unique_ptr<TFrmKeyboard> frmKeyboard_;
  std::unique_ptr<TFrmSamenvoegen> frmSamenvoegen_;
  std::unique_ptr<TFrmEtiket1> frmEtiket1_;
};

}  // namespace till
