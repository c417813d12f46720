// The standard preview window: shows the recorded pages of a print job as they are produced,
// pages through them, zooms, and prints, saves or loads them. It closes on Escape and frees
// itself when closed, telling the document that its preview is gone.
#pragma once

#include <QWidget>
#include <array>
#include <functional>

#include "platform/ui/application.h"

class QLabel;
class QScrollArea;
class QToolButton;

namespace print {

class TPageView;
class TPreviewDocument;

enum class TZoomMode { Fit, Actual, Width };

class TRepStandardPreview : public QWidget, public ui::TKeyPreview {
 public:
  // The document must outlive the window.
  explicit TRepStandardPreview(TPreviewDocument& document, QWidget* parent = nullptr);
  ~TRepStandardPreview() override;

  // Page shown (0 while there is none yet).
  int CurrentPage() const { return page_; }
  void ShowPage(int number);
  // Percent.
  int Zoom() const { return zoom_; }
  TZoomMode ZoomMode() const { return zoomMode_; }
  void SetZoomMode(TZoomMode mode);
  // The paper's size at the zoom, in pixels.
  QSize PageSize() const;
  QString PageStatus() const;
  QString ProgressStatus() const;

  void SaveReport(const std::string& fileName);
  // Loads a page file and shows its page 1.
  void LoadReport(const std::string& fileName);

  void PreviewKeyPress(const QKeyEvent& event) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QToolButton* AddButton(const QString& name, const QString& text, const QString& hint);
  // Runs `action` on a click; failures go to the general error display.
  void OnClick(QToolButton* button, std::function<void()> action);
  void PagesChanged();
  void ShowProgress(int percent);
  void UpdateZoom();
  void UpdatePage();
  void AskSaveReport();
  void AskSavePdf();
  void AskLoadReport();

  TPreviewDocument& document_;
  QScrollArea* view_;
  TPageView* pageView_;
  QLabel* progressPanel_;
  QLabel* pagePanel_;
  std::array<QToolButton*, 3> zoomButtons_{};  // by TZoomMode
  QToolButton* setupButton_ = nullptr;
  QToolButton* printButton_ = nullptr;
  QToolButton* saveButton_ = nullptr;
  QToolButton* pdfButton_ = nullptr;
  int page_ = 0;
  int zoom_ = 100;
  TZoomMode zoomMode_ = TZoomMode::Width;
  int shownProgress_ = 0;
};

}  // namespace print
