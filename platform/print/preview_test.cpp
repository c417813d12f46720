/*
 * Drives the preview window through a fake print job. Tests add pages to TListDocument and finish
 * it; its OnPagesChanged is set by the preview. They then click the window's named tool buttons or
 * send keys to its scroll area, and check the page number, status texts, zoom and closing. The
 * fixture builds a fresh 800 by 600 preview for every test, so no test sees another's state.
 */
#include "platform/print/preview.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include "platform/print/page_list.h"
#include "platform/print/preview_document.h"

namespace print {
namespace {

// A print job over a page list, as a printer object offers it to the preview.
class TListDocument : public TPreviewDocument {
 public:
  std::string Title() const override { return title; }
  bool Finished() const override { return finished; }
  int PageCount() const override { return pages.PageCount(); }
  // Numbers outside 1 to PageCount() give nothing, as the interface asks. Pages are kept as bytes
  // in the list and turned back into a picture on every request.
  std::optional<TPagePicture> Page(int number) const override {
    if (number < 1 || number > PageCount()) return std::nullopt;
    return TPagePicture::FromBytes(pages.Page(number));
  }
  // The zoom test divides the view size by these same two numbers, so they must stay in step with
  // it.
  QSize PaperPixels() const override { return {265, 1123}; }
  // Setup and printing only count their calls, for the test that clicks their buttons.
  void PrinterSetup(QWidget*) override { ++setups; }
  void Print() override { ++prints; }
  void Save(const std::string&) override {}
  void SavePdf(const std::string&) override {}
  void Load(const std::string& fileName) override { pages.LoadFromFile(fileName); }
  void PreviewClosed() override { closed = true; }

  // Records a blank page at the paper size and tells the preview, as a print job that is still
  // growing would.
  void AddPage() {
    pages.AddPage(TPagePicture(PaperPixels(), 96, 96).ToBytes());
    if (OnPagesChanged) OnPagesChanged();
  }
  // Only after this may the print, setup and save buttons become enabled, as the first test
  // checks.
  void Finish() {
    finished = true;
    if (OnPagesChanged) OnPagesChanged();
  }

  std::string title;
  bool finished = false;
  TPageList pages;
  int setups = 0;
  int prints = 0;
  bool closed = false;
};

class Preview : public ::testing::Test {
 protected:
  Preview() : preview(new TRepStandardPreview(document)) {
    preview->resize(800, 600);
    preview->show();
  }
  // The QPointer turns null once the preview has deleted itself on Escape. Deleting data() then
  // deletes a null pointer, which does nothing.
  ~Preview() override { delete preview.data(); }

  // Buttons are looked up by object name, so the names used here must match those the preview
  // gives its buttons.
  QToolButton* Button(const char* name) const { return preview->findChild<QToolButton*>(name); }
  void Click(const char* name) const { QTest::mouseClick(Button(name), Qt::LeftButton); }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
    QTest::keyClick(preview->findChild<QScrollArea*>(), key, modifiers);
  }
  QSize ViewSize() const { return preview->findChild<QScrollArea*>()->viewport()->size(); }

