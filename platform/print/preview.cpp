/*
 * Builds the preview window: a row of tool buttons, a scroll area holding a TPageView, and a
 * status bar with progress and page panels. It installs callbacks on the document so new pages and
 * progress update the window. Page moves go through ShowPage, which clamps the number and calls
 * UpdateZoom. UpdateZoom derives the zoom from the paper and viewport sizes, then UpdatePage hands
 * the page and the scaled paper size to the view. The destructor removes the callbacks before
 * telling the document that the preview has closed.
 */
#include "platform/print/preview.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "platform/print/page_view.h"
#include "platform/print/preview_document.h"
#include "platform/ui/error_display.h"

namespace print {
namespace {

const QString kPageFileFilter = QStringLiteral("Report files (*.zrp)");

}  // namespace

TRepStandardPreview::TRepStandardPreview(TPreviewDocument& document, QWidget* parent)
    : QWidget(parent, Qt::Window), document_(document) {
  // Closing deletes the window, so the destructor runs and unhooks the document callbacks.
  setAttribute(Qt::WA_DeleteOnClose);
  const std::string title = document.Title();
  setWindowTitle(title.empty() ? QStringLiteral("Print Preview") : QString::fromStdString(title));

  auto* layout = new QVBoxLayout(this);
  auto* buttons = new QHBoxLayout;
  layout->addLayout(buttons);
  const auto add = [&](const QString& name, const QString& text, const QString& hint) {
    QToolButton* button = AddButton(name, text, hint);
    buttons->addWidget(button);
    return button;
  };

  auto* zoomGroup = new QButtonGroup(this);
  const auto addZoom = [&](const QString& name, const QString& hint, TZoomMode mode) {
    // Zoom buttons show their hint as their text.
    QToolButton* button = add(name, hint, hint);
    button->setCheckable(true);
    // Only the button for the starting mode, Width, begins checked.
    button->setChecked(mode == zoomMode_);
    zoomGroup->addButton(button);
    zoomButtons_[static_cast<std::size_t>(mode)] = button;
    OnClick(button, [this, mode] { SetZoomMode(mode); });
  };
  addZoom("ZoomToFit", "Zoom to fit", TZoomMode::Fit);
  addZoom("Zoom100", "100%", TZoomMode::Actual);
  addZoom("ZoomToWidth", "Zoom to width", TZoomMode::Width);

  // `target` is evaluated at click time, so the previous and next buttons use the current page_.
  const auto addPaging = [&](const QString& name, const QString& hint, QStyle::StandardPixmap icon, auto target) {
    QToolButton* button = add(name, QString(), hint);
    button->setIcon(style()->standardIcon(icon));
    OnClick(button, [this, target] { ShowPage(target()); });
  };
  addPaging("FirstPage", "First page", QStyle::SP_MediaSkipBackward, [] { return 1; });
  // On page 1 this asks for page 0, which ShowPage clamps back to 1.
  addPaging("PreviousPage", "Previous page", QStyle::SP_ArrowLeft, [this] { return page_ - 1; });
  addPaging("NextPage", "Next page", QStyle::SP_ArrowRight, [this] { return page_ + 1; });
  addPaging("LastPage", "Last page", QStyle::SP_MediaSkipForward, [this] { return document_.PageCount(); });

  setupButton_ = add("PrinterSetup", "Printer setup", "Printer setup");
  OnClick(setupButton_, [this] { document_.PrinterSetup(this); });
  printButton_ = add("Print", "Print", "Print");
  OnClick(printButton_, [this] { document_.Print(); });
  saveButton_ = add("SaveReport", "Save Report", "Save Report");
  OnClick(saveButton_, [this] { AskSaveReport(); });
  pdfButton_ = add("Pdf", "PDF", "PDF");
  OnClick(pdfButton_, [this] { AskSavePdf(); });
  QToolButton* load = add("LoadReport", "Load Report", "Load Report");
  OnClick(load, [this] { AskLoadReport(); });
  // The "&" gives the button an Alt+C shortcut. The button closes the window directly instead of
  // going through OnClick.
  QToolButton* closeButton = add("Close", "&Close", QString());
  connect(closeButton, &QToolButton::clicked, this, &QWidget::close);
  buttons->addStretch();

  view_ = new QScrollArea(this);
  view_->setAlignment(Qt::AlignCenter);
  view_->setBackgroundRole(QPalette::Dark);
  pageView_ = new TPageView;
  view_->setWidget(pageView_);
  layout->addWidget(view_, 1);

  auto* statusBar = new QStatusBar(this);
  progressPanel_ = new QLabel(statusBar);
  pagePanel_ = new QLabel(statusBar);
  statusBar->addWidget(progressPanel_);
  statusBar->addWidget(pagePanel_, 1);
  layout->addWidget(statusBar);

  // Both callbacks capture `this`; the destructor resets them.
  document_.OnPagesChanged = [this] { PagesChanged(); };
  document_.OnProgress = [this](int percent) { ShowProgress(percent); };
  // Syncs the buttons and the page for whatever the document already holds.
  PagesChanged();
}

TRepStandardPreview::~TRepStandardPreview() {
  document_.OnPagesChanged = nullptr;
  document_.OnProgress = nullptr;
  document_.PreviewClosed();
}

void TRepStandardPreview::OnClick(QToolButton* button, std::function<void()> action) {
  connect(button, &QToolButton::clicked, this, [action = std::move(action)] { ui::RunGuarded(action); });
}

QToolButton* TRepStandardPreview::AddButton(const QString& name, const QString& text, const QString& hint) {
  auto* button = new QToolButton(this);
  button->setObjectName(name);
  button->setText(text);
  button->setToolTip(hint);
  // The paging buttons have no text, so they show only their icon.
  button->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextOnly);
  return button;
}

