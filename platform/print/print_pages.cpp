#include "platform/print/print_pages.h"

#include <QCoreApplication>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>
#include <stdexcept>

#include "platform/print/page_list.h"
#include "platform/print/page_picture.h"

namespace print {

void PrintPages(QPagedPaintDevice& device, const TPageList& pages, TPrintRange range,
                const std::function<bool()>& cancelled) {
  const int first = std::max(1, range.firstPage);
  const int last = range.lastPage == 0 ? pages.PageCount() : std::min(range.lastPage, pages.PageCount());
  if (first > last) return;
  QPainter painter;
  if (!painter.begin(&device)) throw std::runtime_error("The printer cannot start the document");
  struct TEndDocument {
    QPainter& painter;
    ~TEndDocument() { painter.end(); }
  } endDocument{painter};
  const QRectF wholePage(0, 0, device.width(), device.height());
  for (int number = first; number <= last; ++number) {
    QCoreApplication::processEvents();
    if (cancelled && cancelled()) break;
    if (number > first) device.newPage();
    TPagePicture::FromBytes(pages.Page(number)).Play(painter, wholePage);
  }
}

}  // namespace print
