// The base of everything placed on a band: its size and place relative to the band, frame,
// colours, font and alignment. A control is printed once per printing of its band and may be
// left unfinished when its band cannot grow on the page; it is then continued on the next one.
#pragma once

#include <QColor>
#include <optional>

#include "report/font.h"
#include "report/frame.h"
#include "report/length_list.h"
#include "report/print_area.h"

namespace rep {

class TRepBand;

enum TRepAlignment { taLeftJustify, taRightJustify, taCenter };

class TRepPrintable {
 public:
  virtual ~TRepPrintable() = default;
  TRepPrintable(const TRepPrintable&) = delete;
  TRepPrintable& operator=(const TRepPrintable&) = delete;

  TRepBand* Band() const { return band_; }

  TRepControlSize& Size() { return size_; }
  const TRepControlSize& Size() const { return size_; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  TRepFrame& Frame() { return frame_; }
  const TRepFrame& Frame() const { return frame_; }
  TRepAlignment Alignment() const { return alignment_; }
  void SetAlignment(TRepAlignment alignment) { alignment_ = alignment; }
  // Places the control at the band's left edge, right edge or centre by its Alignment.
  bool AlignToBand() const { return alignToBand_; }
  void SetAlignToBand(bool value) { alignToBand_ = value; }
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value) { autoSize_ = value; }
  bool AutoStretch() const { return autoStretch_; }
  void SetAutoStretch(bool value) { autoStretch_ = value; }
  const QColor& Color() const { return color_; }
  void SetColor(const QColor& color) { color_ = color; }
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value) { transparent_ = value; }
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool value) { wordWrap_ = value; }
  // The band's font unless the control has its own.
  TRepFont Font() const;
  void SetFont(const TRepFont& font) { font_ = font; }

  // Before and after a report run (a field text binds to its field).
  virtual void Prepare() {}
  virtual void Unprepare() {}
  // A new printing of the band begins: the control prints from its start.
  virtual void BeginPrinting() {}
  // Prints what is left of the control at the band's place.
  virtual void Print(TRepPrintArea& area) = 0;
  // Lines still to print; a control with none left is finished.
  virtual std::size_t LinesLeft() const { return 0; }
  bool Finished() const { return LinesLeft() == 0; }
  // Gives up the lines left (they cannot fit on any page).
  virtual void DropLinesLeft() {}

 protected:
  explicit TRepPrintable(TRepBand& band);

  // The control's left edge on the page.
  double PlacedLeft(const TRepPrintArea& area) const;

 private:
  TRepBand* band_;
  TRepControlSize size_;
  bool enabled_ = true;
  TRepFrame frame_;
  TRepAlignment alignment_ = taLeftJustify;
  bool alignToBand_ = false;
  bool autoSize_ = false;
  bool autoStretch_ = false;
  QColor color_ = Qt::white;
  bool transparent_ = false;
  bool wordWrap_ = true;
  std::optional<TRepFont> font_;
};

}  // namespace rep
