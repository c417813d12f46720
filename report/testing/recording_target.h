// A printer target for tests: records every document step and drawing operation, page by page,
// at a fixed device resolution.
#pragma once

#include <string>
#include <vector>

#include "report/printer_target.h"

namespace rep::testing {

struct TRecordedText {
  double x;
  double y;
  std::string text;
  QFont font;
  QColor color;
};

struct TRecordedStrip {
  TRepRect rect;
  TRepSide side;
  int pixels;
  QColor color;
};

struct TRecordedPage {
  std::vector<TRecordedText> texts;
  std::vector<std::pair<TRepRect, QColor>> fills;
  std::vector<TRecordedStrip> strips;
  std::vector<std::pair<TRepShapeType, TRepRect>> shapes;

  // The texts equal to `text`, in drawing order.
  std::vector<TRecordedText> TextsEqualTo(const std::string& text) const;
  bool HasText(const std::string& text) const { return !TextsEqualTo(text).empty(); }
};

class TRecordingTarget : public TRepPrinterTarget {
 public:
  explicit TRecordingTarget(double pixelsPerInch = 96) : pixelsPerInch_(pixelsPerInch) {}

  void BeginDocument(const TRepDocumentSetup& setup) override;
  void NewPage() override;
  void EndDocument() override { events.push_back("end"); }
  void AbortDocument() override { events.push_back("abort"); }
  bool Cancelled() const override { return cancelAfterProgressCalls >= 0 && progressCalls_ >= cancelAfterProgressCalls; }
  void Progress(int percent) override {
    ++progressCalls_;
    progress.push_back(percent);
  }
  double PixelsPerInchX() const override { return pixelsPerInch_; }
  double PixelsPerInchY() const override { return pixelsPerInch_; }
  void FillRect(const TRepRect& rect, const QColor& color) override;
  void TextOut(double x, double y, const QFont& font, const QColor& color, const std::string& text) override;
  void FrameStrip(const TRepRect& rect, TRepSide side, int pixels, const QColor& color) override;
  void DrawShape(TRepShapeType shape, const TRepRect& rect, const QPen& pen, const QBrush& brush) override;

  // "begin", "page", "end", "abort" in the order they came.
  std::vector<std::string> events;
  TRepDocumentSetup setup;
  std::vector<TRecordedPage> pages;
  std::vector<int> progress;
  // Cancels once this many progress reports have come (-1: never).
  int cancelAfterProgressCalls = -1;

 private:
  TRecordedPage& Current();

  double pixelsPerInch_;
  int progressCalls_ = 0;
};

}  // namespace rep::testing
