/*
 * Tests os::File and the by-name file functions against the real file system. Each test works in
 * its own fresh directory, which SetUp creates under the temporary directory and TearDown removes.
 * RaisedBy catches the engine's exceptions so that tests compare the raised code and the full
 * message. Cases cover offsets and sizes, mapped reads, raised errors, injected faults, share
 * modes, byte-range locks across openers and processes, temporary files, renames and TMPDIR.
 */
#include "platform/os/file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <functional>

#include "engine/core/errors.h"
#include "platform/os/file_faults.h"
#include "platform/os/file_system.h"
#include "platform/os/system_error.h"
#include "platform/os/temporary_files.h"

namespace os {
namespace {

namespace fs = std::filesystem;

// The code and message of the engine error the action raises (0 and "" when it raises none).
std::pair<int32_t, std::string> RaisedBy(const std::function<void()>& action) {
  // Only dud::EDUDException is caught; any other exception escapes and fails the test.
  try {
    action();
  } catch (const dud::EDUDException& e) {
    // what() holds the whole text, which ends in " - Native error: " and the code, as the tests
    // below compare.
    return {e.NativeError(), e.what()};
  }
  return {0, ""};
}

// One byte per character, with no terminator: Bytes("world") has size 5.
std::vector<uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = TemporaryDirectory() + "/filetestXXXXXX";
    // mkdtemp replaces the six X's in place and creates the directory; data() gives it the
    // writable buffer it needs.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    // Gives the owner full permissions back first, since remove_all cannot delete entries inside a
    // directory it may not write. Errors are ignored, so cleanup never fails a test.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(dir_, ignored);
  }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  // A file with the given content, created and closed.
  std::string MakeFile(const char* name, std::string_view content) {
    File file;
    // Exclusive, then closed before returning, so the test that opens the file next meets no other
    // opener.
    file.Create(Path(name), FileShare::Exclusive);
    EXPECT_EQ(file.WriteAt(0, Bytes(content)).transferred, content.size());
    file.Close();
    return Path(name);
  }

  fs::path dir_;
};

TEST_F(FileTest, WritesReadsAndSizesAtOffsets) {
  File file;
  file.Create(Path("data"), FileShare::Exclusive);
  EXPECT_EQ(file.Size(), 0u);
  // On an empty file this leaves bytes 0..3 as a hole; the next write fills them, so the size is 4
  // + 5 = 9.
  EXPECT_EQ(file.WriteAt(4, Bytes("world")).transferred, 5u);  // the gap reads as zeros
  EXPECT_EQ(file.WriteAt(0, Bytes("hey!")).error, 0);
  EXPECT_EQ(file.Size(), 9u);
  file.Flush();

  // The 0xEE filler shows which bytes the read overwrote.
  std::vector<uint8_t> buffer(16, 0xEE);
  IoResult whole = file.ReadAt(0, buffer);
  EXPECT_EQ(whole.transferred, 9u);  // short: the file ends
  EXPECT_EQ(whole.error, 0);
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 9), "hey!world");
  // An offset past the end reads nothing instead of failing.
  EXPECT_EQ(file.ReadAt(100, buffer).transferred, 0u);

  file.SetSize(3);
  EXPECT_EQ(file.Size(), 3u);
  file.SetSize(4096);
  // After shrinking to 3 bytes and growing to 4096, bytes from 3 onwards are zeros, so the old '!'
  // at offset 3 reads as 0.
  EXPECT_EQ(file.ReadAt(3, std::span(buffer).first(4)).transferred, 4u);
  EXPECT_EQ(buffer[0], 0) << "extending fills with zeros";
  file.Close();
  EXPECT_FALSE(file.IsOpen());

  // Creating over an existing file empties it.
  file.Create(Path("data"), FileShare::DenyWrite);
  // Create truncates even with another share mode, and the earlier Close lets the same object open
  // again.
  EXPECT_EQ(file.Size(), 0u);
}