  TListDocument document;
  QPointer<TRepStandardPreview> preview;
};

// Before any page, the current page is 0 and the job's actions are disabled. The first added page
// becomes current; later pages only raise the count in the status text.
TEST_F(Preview, ShowsPagesAsTheyComeAndOffersPrintingOnceFinished) {
  EXPECT_EQ(preview->windowTitle(), "Print Preview");
  EXPECT_EQ(preview->CurrentPage(), 0);
  for (const char* name : {"PrinterSetup", "Print", "SaveReport"}) EXPECT_FALSE(Button(name)->isEnabled()) << name;

  document.AddPage();
  EXPECT_EQ(preview->CurrentPage(), 1);
  EXPECT_EQ(preview->PageStatus(), "Page 1 of 1");
  document.AddPage();
  EXPECT_EQ(preview->PageStatus(), "Page 1 of 2");
  document.Finish();
  for (const char* name : {"PrinterSetup", "Print", "SaveReport"}) EXPECT_TRUE(Button(name)->isEnabled()) << name;
  Click("Print");
  Click("PrinterSetup");
  EXPECT_EQ(document.prints, 1);
  EXPECT_EQ(document.setups, 1);
}

TEST_F(Preview, PageButtonsAndKeysMoveThroughThePages) {
  for (int i = 0; i < 5; ++i) document.AddPage();
  document.Finish();
  // Each step clicks a button, or sends a key when button is null, then expects a page. The steps
  // run in order, so each starts from the page the one before left. Next on the last page and
  // Previous on the first stay put; Ctrl with PageDown or PageUp jumps like End and Home.
  const struct {
    const char* button;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int page;
  } steps[] = {
      {"NextPage", {}, {}, 2},           {"LastPage", {}, {}, 5},          {"NextPage", {}, {}, 5},
      {"PreviousPage", {}, {}, 4},       {"FirstPage", {}, {}, 1},         {"PreviousPage", {}, {}, 1},
      {nullptr, Qt::Key_PageDown, {}, 2}, {nullptr, Qt::Key_PageDown, Qt::ControlModifier, 5},
      {nullptr, Qt::Key_PageUp, {}, 4},   {nullptr, Qt::Key_PageUp, Qt::ControlModifier, 1},
      {nullptr, Qt::Key_End, {}, 5},      {nullptr, Qt::Key_Home, {}, 1},
  };
  for (const auto& step : steps) {
    if (step.button != nullptr) {
      Click(step.button);
    } else {
      Key(step.key, step.modifiers);
    }
    EXPECT_EQ(preview->CurrentPage(), step.page) << (step.button ? step.button : "key");
  }
  EXPECT_EQ(preview->PageStatus(), "Page 1 of 5");
}

// Zoom to width is the starting mode. It expects 90 percent of the viewport width over the paper
// width: a 530-pixel viewport gives 530 / 265 * 90 = 180. Fit expects 95 percent of the smaller of
// the width and height ratios.
TEST_F(Preview, ZoomButtonsFitThePageToTheView) {
  document.AddPage();
  const QSize view = ViewSize();
  EXPECT_TRUE(Button("ZoomToWidth")->isChecked());
  EXPECT_EQ(preview->Zoom(), static_cast<int>(view.width() / 265.0 * 90));

  // At 100 the page is drawn at exactly the paper's pixel size, and the width button is no longer
  // checked.
  Click("Zoom100");
  EXPECT_EQ(preview->Zoom(), 100);
  EXPECT_EQ(preview->PageSize(), QSize(265, 1123));
  EXPECT_FALSE(Button("ZoomToWidth")->isChecked());

  Click("ZoomToFit");
  EXPECT_EQ(preview->ZoomMode(), TZoomMode::Fit);
  EXPECT_EQ(preview->Zoom(), static_cast<int>(std::min(ViewSize().width() / 265.0 * 95, ViewSize().height() / 1123.0 * 95)));
  EXPECT_LE(preview->PageSize().height(), ViewSize().height());
}

// Progress shows only in steps of five, rounded down: 3 shows nothing and 9 still shows 5%. Both
// 100 and 0 clear the text.
TEST_F(Preview, ProgressShowsInStepsOfFivePercentAndClearsAtTheEnds) {
  const struct {
    int percent;
    const char* shown;
  } steps[] = {{3, ""}, {5, "5%"}, {9, "5%"}, {10, "10%"}, {100, ""}, {0, ""}};
  for (const auto& [percent, shown] : steps) {
    // Called directly, so the preview must have set OnProgress when it was created.
    document.OnProgress(percent);
    EXPECT_EQ(preview->ProgressStatus(), shown) << percent;
  }
}

TEST_F(Preview, EscapeClosesTheWindowWhichFreesItselfAndTellsTheDocument) {
  document.title = "Bon";
  // A second preview shows that the title comes from the document. closed is reset after it, so
  // that only the Escape below can set it.
  TRepStandardPreview* titled = new TRepStandardPreview(document);
  EXPECT_EQ(titled->windowTitle(), "Bon");
  delete titled;
  document.closed = false;

  Key(Qt::Key_Escape);
  // The window frees itself through a deferred delete; delivering the pending deferred deletes
  // makes that happen now.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(preview.isNull());
  EXPECT_TRUE(document.closed);
  // The closed preview must have cleared its callback, so pages the job adds later reach no freed
  // window.
  EXPECT_FALSE(document.OnPagesChanged);
}

// A failed load throws EPageFileError out of LoadReport and leaves the shown page as it was.
TEST_F(Preview, LoadingAMissingFileFailsAndKeepsThePages) {
  document.AddPage();
  try {
    preview->LoadReport("/nonexistent/receipt.zrp");
    FAIL();
  } catch (const EPageFileError& error) {
    EXPECT_STREQ(error.what(), "File does not exist");
  }
  EXPECT_EQ(preview->CurrentPage(), 1);
}

}  // namespace
}  // namespace print
