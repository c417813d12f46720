// A group: a header band printed whenever the value of the group's expression changes from one
// record to the next, and a footer band printed before it changes and after the last record.
// Groups nest in the order the report lists them: a change of one counts as a change of every
// group after it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "report/band.h"
#include "report/ev_result.h"

namespace rep {

class TRepEvaluator;

class TRepGroup : public TRepBand {
 public:
  // A band of type rbGroupHeader; the report creates it (TRepReport::AddGroup) and owns it.
  explicit TRepGroup(TRepReport& report);
  ~TRepGroup() override;

  const std::string& Expression() const { return expression_; }
  void SetExpression(std::string expression) { expression_ = std::move(expression); }
  // Printed when the group closes; null for none.
  TRepBand* FooterBand() const { return footerBand_; }
  void SetFooterBand(TRepBand* band) { footerBand_ = band; }
  // The header is printed again at the top of every new page or column while the group is open.
  bool ReprintOnNewPage() const { return reprintOnNewPage_; }
  void SetReprintOnNewPage(bool value) { reprintOnNewPage_ = value; }

  // --- During a run
  // Prepares the expression over the report's datasets and Functions; the group is closed.
  void Prepare();
  void Unprepare();
  // The header printed: the group holds the value at the current record until it closes.
  void Open();
  void Close() { openValue_.reset(); }
  bool IsOpen() const { return openValue_.has_value(); }
  // An open group whose value at the current record differs from the one it opened with.
  bool Changed() const;

 private:
  std::string expression_;
  TRepBand* footerBand_ = nullptr;
  bool reprintOnNewPage_ = false;
  std::unique_ptr<TRepEvaluator> evaluator_;
  std::optional<TRepEvResult> openValue_;
};

}  // namespace rep