// A file read through its mapping reads as a system read would, whoever changed it and how.
TEST_F(FileTest, MappedReadsFollowEveryChangeOfTheFile) {
  File file, other;
  file.Create(Path("data"), FileShare::DenyNone);
  ASSERT_EQ(file.WriteAt(0, Bytes(std::string(8192, 'a'))).error, 0);
  // Mapped only after 8192 bytes were written, so every later read checks how the mapping follows
  // changes beyond that size.
  file.MapForReading();
  other.Open(Path("data"), FileAccess::ReadWrite, FileShare::DenyNone);
  // Keeps only the bytes transferred, so a short read shows up as a shorter string.
  auto read = [&](uint64_t offset) {
    std::vector<uint8_t> buffer(4, '?');
    const IoResult result = file.ReadAt(offset, buffer);
    EXPECT_EQ(result.error, 0);
    return std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(result.transferred));
  };
  EXPECT_EQ(read(8188), "aaaa");
  // Bytes 8190..8193 cross the old end at 8192, so the read after it needs more than the first
  // 8192 bytes.
  EXPECT_EQ(file.WriteAt(8190, Bytes("bcde")).error, 0);  // its own write past the end
  EXPECT_EQ(read(8190), "bcde");
  EXPECT_EQ(other.WriteAt(100, Bytes("wxyz")).error, 0);  // another opener's, inside and past the end
  // Offset 20000 is beyond anything this object wrote or sized; only the other opener made the
  // file that long.
  EXPECT_EQ(other.WriteAt(20000, Bytes("tail")).error, 0);
  EXPECT_EQ(read(100), "wxyz");
  EXPECT_EQ(read(20000), "tail");
  // Cutting back to 8192 drops "de" and leaves two bytes at 8190; then 3 << 20 extends to 3 MiB
  // with zeros, read at 2 MiB.
  file.SetSize(8192);  // its own size changes, down and far up
  EXPECT_EQ(read(8190), "bc");
  file.SetSize(3 << 20);
  EXPECT_EQ(read(2 << 20), std::string(4, '\0'));
  // Another opener shrinks the file: the mapped copy faults and the read reports the end.
  other.SetSize(100);
  // The file now ends at 100, so 8188 reads nothing rather than bytes kept from before.
  EXPECT_EQ(read(8188), "");
  // Bytes 96..99 still hold 'a', since "wxyz" starts at 100.
  EXPECT_EQ(read(96), "aaaa");
  EXPECT_EQ(other.WriteAt(8188, Bytes("more")).error, 0);
  // Once the other opener writes there again, the bytes read back.
  EXPECT_EQ(read(8188), "more");
}

TEST_F(FileTest, FailuresRaiseTheFileErrors) {
  std::string missing = Path("missing");
  // Neither path exists; noDir fails because its parent folders are missing too.
  std::string noDir = Path("no/such/dir");
  const struct {
    const char* what;
    std::function<void()> action;
    int32_t code;
    std::string message;
  } cases[] = {
      {"open missing", [&] { File().Open(missing, FileAccess::Read, FileShare::DenyNone); }, 30364,
       "Cannot open file:'" + missing + "' Error code: 2. ErrorMessage: " + SystemErrorText(ENOENT)},
      {"create in missing folder", [&] { File().Create(noDir, FileShare::Exclusive); }, 30361,
       "Cannot create file: '" + noDir + "' Error code: 2. ErrorMessage: " + SystemErrorText(ENOENT)},
      {"blank name", [] { File().Create("", FileShare::Exclusive); }, 30374,
       "Cannot create file with blank FileName"},
      {"directory", [&] { File().Open(dir_.string(), FileAccess::Read, FileShare::DenyNone); }, 30364, ""},
      {"access mode", [&] { File().Open(missing, static_cast<FileAccess>(3), FileShare::DenyNone); }, 30366,
       "Unknown Access mode: '3'"},
      {"share mode", [&] { File().Open(missing, FileAccess::Read, static_cast<FileShare>(-1)); }, 30367,
       "Unknown Share mode: '-1'"},
  };
  // Each case acts on a temporary File, so nothing stays open from one case to the next.
  for (const auto& c : cases) {
    auto [code, message] = RaisedBy(c.action);
    EXPECT_EQ(code, c.code) << c.what;
    // An empty expected message, as in the directory case, checks only the code; otherwise the
    // text must match with the native-error suffix appended.
    if (!c.message.empty()) {
      EXPECT_EQ(message, c.message + " - Native error: " + std::to_string(c.code)) << c.what;
    }
  }
}

