/*
 * Owns parameters through unique_ptr, so each one keeps its address, and finds them by name
 * without regard to case.
 */
#include "engine/sql/sql_params.h"

#include <utility>

#include "platform/os/code_page.h"
#include "platform/os/locale.h"

namespace dud {

TDUDSQLParam& TDUDSQLParams::AddParam() { return *items_.emplace_back(std::make_unique<TDUDSQLParam>()); }

const TDUDSQLParam* TDUDSQLParams::FindParam(std::string_view name) const {
  const os::Locale& locale = os::EngineLocale();
  // Both sides are converted to UTF-16 and upper-cased with the engine locale, so "a" finds a
  // parameter named "A".
  const std::u16string wanted = locale.Upper(os::Utf8ToUtf16(name));
  for (const auto& param : items_)
    if (locale.Upper(os::Utf8ToUtf16(param->Name())) == wanted) return param.get();
  return nullptr;
}

TDUDSQLParam* TDUDSQLParams::FindParam(std::string_view name) {
  // The non-const lookup reuses the const one and casts away the const it added.
  return const_cast<TDUDSQLParam*>(std::as_const(*this).FindParam(name));
}

}  // namespace dud
