// The fuzz targets of the report and print layers: report expressions and page files.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <memory>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_targets.h"
#include "platform/db/memory_rows_dataset.h"
#include "platform/print/page_list.h"
#include "platform/print/page_picture.h"
#include "report/evaluator.h"

namespace fuzz {
namespace {

// Painting text needs an application object; without a display it draws offscreen.
void EnsureApplication() {
  // An existing application, whether made here or elsewhere, is reused; only the first call
  // without one builds it.
  if (QCoreApplication::instance() != nullptr) return;
  // A platform already chosen in the environment is kept; offscreen is forced only when none is
  // set.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // argc and argv are static because QGuiApplication keeps referring to them for as long as it
  // exists.
  static int argc = 1;
  static char name[] = "zavro_fuzz";
  static char* argv[] = {name, nullptr};
  static QGuiApplication application(argc, argv);
}

// The lines a report expression may name, as `Lyn.NAAM` and so on.
db::TMemoryRowsDataSet& Lines() {
  // The dataset is built once and never deleted, so it stays open across inputs; each input
  // rewinds it with First instead of rebuilding it.
  static db::TMemoryRowsDataSet* const lines = [] {
    auto* made = new db::TMemoryRowsDataSet;
    made->SetName("Lyn");
    made->FieldDefs().Add("NAAM", db::ftString, 20);
    made->FieldDefs().Add("AANTAL", db::ftInteger);
    made->FieldDefs().Add("PRIJS", db::ftFloat);
    made->FieldDefs().Add("DATUM", db::ftDate);
    made->FieldDefs().Add("TOTAAL", db::ftCurrency);
    made->AppendRow({std::string("koffie"), 2, 2.4, db::DateTime{45000}, db::Currency{4.8}});
    // The second row holds NULLs, a zero and a negative value, so expressions also meet these.
    made->AppendRow({db::Null{}, 0, -1.5, db::Null{}, db::Currency{0}});
    made->Open();
    return made;
  }();
  return *lines;
}

}  // namespace

void RunReportExpression(std::span<const uint8_t> input) {
  db::TMemoryRowsDataSet& lines = Lines();
  // The aggregate loop below leaves the shared dataset at its end, so every input first rewinds
  // it.
  lines.First();
  rep::TRepEvaluator evaluator({&lines});
  Answered([&] {
    evaluator.Prepare(std::string(input.begin(), input.end()));
    evaluator.Value();
    // Each row is visited once as an aggregate step, and Value is then read again, so the target
    // compares the result before and after aggregation.
    for (; !lines.Eof(); lines.Next()) evaluator.AggregateStep();
    evaluator.Value();
  });
}

void RunPageFile(std::span<const uint8_t> input) {
  EnsureApplication();
  const std::string file = ScratchFile("fuzz.zrp");
  WriteFile(file, input);
  print::TPageList pages;
  // A file that fails to load with EPageFileError is an expected answer; any other exception
  // escapes as a finding.
  try {
    pages.LoadFromFile(file);
  } catch (const print::EPageFileError&) {
    return;
  }
  // Every page plays into this one small image, which keeps the drawing cheap.
  QImage image(64, 64, QImage::Format_ARGB32);
  // Page numbers start at one and run up to PageCount inclusive.
  for (int number = 1; number <= pages.PageCount(); ++number) {
    try {
      // Each page is decoded and played inside its own try block, so one bad page does not stop
      // the pages after it.
      const print::TPagePicture picture = print::TPagePicture::FromBytes(pages.Page(number));
      // The painter belongs to one page only, so it is done with the image before the next page's
      // painter starts.
      QPainter painter(&image);
      picture.Play(painter, QRectF(0, 0, 64, 64));
    } catch (const print::EPagePictureError&) {
    } catch (const print::EPageFileError&) {
    }
  }
}

}  // namespace fuzz
