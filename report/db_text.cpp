/*
 * Resolves the named field once per run and formats its current value with the mask.
 */
#include "report/db_text.h"

#include "platform/db/dataset.h"
#include "report/field_text.h"

namespace rep {

void TRepDBText::Prepare() { field_ = dataSet_ != nullptr ? dataSet_->FindField(dataField_) : nullptr; }

std::string TRepDBText::Text() const { return FieldText(field_, mask_); }

}  // namespace rep
