/*
 * Converts the list of view definitions to one byte buffer and back, storing it as a whole in a
 * transacted file. Write builds the version byte, the view count and each view's fields, then
 * writes everything at once. Open reads the whole content and parses it in the same field order
 * with a bounds-checked Reader.
 */
#include "engine/storage/tables/view_list.h"

#include "engine/core/errors.h"
#include "engine/core/value_encoding.h"
#include "engine/storage/pages/page.h"

namespace dud {
namespace {

constexpr uint8_t kFormatVersion = 1;

void AppendCount(std::vector<uint8_t>& out, size_t count) {
  // The buffer grows by four bytes, and the count is then stored little-endian into those last
  // four.
  out.resize(out.size() + 4);
  StoreLE<uint32_t>(out.data() + out.size() - 4, static_cast<uint32_t>(count));
}

void AppendText(std::vector<uint8_t>& out, const std::string& text) {
  AppendCount(out, text.size());
  out.insert(out.end(), text.begin(), text.end());
}

void AppendTexts(std::vector<uint8_t>& out, const std::vector<std::string>& texts) {
  AppendCount(out, texts.size());
  for (const std::string& text : texts) AppendText(out, text);
}

// Reads the content front to back; any count that runs past the end is damage (31013).
class Reader {
 public:
  explicit Reader(const std::vector<uint8_t>& content) : content_(content) {}

  // Every read calls Require first, so at_ never passes the end of the content.
  uint32_t Count() {
    Require(4);
    const uint32_t value = LoadLE<uint32_t>(content_.data() + at_);
    at_ += 4;
    return value;
  }
  uint8_t Byte() {
    Require(1);
    return content_[at_++];
  }
  std::string Text() {
    const uint32_t size = Count();
    // A declared length longer than the remaining bytes fails here, before any string is built.
    Require(size);
    std::string text(reinterpret_cast<const char*>(content_.data() + at_), size);
    at_ += size;
    return text;
  }
  std::vector<std::string> Texts() {
    const uint32_t count = Count();
    std::vector<std::string> texts;
    for (uint32_t i = 0; i < count; ++i) texts.push_back(Text());
    return texts;
  }
  // The offset where parsing stopped goes with error 31013.
  void Fail() const { RaiseError(31013, static_cast<int64_t>(at_)); }

 private:
  void Require(size_t size) const {
    // Comparing against the remaining bytes, and not at_ + size, keeps a huge count from wrapping:
    // with 10 bytes and at_ 6, Require(5) fails.
    if (size > content_.size() - at_) Fail();
  }

  const std::vector<uint8_t>& content_;
  size_t at_ = 0;
};

}  // namespace

TDUDViewList::TDUDViewList(TDUDPageManager& pages) : file_(pages, ptFileSystemDirectory) {}

std::vector<TDUDViewDefinition> TDUDViewList::Open(int32_t sessionID, int32_t startPageNo) {
  file_.Open(startPageNo);
  const std::vector<uint8_t> content = file_.Read(sessionID);
  std::vector<TDUDViewDefinition> views;
  // A list created but never written is empty.
  if (content.empty()) return views;
  Reader reader(content);
  // Any version other than 1 is refused as damage, just like truncated content.
  if (reader.Byte() != kFormatVersion) reader.Fail();
  const uint32_t count = reader.Count();
  // A view cut off midway throws out of the loop, so no partial list is returned.
  for (uint32_t i = 0; i < count; ++i) {
    TDUDViewDefinition& view = views.emplace_back();
    view.Name = reader.Text();
    view.Text = reader.Text();
    view.Columns = reader.Texts();
    view.ReadNames = reader.Texts();
  }
  return views;
}

void TDUDViewList::Write(int32_t sessionID, const std::vector<TDUDViewDefinition>& views) {
  // The version byte leads the buffer, matching the first Byte() read in Open.
  std::vector<uint8_t> content{kFormatVersion};
  AppendCount(content, views.size());
  for (const TDUDViewDefinition& view : views) {
    AppendText(content, view.Name);
    AppendText(content, view.Text);
    AppendTexts(content, view.Columns);
    AppendTexts(content, view.ReadNames);
  }
  file_.Write(sessionID, content);
}

}  // namespace dud
