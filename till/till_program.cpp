/*
 * Defines the process-wide references and the program object that fills and clears them. Each
 * window member is made by Create, which publishes its pointer before the next member is
 * constructed. The data module is published only after all of them, and every reference is cleared
 * before the members are destroyed.
 */
#include "till/till_program.h"

#include "platform/os/locale.h"
#include "platform/ui/error_display.h"

namespace till {

TFrmMain* FrmMain = nullptr;
TDm* Dm = nullptr;
TFrmNieuwOrder* FrmNieuwOrder = nullptr;
TFormPAS* FormPAS = nullptr;
TFrmInstellingen* FrmInstellingen = nullptr;
TFrmKeyboard* FrmKeyboard = nullptr;
TFrmSamenvoegen* FrmSamenvoegen = nullptr;
TFrmEtiket1* FrmEtiket1 = nullptr;

void UseDutchLocale() {
  // A Dutch locale the engine already has is kept, so "nl_NL" stays; any other, such as "en_US",
  // becomes "nl_BE".
  if (!os::EngineLocale().Name().starts_with("nl")) os::SetEngineLocale("nl_BE");
}

namespace {

// Makes a window of the given kind, names it and publishes it through its reference.
template <typename Window, typename Reference, typename... Args>
std::unique_ptr<Window> Create(Reference*& reference, const char* name, Args&&... args) {
  auto window = std::make_unique<Window>(std::forward<Args>(args)...);
  window->setObjectName(name);
  // Set before the next member is constructed, so a later window's constructor can reach earlier
  // windows through their references.
  reference = window.get();
  return window;
}

}  // namespace

TTillProgram::TTillProgram(const std::string& executablePath, const std::string& databaseFile)
    : frmMain_(Create<TFrmMain>(FrmMain, "FrmMain")),
      frmNieuwOrder_(Create<TFrmNieuwOrder>(FrmNieuwOrder, "FrmNieuwOrder")),
      formPAS_(Create<TFormPAS>(FormPAS, "FormPAS")),
      dm_(std::make_unique<TDm>(executablePath, ui::HandleCurrentException, databaseFile)),
      frmInstellingen_(Create<TFrmInstellingen>(FrmInstellingen, "FrmInstellingen")),
      frmKeyboard_(Create<TFrmKeyboard>(FrmKeyboard, "FrmKeyboard")),
      frmSamenvoegen_(Create<TFrmSamenvoegen>(FrmSamenvoegen, "FrmSamenvoegen")),
      frmEtiket1_(Create<TFrmEtiket1>(FrmEtiket1, "FrmEtiket1", *dm_)) {
  // Set only once every window exists, so no window's constructor can reach the data module
  // through Dm; TFrmEtiket1 is given it directly instead.
  Dm = dm_.get();
  frmMain_->BindData(*dm_);
}

// The members are destroyed after this body, in reverse declaration order; by then every reference
// is already null, so nothing reaches a window or module that is being destroyed.
TTillProgram::~TTillProgram() {
  FrmEtiket1 = nullptr;
  FrmSamenvoegen = nullptr;
  FrmKeyboard = nullptr;
  FrmInstellingen = nullptr;
  Dm = nullptr;
  FormPAS = nullptr;
  FrmNieuwOrder = nullptr;
  FrmMain = nullptr;
}

}  // namespace till
