#include "engine/storage/tables/view_list.h"

#include <gtest/gtest.h>

#include "engine/storage/pages/page.h"
#include "engine/testing/error_capture.h"
#include "engine/testing/map_page_store.h"

namespace dud {
namespace {

using testing::CodeOf;

constexpr int32_t kSession = -2;

// The list reads back as written, over several pages; content cut anywhere, or of another version,
// is refused with 31013 instead of being read past its end.
TEST(ViewList, KeepsItsDefinitionsAndRefusesDamagedContent) {
  testing::MapPageStore store(256);
  TDUDViewList list(store);
  const int32_t start = list.Create(kSession);
  EXPECT_TRUE(TDUDViewList(store).Open(kSession, start).empty());
  const std::vector<TDUDViewDefinition> views = {
      {"duur", {}, "SELECT id FROM artikel WHERE prijs > 2.4", {"artikel"}},
      {"per groep", {"groep", "aantal"}, "SELECT 'é' || " + std::string(600, 'x'), {"artikel", "duur"}},
  };
  list.Write(kSession, views);
  EXPECT_EQ(TDUDViewList(store).Open(kSession, start), views);

  TDUDTransactedFile raw(store, ptFileSystemDirectory);
  raw.Open(start);
  std::vector<uint8_t> content = raw.Read(kSession);
  for (size_t cut = 1; cut < content.size(); cut += 13) {
    raw.Write(kSession, std::span(content).first(cut));
    EXPECT_EQ(CodeOf([&] { TDUDViewList(store).Open(kSession, start); }), 31013) << cut;
  }
  content[0] = 2;
  raw.Write(kSession, content);
  EXPECT_EQ(CodeOf([&] { TDUDViewList(store).Open(kSession, start); }), 31013);
}

}  // namespace
}  // namespace dud
