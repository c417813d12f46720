// A horizontal band of a report and the controls on it. The report owns its bands; a band owns
// its controls. The first band of a type is the one the report uses for that role.
#pragma once

#include <QColor>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "report/font.h"
#include "report/frame.h"
#include "report/length_list.h"

namespace rep {

class TRepPrintable;
class TRepReport;

// The numbers are those stored with a report definition.
enum TRepBandType {
  rbTitle = 0,
  rbPageHeader = 1,
  rbDetail = 2,
  rbPageFooter = 3,
  rbSummary = 4,
  rbGroupHeader = 5,
  rbGroupFooter = 6,
  rbSubDetail = 7,
  rbColumnHeader = 8,
  rbOverlay = 9,
  rbChild = 10,
};

class TRepBand {
 public:
  TRepBand(TRepReport& report, TRepBandType type);
  virtual ~TRepBand();
  TRepBand(const TRepBand&) = delete;
  TRepBand& operator=(const TRepBand&) = delete;

  TRepReport& Report() const { return *report_; }
  const TRepUnitOwner* UnitOwner() const;

  TRepBandType BandType() const { return bandType_; }
  void SetBandType(TRepBandType type) { bandType_ = type; }
  // Height; the width follows the page when a report runs.
  TRepBandSize& Size() { return size_; }
  const TRepBandSize& Size() const { return size_; }
  const QColor& Color() const { return color_; }
  void SetColor(const QColor& color) { color_ = color; }
  TRepFrame& Frame() { return frame_; }
  const TRepFrame& Frame() const { return frame_; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  // Printed at the bottom of the page (never above where the page has got to).
  bool AlignToBottom() const { return alignToBottom_; }
  void SetAlignToBottom(bool value) { alignToBottom_ = value; }
  bool ForceNewPage() const { return forceNewPage_; }
  void SetForceNewPage(bool value) { forceNewPage_ = value; }
  bool ForceNewColumn() const { return forceNewColumn_; }
  void SetForceNewColumn(bool value) { forceNewColumn_ = value; }
  // A child band (rbChild) printed right after this one; the report creates and owns it.
  bool HasChild() const { return childBand_ != nullptr; }
  void SetHasChild(bool value);
  TRepBand* ChildBand() const { return childBand_; }
  // Another band that must fit on the same page as this one.
  TRepBand* LinkBand() const { return linkBand_; }
  void SetLinkBand(TRepBand* band) { linkBand_ = band; }
  // The report's font unless the band has its own.
  TRepFont Font() const;
  void SetFont(const TRepFont& font) { font_ = font; }

  // Creates a control of type T (TRepLabel, TRepDBText, TRepExpr, TRepShape) on the band.
  template <class T>
  T& AddControl() {
    controls_.push_back(std::make_unique<T>(*this));
    return static_cast<T&>(*controls_.back());
  }
  const std::vector<std::unique_ptr<TRepPrintable>>& Controls() const { return controls_; }

  // May suppress this printing of the band (set `print` to false).
  std::function<void(TRepBand&, bool& print)> BeforePrint;
  // Told whether the band printed.
  std::function<void(TRepBand&, bool printed)> AfterPrint;

 private:
  friend class TRepReport;

  TRepReport* report_;
  TRepBandType bandType_;
  TRepBandSize size_;
  QColor color_ = Qt::white;
  TRepFrame frame_;
  bool enabled_ = true;
  bool alignToBottom_ = false;
  bool forceNewPage_ = false;
  bool forceNewColumn_ = false;
  TRepBand* childBand_ = nullptr;
  TRepBand* linkBand_ = nullptr;
  std::optional<TRepFont> font_;
  std::vector<std::unique_ptr<TRepPrintable>> controls_;
};

}  // namespace rep