// The fault seam: a torn write leaves its first bytes and reports the error; opens, reads, size
// changes, syncs, renames and directory syncs fail as the hook says; other files are left alone.
TEST_F(FileTest, InjectedFaultsTearWritesAndFailChanges) {
  File file;
  file.Create(Path("f"), FileShare::Exclusive);
  const std::string faulty = Path("f");
  const std::string unopenable = Path("u");
  // The temporary File creates the file and closes it when destroyed, so the file exists for the
  // Open below.
  File().Create(unopenable, FileShare::DenyNone);
  // Faults only the two files of this test, plus every directory sync whatever its name. A write
  // tears at half its count, so 6 bytes become 3 with ENOSPC; every other change fails with EIO.
  SetFileFaultHook([&](FileChange change, const std::string& name, uint64_t, size_t count) {
    if (name != faulty && name != unopenable && change != FileChange::SyncDirectory) return FileFault{};
    return change == FileChange::Write ? FileFault{ENOSPC, count / 2} : FileFault{EIO, 0};
  });
  const IoResult torn = file.WriteAt(0, Bytes("abcdef"));
  EXPECT_EQ(torn.transferred, 3u);
  EXPECT_EQ(torn.error, ENOSPC);
  // Size changes and syncs raise engine errors instead of returning an error number.
  EXPECT_EQ(RaisedBy([&] { file.SetSize(10); }).first, 30370);
  EXPECT_EQ(RaisedBy([&] { file.Flush(); }).first, 30379);
  EXPECT_FALSE(SyncDirectoryOf(faulty));
  std::array<uint8_t, 2> read{};
  // A read reports the fault in its IoResult instead of raising.
  EXPECT_EQ(file.ReadAt(0, read).error, EIO);
  File again;
  EXPECT_EQ(RaisedBy([&] { again.Open(unopenable, FileAccess::Read, FileShare::DenyNone); }).first, 30364);
  // The rename fault is matched by the source name, which is the faulty file.
  EXPECT_FALSE(RenameFile(faulty, Path("h")));
  File other;
  other.Create(Path("g"), FileShare::Exclusive);
  // A file the hook does not name is written whole.
  EXPECT_EQ(other.WriteAt(0, Bytes("abcdef")).transferred, 6u);
  // With the hook removed, the torn write's 3 bytes remain (the SetSize to 10 never happened), so
  // the size is 3.
  SetFileFaultHook({});
  EXPECT_EQ(file.Size(), 3u);
  file.Flush();
  EXPECT_TRUE(SyncDirectoryOf(faulty));
  // 3 bytes on disk fill the 2-byte buffer.
  EXPECT_EQ(file.ReadAt(0, read).transferred, 2u);
  again.Open(unopenable, FileAccess::Read, FileShare::DenyNone);
  // Succeeds now, including the directory sync after the rename.
  EXPECT_TRUE(RenameFile(faulty, Path("h")));
}

TEST_F(FileTest, ClosedAndOpenedFilesRefuseOperations) {
  File file;
  std::vector<uint8_t> buffer(4);
  const struct {
    const char* operation;
    std::function<void()> action;
  } onClosed[] = {
      {"ReadBuffer", [&] { file.ReadAt(0, buffer); }},
      {"WriteBuffer", [&] { file.WriteAt(0, buffer); }},
      {"GetSize", [&] { file.Size(); }},
      {"SetSize", [&] { file.SetSize(1); }},
      {"FlushFileBuffers", [&] { file.Flush(); }},
      {"LockByte", [&] { file.Lock(0, 1, LockKind::Shared); }},
      {"UnlockByte", [&] { file.Unlock(0, 1); }},
      {"IsRegionLocked", [&] { file.IsRegionLocked(0, 1, LockKind::Shared); }},
      {"CloseFile", [&] { file.Close(); }},
  };
  // Each name is the operation text the error message carries, and Close on a closed file raises
  // the same error.
  for (const auto& c : onClosed) {
    auto [code, message] = RaisedBy(c.action);
    EXPECT_EQ(code, 30376) << c.operation;
    EXPECT_EQ(message, "Cannot perform this operation (" + std::string(c.operation) +
                           ") on a closed file - Native error: 30376");
  }

  // Once open, every way of opening again raises the opened-file error and leaves the file open.
  file.Create(Path("open"), FileShare::DenyNone);
  EXPECT_EQ(RaisedBy([&] { file.Create(Path("other"), FileShare::DenyNone); }).second,
            "Cannot perform this operation (CreateFile) on a opened file - Native error: 30377");
  EXPECT_EQ(RaisedBy([&] { file.Open(Path("open"), FileAccess::Read, FileShare::DenyNone); }).first, 30377);
  EXPECT_EQ(RaisedBy([&] { file.CreateTemporary(); }).first, 30377);
  EXPECT_TRUE(file.IsOpen());
}

