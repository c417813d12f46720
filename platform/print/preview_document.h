// What a preview window shows and acts on: the recorded pages of one print job, which may still
// be growing while the preview is open.
#pragma once

#include <QSize>
#include <functional>
#include <optional>
#include <string>

#include "platform/print/page_picture.h"

class QWidget;

namespace print {

class TPreviewDocument {
 public:
  virtual ~TPreviewDocument() = default;

  virtual std::string Title() const = 0;
  // All pages are produced; only then can they be printed or saved.
  virtual bool Finished() const = 0;
  // Pages ready to show.
  virtual int PageCount() const = 0;
  // The picture of page `number` (1 to PageCount()), or nothing.
  virtual std::optional<TPagePicture> Page(int number) const = 0;
  // The paper at the screen's resolution, in pixels.
  virtual QSize PaperPixels() const = 0;

  // The print dialog: copies, page range and orientation for the next Print.
  virtual void PrinterSetup(QWidget* parent) = 0;
  // Prints the pages; does nothing without a printer.
  virtual void Print() = 0;
  virtual void Save(const std::string& fileName) = 0;
  // Writes the pages as a PDF document of the pages' paper size.
  virtual void SavePdf(const std::string& fileName) = 0;
  // Replaces the pages by those of a page file.
  virtual void Load(const std::string& fileName) = 0;
  // The preview showing the document has closed.
  virtual void PreviewClosed() = 0;

  // Set by the preview showing the document; called when pages were added, the document finished,
  // or a page file was loaded.
  std::function<void()> OnPagesChanged;
  // Set by whoever shows generation progress: records done out of 100.
  std::function<void(int percent)> OnProgress;
};

}  // namespace print
