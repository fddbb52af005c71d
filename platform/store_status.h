// The status numbers of the device's stores (the registry and the object
// store): 0 for success, else the platform's own error number that says why
// an operation failed. SQLite's result codes map onto them here, in one place.
#pragma once

#include <cstdint>

namespace vantic {

namespace StoreStatus {
inline constexpr int32_t kSuccess = 0;
inline constexpr int32_t kNotFound = 2;            // key, value, database or record missing
inline constexpr int32_t kAccessDenied = 5;        // e.g. deleting a root key
inline constexpr int32_t kOutOfMemory = 14;
inline constexpr int32_t kSharingViolation = 32;   // the object is open and cannot go now
inline constexpr int32_t kInvalidParameter = 87;   // bad path, name, root, type or data
inline constexpr int32_t kDiskFull = 112;
inline constexpr int32_t kBusy = 170;              // another process held the file too long
inline constexpr int32_t kAlreadyExists = 183;     // the name is taken
inline constexpr int32_t kMoreData = 234;          // buffer too small; size tells the need
inline constexpr int32_t kNoMoreItems = 259;       // enumeration index past the end
inline constexpr int32_t kBadDatabase = 1009;      // the file is not a store we can read
inline constexpr int32_t kIoFailed = 1016;         // the file could not be read or written
inline constexpr int32_t kKeyDeleted = 1018;       // the opened key was deleted meanwhile
}  // namespace StoreStatus

// The status of a SQLite result code (SQLITE_OK, SQLITE_ROW and SQLITE_DONE
// are success).
int32_t storeStatusOf(int sqliteCode);

}  // namespace vantic
