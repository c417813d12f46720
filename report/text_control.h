// A control that prints text: its lines are built when a printing of its band begins, then
// printed one under another while they fit. An AutoStretch control asks its band to grow for each
// further line and, when the page has no room, stays unfinished to continue on the next page or
// column from the line it stopped at.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "report/printable.h"

namespace rep {

class TRepTextControl : public TRepPrintable {
 public:
  // May change the text about to be printed.
  std::function<void(TRepTextControl&, std::string& text)> OnPrint;

  void BeginPrinting() override;
  void Print(TRepPrintArea& area) override;
  std::size_t LinesLeft() const override { return lines_.size() - nextLine_; }
  void DropLinesLeft() override { nextLine_ = lines_.size(); }

  // The lines of the current printing (after it began).
  const std::vector<std::string>& Lines() const { return lines_; }

 protected:
  using TRepPrintable::TRepPrintable;

  // The text to print now, UTF-8.
  virtual std::string Text() const = 0;

 private:
  void BuildLines(const TRepPrintArea& area);
  // Where a line of the measured width starts inside the control.
  double LineLeft(double left, double width, double measured, const TRepPrintArea& area) const;

  std::vector<std::string> lines_;
  std::size_t nextLine_ = 0;
  bool linesBuilt_ = false;
};

// A fixed text.
class TRepLabel : public TRepTextControl {
 public:
  explicit TRepLabel(TRepBand& band) : TRepTextControl(band) {}
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption) { caption_ = std::move(caption); }

 protected:
  std::string Text() const override { return caption_; }

 private:
  std::string caption_;
};

}  // namespace rep