TEST_F(FileTest, ReadOnlyFilesRefuseWriters) {
  // MakeFile leaves the owner's write bit set, so the file starts writable.
  std::string name = MakeFile("readonly", "keep");
  EXPECT_FALSE(IsFileReadOnly(name));
  ASSERT_TRUE(SetFileReadOnly(name, true));
  EXPECT_TRUE(IsFileReadOnly(name));

  // Refused even to a privileged user, as the attribute demands.
  for (FileAccess access : {FileAccess::ReadWrite, FileAccess::Write}) {
    // Both write-capable modes fail the same way, with EACCES in the message.
    auto [code, message] = RaisedBy([&] { File().Open(name, access, FileShare::DenyNone); });
    EXPECT_EQ(code, 30364);
    EXPECT_NE(message.find("Error code: " + std::to_string(EACCES)), std::string::npos) << message;
  }
  // Create needs write access too, so it raises the create error instead.
  EXPECT_EQ(RaisedBy([&] { File().Create(name, FileShare::Exclusive); }).first, 30361);

  File reader;
  reader.Open(name, FileAccess::Read, FileShare::DenyWrite);
  std::vector<uint8_t> buffer(4);
  EXPECT_EQ(reader.ReadAt(0, buffer).transferred, 4u);
  // A read-only opener's write returns EBADF with nothing written; it does not raise.
  IoResult write = reader.WriteAt(0, buffer);
  EXPECT_EQ(write.transferred, 0u);
  EXPECT_EQ(write.error, EBADF);

  ASSERT_TRUE(SetFileReadOnly(name, false));
  EXPECT_FALSE(IsFileReadOnly(name));
  // A missing file is not read-only: StatFile fails first.
  EXPECT_FALSE(IsFileReadOnly(Path("missing")));
}

TEST_F(FileTest, ShareModesAdmitOrRefuseLaterOpeners) {
  using A = FileAccess;
  using S = FileShare;
  const struct {
    A firstAccess;
    S firstShare;
    A secondAccess;
    S secondShare;
    bool admitted;
  } cases[] = {
      {A::Read, S::Exclusive, A::Read, S::DenyNone, false},
      {A::Read, S::DenyNone, A::Read, S::Exclusive, false},
      {A::ReadWrite, S::DenyNone, A::ReadWrite, S::DenyNone, true},
      {A::Read, S::DenyWrite, A::Read, S::DenyWrite, true},
      {A::Read, S::DenyWrite, A::ReadWrite, S::DenyNone, false},  // the first denies writers
      {A::Read, S::DenyWrite, A::Write, S::DenyNone, false},
      {A::ReadWrite, S::DenyNone, A::Read, S::DenyWrite, false},  // the second would deny a writer
      {A::ReadWrite, S::DenyNone, A::Read, S::DenyNone, true},
      {A::Write, S::DenyNone, A::Read, S::DenyNone, true},
  };
  std::string name = MakeFile("shared", "x");
  // first and second are destroyed at the end of each iteration, so no case leaves an opener
  // behind.
  for (const auto& c : cases) {
    File first;
    first.Open(name, c.firstAccess, c.firstShare);
    File second;
    auto [code, message] = RaisedBy([&] { second.Open(name, c.secondAccess, c.secondShare); });
    EXPECT_EQ(code, c.admitted ? 0 : 30364)
        << static_cast<int>(c.firstAccess) << "/" << static_cast<int>(c.firstShare) << " then "
        << static_cast<int>(c.secondAccess) << "/" << static_cast<int>(c.secondShare);
    if (!c.admitted) {
      // A refusal by share mode reports EBUSY's system text.
      EXPECT_NE(message.find(SystemErrorText(EBUSY)), std::string::npos) << message;
    }
    // Once the first closes, nothing stands in the way.
    first.Close();
    // The refused mode must now open, showing that only the first opener stood in the way.
    if (!second.IsOpen()) second.Open(name, c.secondAccess, c.secondShare);
  }

  // A refused create leaves the other opener's data alone.
  File owner;
  // owner holds the one-byte file ("x") exclusively.
  owner.Open(name, A::ReadWrite, S::Exclusive);
  EXPECT_EQ(RaisedBy([&] { File().Create(name, S::Exclusive); }).first, 30361);
  // Still 1 byte, so the refused create did not truncate.
  EXPECT_EQ(owner.Size(), 1u);
}

