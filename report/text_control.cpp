/*
 * Prints a text control's lines and can continue them across pages. BeginPrinting clears the lines
 * and the position. The first Print builds the lines once, after OnPrint may change the text; with
 * AutoSize it also resizes the control to the widest line. Print then outputs lines from nextLine_
 * and grows the area when AutoStretch allows, leaving nextLine_ at the first unprinted line so the
 * next Print continues from there.
 */
#include "report/text_control.h"

#include <algorithm>

#include "report/line_builder.h"
#include "report/text_metrics.h"

namespace rep {

void TRepTextControl::BeginPrinting() {
  lines_.clear();
  nextLine_ = 0;
  linesBuilt_ = false;
}

void TRepTextControl::BuildLines(const TRepPrintArea& area) {
  std::string text = Text();
  // OnPrint may replace the text before it is wrapped.
  if (OnPrint) OnPrint(*this, text);
  const TRepTextMetrics metrics(Font(), area.Zoom());
  const auto measure = [&metrics](std::string_view line) { return metrics.Width(line); };
  lines_ = rep::BuildLines(text, {AutoSize(), WordWrap(), Size().NativeWidth()}, measure);
  linesBuilt_ = true;
  if (!AutoSize()) return;

  double widest = 0;
  for (const std::string& line : lines_) widest = std::max(widest, metrics.Width(line));
  const TRepPrinterTarget& target = area.Target();
  const double width = widest + Frame().LeftOffset(target) + Frame().RightOffset(target);
  const double oldWidth = Size().NativeWidth();
  // The right edge stays fixed: with left 100, old width 400 and new width 300, left becomes 200;
  // centred text would get left 150.
  if (Alignment() == taRightJustify) {
    Size().SetNativeLeft(Size().NativeLeft() + oldWidth - width);
  } else if (Alignment() == taCenter) {
    Size().SetNativeLeft(Size().NativeLeft() + (oldWidth - width) / 2);
  }
  Size().SetNativeWidth(width);
  // The height is at least one line plus one pixel.
  Size().SetNativeHeight(std::max(Size().NativeHeight(), metrics.LineHeight() + metrics.Pixel()));
}

double TRepTextControl::LineLeft(double left, double width, double measured, const TRepPrintArea& area) const {
  switch (Alignment()) {
    case taRightJustify:
      return left + width - measured;
    case taCenter:
      return left + (width - measured) / 2;
    case taLeftJustify:
      break;
  }
  // Only left-justified text is moved in by the frame's left offset.
  return left + Frame().LeftOffset(area.Target());
}

void TRepTextControl::Print(TRepPrintArea& area) {
  if (!linesBuilt_) BuildLines(area);
  TRepPrinterTarget& target = area.Target();
  const TRepTextMetrics metrics(Font(), area.Zoom());
  const double lineHeight = metrics.LineHeight();
  const double left = PlacedLeft(area);
  const double top = area.Band().top + Size().NativeTop();
  const double width = Size().NativeWidth();
  const double bottom = top + Size().NativeHeight();
  const bool fill = area.Draw() && !Transparent();
  if (fill) target.FillRect({left, top, width, Size().NativeHeight()}, Color());

  const TRepFont font = Font();
  double limit = bottom;
  bool grown = false;
  double y = top + Frame().TopOffset(target);
  while (nextLine_ < lines_.size()) {
    // The next line would pass the current bottom.
    if (y + lineHeight > limit) {
      if (!AutoStretch()) {
        // Without AutoStretch, the remaining lines are dropped and the control counts as done.
        nextLine_ = lines_.size();  // lines that do not fit are not printed
        break;
      }
      // When the area cannot grow, the loop stops with nextLine_ at the unprinted line.
      if (!area.Expand(lineHeight, !grown)) break;  // unfinished: continued on the next page
      grown = true;
      // Only the strip gained beyond the old limit is filled, so earlier fills are not painted
      // again.
      const double newLimit = bottom + area.ExtraHeight() + 1;
      if (fill && newLimit > limit) target.FillRect({left, limit, width, newLimit - limit}, Color());
      limit = std::max(limit, newLimit);
      continue;
    }
    const std::string& line = lines_[nextLine_];
    if (area.Draw() && !line.empty()) {
      target.TextOut(LineLeft(left, width, metrics.Width(line), area), y, font, font.Color(), line);
    }
    y += lineHeight;
    ++nextLine_;
  }
  // The frame spans the grown height, minus the 1 that was added to the limit.
  if (area.Draw()) Frame().Draw(target, {left, top, width, std::max(bottom, limit - (grown ? 1 : 0)) - top});
}

}  // namespace rep
