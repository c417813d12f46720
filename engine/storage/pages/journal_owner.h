// Which database file a rollback journal belongs to. A journal holds pre-images of one file as it
// was at one moment; written into any other file (a backup restored beside it, another database
// given the name) it would scramble that file. So a journal records its file's identity and the
// commit counter at its start, and is rolled back only into a file with the same identity whose
// counter has not gone back before that start (a copy of an earlier state is not the file the
// journal guards; a copy of the very state it started from takes the pre-images unchanged).
//
// The identity, 16 bytes:
//   sealed format (5.0)  the file's random identifier, header bytes 44..59
//   version 4.9          RIPEMD-128 of the bytes that stay the same for the life of the file:
//                        header bytes 0..29 (signature, header size, version, page size, pages
//                        per extent) and 43 (encrypted flag), and the 280-byte encryption block.
//                        The file's layout has no room for an identifier; an encrypted file's
//                        random check bytes make this one its own, while an unencrypted file is
//                        told apart from others of its page geometry by the commit counter alone.
// Neither depends on bytes a commit writes, so a header torn by a crash still names its file.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "engine/storage/pages/database_file_format.h"

namespace os {
class File;
}

namespace dud {

struct TDUDJournalOwner {
  std::array<uint8_t, file_layout::kFileIDSize> fileID{};
  int32_t commitCounter = 0;

  // The owner described by the start of a database (its header and encryption block).
  static TDUDJournalOwner Of(std::span<const uint8_t, file_layout::kPagesOffset> start);
  // The owner described by the database at `base` in the file as it is on disk now (header bytes
  // as stored, even when a crash left them half-written).
  static TDUDJournalOwner Read(os::File& database, uint64_t base);

  // Whether a journal started for `journal` may be rolled back into the file this describes.
  bool Accepts(const TDUDJournalOwner& journal) const;
};

}  // namespace dud