TEST_F(FileTest, LocksOfTwoOpenersConflictInOneProcess) {
  std::string name = MakeFile("locks", "");
  File a, b;
  a.Open(name, FileAccess::ReadWrite, FileShare::DenyNone);
  b.Open(name, FileAccess::ReadWrite, FileShare::DenyNone);

  // a and b are two descriptors of one process, yet their locks conflict, so locks belong to each
  // opener.
  EXPECT_TRUE(a.Lock(360, 1, LockKind::Exclusive));
  EXPECT_TRUE(a.Lock(360, 1, LockKind::Exclusive)) << "an opener never conflicts with itself";
  EXPECT_FALSE(b.Lock(360, 1, LockKind::Exclusive));
  // 350..369 overlaps a's byte 360.
  EXPECT_FALSE(b.Lock(350, 20, LockKind::Shared)) << "an overlapping range conflicts";
  // Byte 361 is next to 360 and does not overlap it.
  EXPECT_TRUE(b.Lock(361, 1, LockKind::Exclusive));
  EXPECT_TRUE(b.IsRegionLocked(360, 1, LockKind::Shared));
  EXPECT_FALSE(a.IsRegionLocked(360, 1, LockKind::Exclusive)) << "own locks are not reported";

  a.Unlock(360, 1);
  EXPECT_FALSE(b.IsRegionLocked(360, 1, LockKind::Exclusive));
  // Bytes 376..379 are locked shared by both; b's exclusive request on 376 then conflicts with a's
  // shared lock.
  EXPECT_TRUE(a.Lock(376, 4, LockKind::Shared));
  EXPECT_TRUE(b.Lock(376, 4, LockKind::Shared)) << "shared locks coexist";
  EXPECT_FALSE(b.Lock(376, 1, LockKind::Exclusive));

  // A third opener closing its own descriptor drops none of the others' locks (unlike classic
  // process locks), while closing the owner drops its locks.
  File c;
  // A read-only third opener, closed at once.
  c.Open(name, FileAccess::Read, FileShare::DenyNone);
  c.Close();
  EXPECT_TRUE(a.IsRegionLocked(361, 1, LockKind::Shared));
  b.Close();
  // b held the exclusive lock on 361, and closing b released it.
  EXPECT_FALSE(a.IsRegionLocked(361, 1, LockKind::Shared));
}

TEST_F(FileTest, LockFailuresOtherThanConflictsRaise) {
  std::string name = MakeFile("badlocks", "");
  File file;
  file.Open(name, FileAccess::ReadWrite, FileShare::DenyNone);
  for (auto [offset, length] :
       {std::pair<uint64_t, uint64_t>{10, 0}, {~0ULL - 5, 2}, {UINT64_MAX / 2 - 1, 4}}) {
    EXPECT_EQ(RaisedBy([&] { file.Lock(offset, length, LockKind::Exclusive); }).first, 30378) << offset;
    EXPECT_EQ(RaisedBy([&] { file.Unlock(offset, length); }).first, 30380) << offset;
  }
  // A zero-length query raises its own error too.
  EXPECT_EQ(RaisedBy([&] { file.IsRegionLocked(0, 0, LockKind::Shared); }).first, 30381);
}

TEST_F(FileTest, ReadersLockSharedAndStillExcludeWriters) {
  std::string name = MakeFile("reader", "");
  File reader, writer;
  reader.Open(name, FileAccess::Read, FileShare::DenyNone);
  writer.Open(name, FileAccess::ReadWrite, FileShare::DenyNone);
  // Taken shared because the reader cannot hold exclusive locks, yet it still blocks the writer's
  // exclusive lock on byte 4.
  EXPECT_TRUE(reader.Lock(0, 8, LockKind::Exclusive));
  EXPECT_FALSE(writer.Lock(4, 1, LockKind::Exclusive));
  EXPECT_TRUE(writer.Lock(0, 1, LockKind::Shared)) << "the reader's lock is shared";
}

