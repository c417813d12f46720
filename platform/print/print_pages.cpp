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
  // Ends the document when a page fails; the normal end is checked below.
  struct TEndDocument {
    QPainter& painter;
    ~TEndDocument() {
      if (painter.isActive()) painter.end();
    }
  } endDocument{painter};
  const QRectF wholePage(0, 0, device.width(), device.height());
  for (int number = first; number <= last; ++number) {
    QCoreApplication::processEvents();
    if (cancelled && cancelled()) break;
    if (number > first && !device.newPage()) throw std::runtime_error("The printer cannot start a new page");
    TPagePicture::FromBytes(pages.Page(number)).Play(painter, wholePage);
  }
  // A printer reports here whether it took the document: a receipt that never printed must not
  // look printed.
  if (!painter.end()) throw std::runtime_error("The printer did not take the document");
}

}  // namespace print
