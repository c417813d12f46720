// Prints recorded pages onto a paged device (a printer, a PDF writer): each page stretched over
// the device's whole printable page.
#pragma once

#include <functional>

class QPagedPaintDevice;

namespace print {

class TPageList;

struct TPrintRange {
  int firstPage = 0;  // 0: from page 1
  int lastPage = 0;   // 0: to the last page
};

// Prints the range of `pages` as one device document. Pending window events are handled before
// every page and `cancelled` is asked then; a cancel stops after the pages already printed. The
// device document is ended whatever happens, also when a page fails. Throws std::runtime_error
// when the device refuses to start the document or a page, or to end the document.
void PrintPages(QPagedPaintDevice& device, const TPageList& pages, TPrintRange range,
                const std::function<bool()>& cancelled);

}  // namespace print
