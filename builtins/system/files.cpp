/*
 * Implements the file_ built-ins: each row reads its arguments as Values, maps device paths to
 * native paths through machineFiles, turns a handle into a FileStream for that one call, and sets
 * its result. Opening a file records the handle in three places: the OpenFile table, the OpenFiles
 * record of device and inode, and the text mode table. Closing drops it from all three. Rows that
 * delete, move or replace an entry ask refusesChange first, and rows that only create ask
 * holdsSystemStore. file_find keeps one running directory search between calls as per-Machine
 * state.
 */
#include "builtins/system/files.h"

#include <algorithm>
#include <string>
#include <vector>

#include "builtins/system/file_handle_table.h"
#include "builtins/system/open_files.h"
#include "builtins/system/text_mode_table.h"
#include "platform/ansi_code_page.h"
#include "platform/device_files.h"
#include "platform/file_operations.h"
#include "platform/file_search.h"
#include "platform/file_stream.h"
#include "vm/little_endian.h"
#include "vm/machine.h"

namespace vantic {
namespace {

// A directory search: the matching names and the next one to give.
struct DirectorySearch {
  std::vector<std::u16string> names;
  size_t next = 0;
};

// The one directory search that file_find runs, by its handle in the
// Machine's table of searches (0: none).
struct FindState {
  // fileFind sets this back to 0 once the names run out, so a stale handle is never looked up
  // again.
  int32_t search = 0;
};

// Reads longer than this are made in pieces, so that a large byte count
// costs memory only for the bytes that really come.
constexpr int32_t kReadPiece = 64 * 1024;

std::string nativePath(Machine& m, const Value& path) { return machineFiles(m).nativePath(path.textView()); }

OpenFiles& openFiles(Machine& m) { return m.state<OpenFiles>(); }
// True when the rows must leave the entry at a native path as it is.
bool refusesChange(Machine& m, const std::string& path) { return openFiles(m).refusesChange(machineFiles(m), path); }
TextModeTable& textModes(Machine& m) { return m.state<TextModeTable>(); }
// A handle the table does not hold still gives a stream, over the refused descriptor, so the typed
// rows below need no check of their own and fail as the system fails a bad descriptor.
FileStream stream(Machine& m, const Value& handle) { return fileStream(m, handle.asInt()); }

// --- handles ---------------------------------------------------------------

void fileOpen(Machine& m, Value& result, int, Value* args) {
  // Set first so that every early return below reports kNone.
  result.setInt(file_handles::kNone);
  FileStream file;
  file.path = nativePath(m, args[0]);
  int32_t flags = args[2].asInt();
  // Any access bits set, or the create flag, count as a write; such an open of a path in a device
  // store is refused before the file is touched.
  bool writes = (flags & open_flags::kAccessMask) != 0 || (flags & open_flags::kCreate);
  if (writes && machineFiles(m).holdsSystemStore(file.path)) return;
  if (file.open(flags) != 0) return;
  // From here the OpenFile owns the descriptor and closes it when the handle is closed.
  int descriptor = file.release();
  int32_t handle = fileHandles(m).add(OpenFile(descriptor));
  // Without a handle the row returns with the result still kNone, and nothing is recorded in
  // OpenFiles or the text modes.
  if (handle == HandleNumbers::kNone) return;
  // Records the file's device and inode, so that delete, move and replace rows refuse it while
  // this handle is open.
  openFiles(m).opened(handle, descriptor);
  textModes(m).add(handle, args[1].asInt());
  result.setInt(handle);
}

void fileClose(Machine& m, Value&, int, Value* args) {
  int32_t handle = args[0].asInt();
  // Undoes all three records that fileOpen made; the table's close destroys the OpenFile, which
  // closes the descriptor or port.
  textModes(m).remove(handle);
  openFiles(m).closed(handle);
  fileHandles(m).close(handle);
}

// Up to n bytes, in pieces; stops at the first piece that comes short.
std::string readUpTo(FileStream& file, int32_t n) {
  std::string bytes;
  // Example: n = 100000 reads a piece of 65536, then one of 34464; a file with 70000 bytes left
  // gives 4464 for the second, so the loop stops with 70000 bytes.
  while (int32_t(bytes.size()) < n) {
    int32_t piece = std::min(kReadPiece, n - int32_t(bytes.size()));
    size_t at = bytes.size();
    bytes.resize(at + size_t(piece));
    int32_t got = file.read(bytes.data() + at, piece);
    // Shrinks back to the bytes that really came, so no unread zeros remain in the result.
    bytes.resize(at + size_t(got));
    if (got < piece) break;
  }
  return bytes;
}

void fileReadText(Machine& m, Value& result, int, Value* args) {
  result.setString(RefString());
  int32_t handle = args[0].asInt();
  int32_t n = args[1].asInt();
  // kNone or a count of zero gives the empty string without reading.
  if (handle == file_handles::kNone || n == 0) return;
  if (n < 0) {
    // A buffer of a negative size cannot be had: the out-of-memory condition.
    m.outOfMemory();
    return;
  }
  FileStream file = stream(m, args[0]);
  std::string bytes = readUpTo(file, n);
  // In UTF-16 mode the bytes are taken as little-endian 16-bit units; in any other mode they are
  // ANSI text.
  if (textModes(m).mode(handle) == TextModeTable::kUtf16) {
    result.setString(little_endian::utf16(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  } else {
    // find gives npos when there is no zero byte, and min then keeps every byte; otherwise the
    // text ends at the first zero, so "ab\0cd" reads as "ab".
    bytes.resize(std::min(bytes.size(), bytes.find('\0')));
    result.setString(utf16FromAnsi(bytes));
  }
}

// The bytes file_write_text writes for `text`: the first c bytes of its
// UTF-16 form in mode 1, else of its ANSI form followed by a zero terminator
// and zero padding.
std::string textBytes(std::u16string_view text, int32_t mode, uint32_t count) {
  // Starts as count zero bytes, so any byte the text does not fill is zero padding.
  std::string bytes(count, '\0');
  if (mode == TextModeTable::kUtf16) {
    for (uint32_t i = 0; i < count; ++i) {
      // Byte i comes from unit i/2, low byte at even i and high byte at odd i: "A" (0x0041) gives
      // 41 00. fileWriteText caps count at twice the text length in this mode, so i/2 stays inside
      // the text.
      char16_t unit = text[i / 2];
      bytes[i] = char(i % 2 ? unit >> 8 : unit & 0xFF);
    }
  } else {
    // ANSI text ends at its first zero character; the rest is padding.
    std::string ansi = ansiFromUtf16(text.substr(0, text.find(u'\0')));
    // The ANSI form can have more or fewer bytes than the text has units; only up to count of them
    // are copied.
    std::copy_n(ansi.begin(), std::min(size_t(count), ansi.size()), bytes.begin());
  }
  return bytes;
}

void fileWriteText(Machine& m, Value& result, int, Value* args) {
  int32_t handle = args[0].asInt();
  std::u16string_view text = args[1].textView();
  int32_t mode = textModes(m).mode(handle);
  // Example: "hello" is 10 bytes in UTF-16 mode and 5 otherwise; with args[2] = 4, count is 4, so
  // UTF-16 mode writes just "he".
  uint32_t length = uint32_t(text.size()) * (mode == TextModeTable::kUtf16 ? 2 : 1);
  uint32_t count = std::min(length, uint32_t(args[2].asInt()));
  // kNone gives -1 without touching any stream.
  if (handle == file_handles::kNone) {
    result.setInt(-1);
    return;
  }
  // Nothing to write gives 0 without touching the stream.
  if (count == 0) {
    result.setInt(0);
    return;
  }
  std::string bytes = textBytes(text, mode, count);
  FileStream file = stream(m, args[0]);
  result.setInt(file.write(bytes.data(), int32_t(count)));
}

void fileSize(Machine& m, Value& result, int, Value* args) { result.setInt(stream(m, args[0]).size()); }

void fileSetSize(Machine& m, Value& result, int, Value* args) {
  FileStream file = stream(m, args[0]);
  // The result is the size after the truncate, not the truncate's own outcome, so a failed
  // truncate shows the size the file still has.
  file.truncate(args[1].asInt());
  result.setInt(file.size());
}

void fileFlush(Machine& m, Value&, int, Value* args) { stream(m, args[0]).flush(); }

void fileTell(Machine& m, Value& result, int, Value* args) { result.setInt(stream(m, args[0]).position()); }

void fileSeek(Machine& m, Value& result, int, Value* args) {
  result.setInt(stream(m, args[0]).seek(args[1].asInt(), args[2].asInt()));
}

void fileSeekEnd(Machine& m, Value& result, int, Value* args) { result.setInt(stream(m, args[0]).seek(0, 2)); }

void fileSetTextMode(Machine& m, Value&, int, Value* args) { textModes(m).add(args[0].asInt(), args[1].asInt()); }

void fileTextMode(Machine& m, Value& result, int, Value* args) {
  result.setInt(textModes(m).mode(args[0].asInt()));
}

// --- typed binary values -----------------------------------------------------

void fileWriteByte(Machine& m, Value& result, int, Value* args) {
  result.setInt(stream(m, args[0]).writeByte(args[1].asInt()));
}

void fileWriteNarrow(Machine& m, Value& result, int, Value* args) {
  result.setInt(stream(m, args[0]).writeNarrow(args[1].textView()));
}

void fileWriteChar(Machine& m, Value& result, int, Value* args) {
  result.setInt(stream(m, args[0]).writeUInt16(args[1].asInt()));
}

void fileWriteWide(Machine& m, Value& result, int, Value* args) {
  result.setInt(stream(m, args[0]).writeWide(args[1].textView()));
}

void fileWriteInt(Machine& m, Value& result, int, Value* args) {
  result.setInt(stream(m, args[0]).writeInt32(args[1].asInt()));
}

void fileReadByte(Machine& m, Value& result, int, Value* args) { result.setInt(stream(m, args[0]).readByte()); }

void fileReadChar(Machine& m, Value& result, int, Value* args) {
  // The 16-bit read is cut to an unsigned 16-bit unit before it becomes a character.
  result.setChar(uint16_t(stream(m, args[0]).readUInt16()));
}

void fileReadInt(Machine& m, Value& result, int, Value* args) { result.setInt(stream(m, args[0]).readInt32()); }

// --- paths ---------------------------------------------------------------------

void fileFind(Machine& m, Value& result, int, Value* args) {
  FindState& find = m.state<FindState>();
  HandleTable<DirectorySearch>& searches = handleTable<DirectorySearch>(m);
  // A first argument of 1 starts a search for the pattern in args[1]; any other value asks for the
  // next name of the running search.
  if (args[0].asInt() == 1) {
    // A new search supersedes the running one.
    searches.close(find.search);
    DirectorySearch search{findMatchingNames(machineFiles(m), args[1].textView())};
    // A search with no matches is not stored, so the lookup below finds nothing and the row
    // returns the empty string.
    find.search = search.names.empty() ? 0 : searches.add(std::move(search));
  }
  DirectorySearch* search = searches.find(find.search);
  // Example: names {"a", "b"} give "a", then "b", then the empty string, and the search is closed;
  // later continuing calls keep returning empty until a new search starts.
  if (!search || search->next >= search->names.size()) {
    searches.close(find.search);
    find.search = 0;
    result.setString(RefString());
    return;
  }
  result.setString(search->names[search->next++]);
}

void setSuccess(Value& result, bool ok) { result.setInt(ok ? 1 : 0); }

// Only the destination is checked for open files and stores, since a copy leaves the source as it
// is.
bool copyRow(Machine& m, const Value& from, const Value& to, const Value& failIfExists) {
  std::string destination = nativePath(m, to);
  if (refusesChange(m, destination)) return false;
  return copyFile(nativePath(m, from), destination, failIfExists.asInt() != 0);
}

// A move never replaces a file; a destination that differs from the source
// only in case renames it.
bool moveRow(Machine& m, const Value& from, const Value& to) {
  const DeviceFiles& files = machineFiles(m);
  std::string source = files.nativePath(from.textView());
  std::string destination = files.nativePath(to.textView());
  // When both names map to the same native path, the destination is taken as the text names it, so
  // the move still has a target that differs from the source.
  if (destination == source) destination = files.nativePathAsNamed(to.textView());
  // The source must be neither open nor a store; the destination is checked only against the
  // stores.
  if (refusesChange(m, source) || files.holdsSystemStore(destination)) return false;
  return moveFile(source, destination);
}

// The _to rows take the destination first, so their first two arguments are swapped before the
// shared row runs.
void fileCopyTo(Machine& m, Value& result, int, Value* args) { setSuccess(result, copyRow(m, args[1], args[0], args[2])); }

void fileCopy(Machine& m, Value& result, int, Value* args) { setSuccess(result, copyRow(m, args[0], args[1], args[2])); }

void fileMoveTo(Machine& m, Value& result, int, Value* args) { setSuccess(result, moveRow(m, args[1], args[0])); }

void fileMove(Machine& m, Value& result, int, Value* args) { setSuccess(result, moveRow(m, args[0], args[1])); }

void fileCreateDir(Machine& m, Value& result, int, Value* args) {
  std::string path = nativePath(m, args[0]);
  // A new directory cannot hold an open file, so only the stores are checked.
  setSuccess(result, !machineFiles(m).holdsSystemStore(path) && createDirectory(path));
}

void fileRemoveDir(Machine& m, Value& result, int, Value* args) {
  std::string path = nativePath(m, args[0]);
  // refusesChange refuses a directory while any handle holds a file under it.
  setSuccess(result, !refusesChange(m, path) && removeDirectory(path));
}

void fileAttributesRow(Machine& m, Value& result, int, Value* args) {
  result.setInt(fileAttributes(nativePath(m, args[0])));
}

void fileDelete(Machine& m, Value& result, int, Value* args) {
  std::string path = nativePath(m, args[0]);
  setSuccess(result, !refusesChange(m, path) && deleteFile(path));
}

void fileResourcePath(Machine& m, Value& result, int, Value* args) {
  result.setString(Machine::resourceName(m.currentAppletKey(), args[0].asInt()));
}

// file_open2 and file_size2 bind the same functions as file_open and file_size.
constexpr BuiltinBinding kBindings[] = {
    {"file_open", fileOpen},
    {"file_open2", fileOpen},
    {"file_close", fileClose},
    {"file_read_text", fileReadText},
    {"file_write_text", fileWriteText},
    {"file_size", fileSize},
    {"file_size2", fileSize},
    {"file_set_size", fileSetSize},
    {"file_flush", fileFlush},
    {"file_tell", fileTell},
    {"file_seek", fileSeek},
    {"file_seek_end", fileSeekEnd},
    {"file_set_text_mode", fileSetTextMode},
    {"file_text_mode", fileTextMode},
    {"file_write_byte", fileWriteByte},
    {"file_write_narrow", fileWriteNarrow},
    {"file_write_char", fileWriteChar},
    {"file_write_wide", fileWriteWide},
    {"file_write_int", fileWriteInt},
    {"file_read_byte", fileReadByte},
    {"file_read_char", fileReadChar},
    {"file_read_int", fileReadInt},
    {"file_find", fileFind},
    {"file_copy_to", fileCopyTo},
    {"file_copy", fileCopy},
    {"file_move_to", fileMoveTo},
    {"file_move", fileMove},
    {"file_create_dir", fileCreateDir},
    {"file_remove_dir", fileRemoveDir},
    {"file_attributes", fileAttributesRow},
    {"file_delete", fileDelete},
    {"file_resource_path", fileResourcePath},
};

}  // namespace

std::span<const BuiltinBinding> fileBuiltins() { return kBindings; }

// A DeviceFiles the host lends takes precedence; without one, the Machine's own default
// DeviceFiles is used.
const DeviceFiles& machineFiles(Machine& m) {
  if (const DeviceFiles* lent = m.service<DeviceFiles>()) return *lent;
  return m.state<DeviceFiles>();
}

}  // namespace vantic
