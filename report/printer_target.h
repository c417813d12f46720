// What report generation draws through: the printer object that records pages for the preview or
// prints them. Positions and sizes are native units (0.1 mm) from the paper's top left corner;
// the target turns them into device pixels. Only frame strips are given in device pixels, since a
// frame's thickness is a whole number of pixels on every device.
#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPen>
#include <string>

#include "report/paper.h"
#include "report/printer_settings.h"

namespace rep {

struct TRepRect {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
  bool operator==(const TRepRect&) const = default;
};

enum class TRepSide { Top, Bottom, Left, Right };

enum TRepShapeType { qrsRectangle, qrsCircle, qrsVertLine, qrsHorLine, qrsTopAndBottom, qrsRightAndLeft };

// The page set-up a run applies before it begins the document.
struct TRepDocumentSetup {
  std::string title;
  TRepPaperSize paperSize = TRepPaperSize::A4;
  TRepOrientation orientation = poPortrait;
  double paperWidth = 0;  // as the paper lies, native
  double paperLength = 0;
  TRepPrinterSettings printerSettings;
  bool compression = false;
};

class TRepPrinterTarget {
 public:
  virtual ~TRepPrinterTarget() = default;

  virtual void BeginDocument(const TRepDocumentSetup& setup) = 0;
  // Finishes the current page, if any, and starts the next one.
  virtual void NewPage() = 0;
  virtual void EndDocument() = 0;
  // Stops without finishing the document (after a cancel).
  virtual void AbortDocument() = 0;
  // Set when the user cancels; the run stops at its next record.
  virtual bool Cancelled() const = 0;
  // Records done out of 100.
  virtual void Progress(int percent) = 0;

  virtual double PixelsPerInchX() const = 0;
  virtual double PixelsPerInchY() const = 0;

  virtual void FillRect(const TRepRect& rect, const QColor& color) = 0;
  // `y` is the top of the text line.
  virtual void TextOut(double x, double y, const QFont& font, const QColor& color, const std::string& text) = 0;
  // A solid strip `pixels` device pixels thick along the inside of one side of the rectangle.
  virtual void FrameStrip(const TRepRect& rect, TRepSide side, int pixels, const QColor& color) = 0;
  virtual void DrawShape(TRepShapeType shape, const TRepRect& rect, const QPen& pen, const QBrush& brush) = 0;
};

}  // namespace rep
