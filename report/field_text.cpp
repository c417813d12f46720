/*
 * Turns a data field's current value into the text a field-bound control prints, choosing by field
 * type and by whether a mask is given. ReadText makes that choice. FieldText adds the null-pointer
 * check and turns any std::exception thrown while reading or formatting into an empty text.
 */
#include "report/field_text.h"

#include <exception>

#include "engine/core/date_formater.h"
#include "engine/core/value_encoding.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "report/number_mask.h"

namespace rep {
namespace {

bool IsTextBlob(db::TFieldType type) {
  switch (type) {
    case db::ftMemo:
    case db::ftFmtMemo:
    case db::ftBlob:
    case db::ftGraphic:
    case db::ftTypedBinary:
    case db::ftOraBlob:
    case db::ftOraClob:
      return true;
    default:
      return false;
  }
}

bool IsNumber(db::TFieldType type) {
  switch (type) {
    case db::ftSmallint:
    case db::ftInteger:
    case db::ftWord:
    case db::ftAutoInc:
    case db::ftLargeint:
    case db::ftFloat:
    case db::ftCurrency:
    case db::ftBCD:
    case db::ftFMTBcd:
      return true;
    default:
      return false;
  }
}

bool IsDateTime(db::TFieldType type) {
  return type == db::ftDate || type == db::ftTime || type == db::ftDateTime || type == db::ftTimeStamp;
}

std::string ReadText(const db::TField& field, std::string_view mask) {
  const db::TDataSet* dataSet = field.DataSet();
  // With no open dataset or no rows there is no current value to read, so nothing is printed.
  if (dataSet == nullptr || !dataSet->Active() || dataSet->IsEmpty()) return "";
  const db::TFieldType type = field.DataType();
  // Memo and BLOB types are checked first, so a mask never applies to them.
  if (IsTextBlob(type)) return field.AsString();
  // A null value ignores the mask and gives the display text, so a cleared date with a date mask
  // never reaches the date formatter.
  if (mask.empty() || field.IsNull()) return field.DisplayText();
  // Every listed number type goes through a double; an integer 1234 with mask #,##0 prints 1.234
  // in the tests' locale.
  if (IsNumber(type)) return FormatNumberMask(field.AsFloat(), mask);
  if (IsDateTime(type)) return dud::TDateFormater(mask).FormatStamp(dud::DateTimeToStamp(field.AsDateTime()));
  // Strings and any type not listed keep their display text even when a mask is given.
  return field.DisplayText();
}

}  // namespace

std::string FieldText(const db::TField* field, std::string_view mask) {
  if (field == nullptr) return "";
  try {
    return ReadText(*field, mask);
  } catch (const std::exception&) {
    // A value that cannot be read or formatted prints as nothing rather than stopping the report.
    return "";
  }
}

}  // namespace rep