// The child's own opener sees the parent's lock; the child reports through its exit status.
TEST_F(FileTest, ChildProcessSeesParentsLock) {
  std::string name = MakeFile("forked", "");
  File parent;
  parent.Open(name, FileAccess::ReadWrite, FileShare::DenyNone);
  ASSERT_TRUE(parent.Lock(100, 10, LockKind::Exclusive));

  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Each failed expectation sets its own bit: 1 for not seeing the lock, 2 for a shared lock
    // granted over byte 109, 4 for a refused lock on the free bytes 110..114, 8 for any exception.
    int status = 0;
    try {
      File child;
      child.Open(name, FileAccess::ReadWrite, FileShare::DenyNone);
      if (!child.IsRegionLocked(105, 1, LockKind::Shared)) status |= 1;
      if (child.Lock(109, 5, LockKind::Shared)) status |= 2;
      if (!child.Lock(110, 5, LockKind::Exclusive)) status |= 4;
    } catch (...) {
      status |= 8;
    }
    // _exit skips the exit handlers and destructors the child inherited from the test process.
    _exit(status);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The child's locks went away with it.
  EXPECT_TRUE(parent.Lock(110, 5, LockKind::Exclusive));
}

TEST_F(FileTest, TemporaryFilesLeaveNothingBehind) {
  std::string dir = TemporaryDirectory();
  // Each name is reserved by an empty file, so the test deletes both.
  std::string first = TemporaryFileName();
  std::string second = TemporaryFileName();
  EXPECT_NE(first, second);
  EXPECT_TRUE(first.starts_with(dir + "/DUD")) << first;
  EXPECT_TRUE(FileExists(first)) << "the name is reserved by an empty file";
  EXPECT_TRUE(DeleteFile(first));
  EXPECT_TRUE(DeleteFile(second));

  File anonymous;
  // Given a name under the temporary directory, though no directory entry exists for it.
  anonymous.CreateTemporary();
  EXPECT_TRUE(anonymous.Name().starts_with(dir + "/DUD"));
  EXPECT_FALSE(FileExists(anonymous.Name()));
  EXPECT_EQ(anonymous.WriteAt(0, Bytes("spill")).transferred, 5u);
  EXPECT_EQ(anonymous.Size(), 5u);

  std::string named = Path("scratch");
  File scratch;
  // With deleteOnClose the name is gone at once, yet reads and writes through the open file still
  // work.
  scratch.Create(named, FileShare::Exclusive, true);
  EXPECT_FALSE(FileExists(named));
  EXPECT_EQ(scratch.WriteAt(0, Bytes("abc")).transferred, 3u);
  std::vector<uint8_t> back(3);
  EXPECT_EQ(scratch.ReadAt(0, back).transferred, 3u);
}

TEST_F(FileTest, RenamesAndDeletesByName) {
  std::string from = MakeFile("from", "new");
  std::string to = MakeFile("to", "old content");
  // The 3 bytes of "new" replace the 11 of "old content".
  EXPECT_TRUE(RenameFile(from, to));
  EXPECT_FALSE(FileExists(from));
  File file;
  file.Open(to, FileAccess::Read, FileShare::DenyNone);
  EXPECT_EQ(file.Size(), 3u);
  file.Close();
  // from no longer exists, so renaming it again fails.
  EXPECT_FALSE(RenameFile(from, to));
  EXPECT_TRUE(DeleteFile(to));
  // Nothing is left to delete the second time.
  EXPECT_FALSE(DeleteFile(to));
  EXPECT_FALSE(FileExists(to));
  EXPECT_FALSE(FileExists(dir_.string())) << "a directory is no file";
}

TEST_F(FileTest, TemporaryDirectoryFollowsTmpdir) {
  // The old TMPDIR is saved and restored, so later tests see the environment unchanged.
  const char* saved = getenv("TMPDIR");
  std::string previous = saved ? saved : "";
  setenv("TMPDIR", (dir_.string() + "/").c_str(), 1);
  // The trailing slash is dropped: the result equals dir_ exactly.
  EXPECT_EQ(TemporaryDirectory(), dir_.string());
  EXPECT_TRUE(TemporaryFileName().starts_with(dir_.string() + "/DUD"));
  setenv("TMPDIR", Path("absent").c_str(), 1);
  // A TMPDIR naming no existing directory falls back to /tmp.
  EXPECT_EQ(TemporaryDirectory(), "/tmp");
  if (saved)
    setenv("TMPDIR", previous.c_str(), 1);
  else
    unsetenv("TMPDIR");
}

}  // namespace
}  // namespace os
