// The paper in a preview: one recorded page drawn at the zoom, with a 4-pixel shadow.
#pragma once

#include <QWidget>
#include <optional>

#include "platform/print/page_picture.h"

namespace print {

class TPageView : public QWidget {
 public:
  static constexpr int kShadow = 4;

  explicit TPageView(QWidget* parent = nullptr);

  // `paper`: the paper's size at the zoom, in pixels.
  void SetPage(std::optional<TPagePicture> picture, QSize paper);
  QSize PaperSize() const { return paper_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<TPagePicture> picture_;
  QSize paper_;
};

}  // namespace print
