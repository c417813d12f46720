/*
 * Paints one preview page: a gray shadow offset by kShadow, white paper, the recorded picture
 * stretched over the paper, and a black border. SetPage fixes the widget's size to the paper plus
 * the shadow so an enclosing scroll area can scroll it.
 */
#include "platform/print/page_view.h"

#include <QPainter>

namespace print {

TPageView::TPageView(QWidget* parent) : QWidget(parent) {}

void TPageView::SetPage(std::optional<TPagePicture> picture, QSize paper) {
  picture_ = std::move(picture);
  paper_ = paper;
  setFixedSize(paper + QSize(kShadow, kShadow));
  update();
}

void TPageView::paintEvent(QPaintEvent*) {
  // Nothing is painted until SetPage has given a non-empty paper size.
  if (paper_.isEmpty()) return;
  QPainter painter(this);
  const QRect paper(QPoint(0, 0), paper_);
  painter.fillRect(paper.translated(kShadow, kShadow), Qt::darkGray);
  painter.fillRect(paper, Qt::white);
  if (picture_) picture_->Play(painter, paper);
  painter.setPen(Qt::black);
  // The rectangle is shrunk by one pixel because a one-pixel pen draws one pixel past the right
  // and bottom edges; this keeps the border on the paper.
  painter.drawRect(paper.adjusted(0, 0, -1, -1));
}

}  // namespace print
