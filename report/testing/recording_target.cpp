/*
 * Records what a printer target receives. Document steps are appended as event names, and each
 * drawing call is stored on the most recently started page. Drawing before the first NewPage
 * throws, so a generator that draws outside a page fails the test.
 */
#include "report/testing/recording_target.h"

#include <stdexcept>

namespace rep::testing {

std::vector<TRecordedText> TRecordedPage::TextsEqualTo(const std::string& text) const {
  std::vector<TRecordedText> found;
  for (const TRecordedText& recorded : texts) {
    if (recorded.text == text) found.push_back(recorded);
  }
  return found;
}

void TRecordingTarget::BeginDocument(const TRepDocumentSetup& documentSetup) {
  events.push_back("begin");
  // The setup is kept so that tests can check what the run applied.
  setup = documentSetup;
}

void TRecordingTarget::NewPage() {
  events.push_back("page");
  // Each call starts an empty page, and every drawing call after it goes to that page.
  pages.emplace_back();
}

TRecordedPage& TRecordingTarget::Current() {
  // Drawing outside a page is a fault of the generator that the tests must see.
  if (pages.empty()) throw std::logic_error("drawing before the first page");
  return pages.back();
}

void TRecordingTarget::FillRect(const TRepRect& rect, const QColor& color) { Current().fills.emplace_back(rect, color); }

void TRecordingTarget::TextOut(double x, double y, const QFont& font, const QColor& color, const std::string& text) {
  Current().texts.push_back({x, y, text, font, color});
}

void TRecordingTarget::FrameStrip(const TRepRect& rect, TRepSide side, int pixels, const QColor& color) {
  Current().strips.push_back({rect, side, pixels, color});
}

// Pen and brush are not recorded; only the shape type and its rectangle are.
void TRecordingTarget::DrawShape(TRepShapeType shape, const TRepRect& rect, const QPen&, const QBrush&) {
  Current().shapes.emplace_back(shape, rect);
}

}  // namespace rep::testing
