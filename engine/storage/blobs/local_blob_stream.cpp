/*
 * Forwards writes and size changes to the compressed stream over the owned temporary store,
 * refusing both in read mode. It sets the Modified flag that a blob store checks before turning
 * the stream's content into a value.
 */
#include "engine/storage/blobs/local_blob_stream.h"

#include "engine/core/errors.h"

namespace dud {

// store_ is declared before compressed_, so it is already moved in when compressed_ is built on
// *store_.
TDUDLocalBLOBStream::TDUDLocalBLOBStream(std::unique_ptr<TDUDTemporaryStream> store,
                                         const TDUDBlobStreamDescriptor& descriptor, bool isNew, int fieldNo,
                                         TDUDBlobOpenMode openMode)
    : store_(std::move(store)),
      compressed_(std::make_unique<TDUDCompressedBLOBStream>(*store_, descriptor, isNew)),
      fieldNo_(fieldNo),
      openMode_(openMode) {}

int64_t TDUDLocalBLOBStream::Write(const void* buffer, int64_t count) {
  if (openMode_ == bomRead) RaiseError(10115);
  const int64_t written = compressed_->Write(buffer, count);
  if (written > 0) Modified = true;
  return written;
}

void TDUDLocalBLOBStream::SetSize(int64_t size) {
  if (openMode_ == bomRead) RaiseError(10116);
  compressed_->SetSize(size);
  // The flag follows the resulting size, so a request to keep the current size also marks the
  // stream modified.
  if (compressed_->Size() == size) Modified = true;
}

}  // namespace dud
