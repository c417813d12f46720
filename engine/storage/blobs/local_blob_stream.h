// What a table's OpenBlob hands out: a compressed BLOB stream over a temporary stream that holds
// the BLOB's stored form, both owned here, with the field and the mode it was opened in.
#pragma once

#include <memory>

#include "engine/storage/blobs/compressed_blob_stream.h"
#include "engine/storage/streams/temporary_stream.h"

namespace dud {

enum TDUDBlobOpenMode : uint8_t { bomWrite = 0, bomRead = 1, bomReadWrite = 2 };

class TDUDLocalBLOBStream : public TDUDStream {
 public:
  // Opens the compressed stream over the store (see TDUDCompressedBLOBStream for `isNew`).
  TDUDLocalBLOBStream(std::unique_ptr<TDUDTemporaryStream> store, const TDUDBlobStreamDescriptor& descriptor,
                      bool isNew, int fieldNo, TDUDBlobOpenMode openMode);

  int64_t Read(void* buffer, int64_t count) override { return compressed_->Read(buffer, count); }
  // In read mode, writing raises 10115 and changing the size 10116. A write of at least one byte,
  // or a size change that reached the asked size, marks the stream modified.
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TDUDSeekOrigin origin) override { return compressed_->Seek(offset, origin); }
  int64_t Size() override { return compressed_->Size(); }
  void SetSize(int64_t size) override;

  int FieldNo() const { return fieldNo_; }
  TDUDBlobOpenMode OpenMode() const { return openMode_; }
  TDUDCompressedBLOBStream& Compressed() { return *compressed_; }
  // The stored form, from position 0.
  TDUDTemporaryStream& Store() { return *store_; }

 private:
  std::unique_ptr<TDUDTemporaryStream> store_;
  std::unique_ptr<TDUDCompressedBLOBStream> compressed_;
  int fieldNo_;
  TDUDBlobOpenMode openMode_;
};

}  // namespace dud
