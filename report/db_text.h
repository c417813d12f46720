// A control that prints the current value of a dataset field, formatted by its Mask when given.
#pragma once

#include <string>

#include "report/text_control.h"

namespace db {
class TDataSet;
class TField;
}  // namespace db

namespace rep {

class TRepDBText : public TRepTextControl {
 public:
  explicit TRepDBText(TRepBand& band) : TRepTextControl(band) {}

  db::TDataSet* DataSet() const { return dataSet_; }
  void SetDataSet(db::TDataSet* dataSet) { dataSet_ = dataSet; }
  const std::string& DataField() const { return dataField_; }
  void SetDataField(std::string name) { dataField_ = std::move(name); }
  const std::string& Mask() const { return mask_; }
  void SetMask(std::string mask) { mask_ = std::move(mask); }

  // Finds the field for the run; the dataset's fields must not be rebuilt until Unprepare.
  void Prepare() override;
  void Unprepare() override { field_ = nullptr; }

 protected:
  std::string Text() const override;

 private:
  db::TDataSet* dataSet_ = nullptr;
  std::string dataField_;
  std::string mask_;
  db::TField* field_ = nullptr;
};

}  // namespace rep