void TRepStandardPreview::PagesChanged() {
  const bool finished = document_.Finished();
  // Printer setup, printing and saving are offered only once the document is finished.
  setupButton_->setEnabled(finished);
  printButton_->setEnabled(finished);
  saveButton_->setEnabled(finished);
  pdfButton_->setEnabled(finished);
  // The first page to arrive is shown automatically; after that, the current page and its "of N"
  // count are refreshed.
  if (page_ == 0 && document_.PageCount() > 0) {
    ShowPage(1);
  } else {
    UpdatePage();
  }
}

void TRepStandardPreview::ShowProgress(int percent) {
  // Steps of at least 5 percent keep the status bar from flickering on long reports.
  if (percent != 0 && percent != 100 && std::abs(percent - shownProgress_) < 5) return;
  shownProgress_ = percent;
  // At 0 and 100 the panel is cleared.
  progressPanel_->setText(percent == 0 || percent == 100 ? QString() : QString::number(percent) + "%");
}

void TRepStandardPreview::ShowPage(int number) {
  const int count = document_.PageCount();
  // With no pages, page_ stays as it was.
  if (count == 0) return;
  // For example, with 5 pages, 6 becomes 5 and 0 becomes 1.
  page_ = std::clamp(number, 1, count);
  UpdateZoom();
}

void TRepStandardPreview::SetZoomMode(TZoomMode mode) {
  zoomMode_ = mode;
  // The buttons are an exclusive group: checking one releases the others.
  zoomButtons_[static_cast<std::size_t>(mode)]->setChecked(true);
  UpdateZoom();
}

void TRepStandardPreview::UpdateZoom() {
  const QSize paper = document_.PaperPixels();
  const QSize view = view_->viewport()->size();
  // When the paper size is empty, the previous zoom is kept but the page is still refreshed.
  if (!paper.isEmpty()) {
    // For example, a 800×600 viewport and 794×1123 paper give ratios of about 1.008 and 0.534. Fit
    // takes min(95.7, 50.7), which is 50, and Width takes 90.7, which is 90.
    const double widthRatio = static_cast<double>(view.width()) / paper.width();
    const double heightRatio = static_cast<double>(view.height()) / paper.height();
    switch (zoomMode_) {
      case TZoomMode::Fit:
        zoom_ = static_cast<int>(std::min(widthRatio * 95, heightRatio * 95));
        break;
      case TZoomMode::Actual:
        zoom_ = 100;
        break;
      case TZoomMode::Width:
        zoom_ = static_cast<int>(widthRatio * 90);
        break;
    }
    // A very small viewport could give 0, which would make the paper vanish.
    zoom_ = std::max(zoom_, 1);
  }
  UpdatePage();
}

QSize TRepStandardPreview::PageSize() const {
  const QSize paper = document_.PaperPixels();
  // For example, 794 pixels at 50% rounds to 397.
  return {static_cast<int>(std::lround(paper.width() * zoom_ / 100.0)),
          static_cast<int>(std::lround(paper.height() * zoom_ / 100.0))};
}

void TRepStandardPreview::UpdatePage() {
  // The page count can shrink, for example after a load, so page_ is lowered to keep it valid.
  if (page_ > document_.PageCount()) page_ = document_.PageCount();
  pageView_->SetPage(page_ > 0 ? document_.Page(page_) : std::nullopt, PageSize());
  pagePanel_->setText(page_ > 0 ? QStringLiteral("Page %1 of %2").arg(page_).arg(document_.PageCount()) : QString());
}

QString TRepStandardPreview::PageStatus() const { return pagePanel_->text(); }

QString TRepStandardPreview::ProgressStatus() const { return progressPanel_->text(); }

void TRepStandardPreview::SaveReport(const std::string& fileName) { document_.Save(fileName); }

void TRepStandardPreview::LoadReport(const std::string& fileName) {
  document_.Load(fileName);
  // Resetting page_ to 0 makes PagesChanged show page 1 of the loaded file, if it has any pages.
  page_ = 0;
  PagesChanged();
}

void TRepStandardPreview::AskSaveReport() {
  const QString fileName = QFileDialog::getSaveFileName(this, "Save report", QString(), kPageFileFilter);
  // An empty name means the dialog was cancelled.
  if (!fileName.isEmpty()) SaveReport(fileName.toStdString());
}

void TRepStandardPreview::AskSavePdf() {
  const QString fileName = QFileDialog::getSaveFileName(this, "PDF", QString(), "PDF (*.pdf)");
  if (!fileName.isEmpty()) document_.SavePdf(fileName.toStdString());
}

void TRepStandardPreview::AskLoadReport() {
  const QString fileName = QFileDialog::getOpenFileName(this, "Load report", QString(), kPageFileFilter);
  if (!fileName.isEmpty()) LoadReport(fileName.toStdString());
}

void TRepStandardPreview::PreviewKeyPress(const QKeyEvent& event) {
  const bool control = event.modifiers().testFlag(Qt::ControlModifier);
  switch (event.key()) {
    case Qt::Key_Escape:
      close();
      break;
    case Qt::Key_PageUp:
      // Control+PageUp jumps to the first page; PageUp alone steps back one page, and ShowPage
      // clamps at page 1.
      ShowPage(control ? 1 : page_ - 1);
      break;
    case Qt::Key_PageDown:
      ShowPage(control ? document_.PageCount() : page_ + 1);
      break;
    case Qt::Key_Home:
      ShowPage(1);
      break;
    case Qt::Key_End:
      ShowPage(document_.PageCount());
      break;
    default:
      break;
  }
}

void TRepStandardPreview::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The Fit and Width zooms depend on the viewport's size, so they are recomputed on every resize.
  UpdateZoom();
}

}  // namespace print
